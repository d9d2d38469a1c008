// Copies made by Engine::Spawn go back to a pool when destroyed and come back as fresh copies.
#include "platform/core/engine.h"
#include "platform/core/work_list.h"
#include "tests/platform/core/recorder.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace rg;
using testing_support::Recorder;
using testing_support::TestWorld;

// Runtime state a copy changes while it lives, next to a setting it was copied with.
class PoolCounter : public Component {
  RG_COMPONENT(PoolCounter, Component)
 public:
  int setting = 3;
  int ticks = 0;
  std::vector<int> seen;
  WorkList<int, 8> work;
  Ref<GameObject> other;

 protected:
  void Update() override {
    ++ticks;
    seen.push_back(ticks);
  }
};
RG_REGISTER(PoolCounter)

namespace {

// The journal outlives the world, whose end the recorders still write down.
struct Journal {
  std::vector<std::string> journal;
};

struct Pooled : Journal, TestWorld {
  Pooled() {
    original = engine().CreateObject("Shot");
    original->SetActive(false);
    original->SetTag("Shot");
    original->AddComponent<Recorder>(&journal, "root");
    counter = original->AddComponent<PoolCounter>();
    GameObject* child = engine().CreateObject("Glow", &original->transform());
    child->transform().SetLocalPosition({0.0f, 1.0f, 0.0f});
    child->AddComponent<Recorder>(&journal, "child");
  }
  GameObject* Spawn(Vec3 at = Vec3(0.0f)) { return engine().Spawn(*original, at, QuatIdentity()); }

  GameObject* original;
  PoolCounter* counter;
};

TEST(Pool, ADestroyedCopyComesBackAsAFreshOneWithNewIds) {
  Pooled world;
  GameObject* first = world.Spawn({1.0f, 0.0f, 0.0f});
  world.Frames(3);
  PoolCounter* used = first->GetComponent<PoolCounter>();
  ASSERT_EQ(used->ticks, 3);
  used->setting = 99;
  used->other = first;
  Transform* glow = first->transform().children()[0];
  glow->SetLocalPosition({5.0f, 5.0f, 5.0f});
  const Ref<GameObject> oldObject = first;
  const Ref<PoolCounter> oldCounter = used;
  const Ref<Transform> oldGlow = glow;
  const size_t objects = world.engine().ObjectCount();
  world.engine().Destroy(first);
  world.Frame();
  EXPECT_EQ(world.engine().PooledCount(), 1u);
  EXPECT_EQ(world.engine().ObjectCount(), objects - 2) << "a pooled copy is no object of the scene";
  EXPECT_EQ(world.engine().FindWithTag("Shot"), nullptr);
  EXPECT_FALSE(oldObject) << "handles to a pooled copy read as empty";

  world.journal.clear();
  GameObject* again = world.Spawn({2.0f, 0.0f, 0.0f});
  EXPECT_EQ(again, first) << "the pooled copy is taken again";
  EXPECT_EQ(world.engine().PooledCount(), 0u);
  EXPECT_EQ(world.engine().ObjectCount(), objects);
  EXPECT_FALSE(oldObject);
  EXPECT_FALSE(oldCounter);
  EXPECT_FALSE(oldGlow) << "nor to its parts";
  EXPECT_TRUE(again->activeInHierarchy());
  EXPECT_EQ(again->name(), "Shot");
  EXPECT_EQ(world.engine().FindWithTag("Shot"), again);
  EXPECT_EQ(again->transform().position(), Vec3(2.0f, 0.0f, 0.0f));
  ASSERT_EQ(again->transform().childCount(), 1);
  EXPECT_EQ(again->transform().children()[0]->localPosition(), Vec3(0.0f, 1.0f, 0.0f));
  EXPECT_EQ(again->transform().children()[0]->position(), Vec3(2.0f, 1.0f, 0.0f));
  PoolCounter* fresh = again->GetComponent<PoolCounter>();
  EXPECT_EQ(fresh->setting, 3);
  EXPECT_EQ(fresh->ticks, 0);
  EXPECT_TRUE(fresh->seen.empty());
  EXPECT_FALSE(fresh->other);
  // The whole lifecycle again, in a new copy's order.
  world.Frame();
  const std::vector<std::string> expected{"root:Awake", "root:OnEnable", "child:Awake", "child:OnEnable",
                                          "root:Start", "child:Start"};
  ASSERT_GE(world.journal.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(world.journal.begin(), world.journal.begin() + 6), expected);
  EXPECT_EQ(fresh->ticks, 1);
}

// Copies reserved ahead wait unseen and unwoken; a Spawn takes one as it takes a used one.
TEST(Pool, ReservedCopiesWaitAsleepAndSpawnAsFreshOnes) {
  for (const bool originalActive : {false, true}) {
    SCOPED_TRACE(originalActive);
    Pooled world;
    GameObject* templates = world.engine().CreateObject("Templates");
    templates->SetActive(false);
    world.original->transform().SetParent(&templates->transform());
    world.original->SetActive(originalActive);  // under an inactive holder, as content keeps it
    world.Frame();
    const size_t objects = world.engine().ObjectCount();
    world.journal.clear();
    world.engine().Reserve(*world.original, 2);
    world.Frames(2);
    EXPECT_EQ(world.engine().PooledCount(), 2u);
    EXPECT_EQ(world.engine().ObjectCount(), objects) << "reserved copies are no objects of the scene";
    EXPECT_TRUE(world.journal.empty()) << "nothing of a reserved copy runs";
    EXPECT_EQ(world.engine().FindWithTag("Shot"), nullptr);

    GameObject* shot = world.Spawn({3.0f, 0.0f, 0.0f});
    EXPECT_EQ(world.engine().PooledCount(), 1u) << "taken from the reserve";
    EXPECT_TRUE(shot->activeInHierarchy());
    EXPECT_EQ(shot->transform().parent(), nullptr);
    EXPECT_EQ(shot->transform().children()[0]->position(), Vec3(3.0f, 1.0f, 0.0f));
    world.Frame();
    const std::vector<std::string> expected{"root:Awake", "root:OnEnable", "child:Awake", "child:OnEnable",
                                            "root:Start", "child:Start"};
    ASSERT_GE(world.journal.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(world.journal.begin(), world.journal.begin() + 6), expected);
    EXPECT_EQ(shot->GetComponent<PoolCounter>()->ticks, 1);
  }
}

// A copy's working list starts empty whatever its original held, with its room from the copy's
// making; reused from the pool, it is emptied into the same room.
TEST(Pool, AWorkListStartsEmptyWithItsRoomAndKeepsItThroughReuse) {
  Pooled world;
  world.counter->work.assign({1, 2, 3});
  world.engine().Reserve(*world.original, 1);
  world.Frame();
  GameObject* shot = world.Spawn();
  WorkList<int, 8>& work = shot->GetComponent<PoolCounter>()->work;
  EXPECT_TRUE(work.empty());
  EXPECT_GE(work.capacity(), 8u);
  work.assign({4, 5, 6, 7});
  const int* room = work.data();
  world.engine().Destroy(shot);
  world.Frame();
  GameObject* again = world.Spawn();
  ASSERT_EQ(again, shot);
  EXPECT_TRUE(again->GetComponent<PoolCounter>()->work.empty());
  EXPECT_EQ(again->GetComponent<PoolCounter>()->work.data(), room) << "the same room, not a new one";
}

// A pooled copy and a new one side by side live the same lives.
TEST(Pool, AReusedCopyRunsAsANewCopyMadeBesideIt) {
  Pooled world;
  world.engine().Destroy(world.Spawn());
  world.Frame();
  ASSERT_EQ(world.engine().PooledCount(), 1u);
  GameObject* reused = world.Spawn();
  GameObject* fresh = world.Spawn();
  EXPECT_EQ(world.engine().PooledCount(), 0u);
  world.journal.clear();
  world.Frames(4);
  EXPECT_EQ(reused->GetComponent<PoolCounter>()->seen, fresh->GetComponent<PoolCounter>()->seen);
  // Each callback comes to the reused copy's root and child, then to the fresh one's (their
  // creation order), the same two.
  ASSERT_FALSE(world.journal.empty());
  ASSERT_EQ(world.journal.size() % 4, 0u);
  for (size_t i = 0; i < world.journal.size(); i += 4) {
    EXPECT_EQ(world.journal[i], world.journal[i + 2]) << i;
    EXPECT_EQ(world.journal[i + 1], world.journal[i + 3]) << i;
  }
}

TEST(Pool, ACopyWhoseMakeUpChangedIsFreedAndALaterDelayedDestroyMissesTheNext) {
  Pooled world;
  GameObject* changed = world.Spawn();
  changed->AddComponent<PoolCounter>();
  world.engine().Destroy(changed);
  world.Frame();
  EXPECT_EQ(world.engine().PooledCount(), 0u) << "an extra component";
  GameObject* lost = world.Spawn();
  world.engine().Destroy(&lost->transform().children()[0]->gameObject());
  world.Frame();
  world.engine().Destroy(lost);
  world.Frame();
  EXPECT_EQ(world.engine().PooledCount(), 0u) << "a child gone";

  // A copy destroyed early with a delayed destruction still due: the next copy outlives it.
  GameObject* early = world.Spawn();
  world.engine().Destroy(early, 0.5f);
  world.engine().Destroy(early);
  world.Frame();
  ASSERT_EQ(world.engine().PooledCount(), 1u);
  GameObject* next = world.Spawn();
  const Ref<GameObject> alive = next;
  world.Seconds(1.0);
  EXPECT_TRUE(alive) << "the old delayed destruction was for the copy that went";
}

// The engine's list of objects loses exactly the dead, whichever were made first: copies
// reused from the pool, objects made between them and ones made long before die in any order
// and in any frame, and each of the living is listed once.
TEST(Pool, TheObjectListKeepsEachLivingObjectOnceAsCopiesComeAndGo) {
  Pooled world;
  Engine& engine = world.engine();
  GameObject* early = engine.CreateObject("Early");
  world.Frame();
  const size_t base = engine.ObjectCount();  // the original, its child, the early object
  std::vector<Ref<GameObject>> alive;
  std::set<const GameObject*> spawned;
  int made = 0, reused = 0;
  // Each round makes, destroys, and destroys the early object once: deaths come from the front,
  // the middle and the end of the list, some before and some after a reuse.
  const std::vector<std::vector<int>> rounds{{0, 2}, {1}, {-1, 4}, {3, 5, 6}, {}};
  for (const std::vector<int>& deaths : rounds) {
    for (int i = 0; i < 3; ++i) {
      GameObject* copy = world.Spawn({static_cast<float>(made), 0.0f, 0.0f});
      reused += spawned.insert(copy).second ? 0 : 1;
      alive.push_back(copy);
      ++made;
      if (i == 1) alive.push_back(engine.CreateObject("Plain " + std::to_string(made)));
    }
    for (const int index : deaths) {
      if (index < 0) {
        engine.DestroyImmediate(early);
        early = nullptr;
      } else if (GameObject* go = alive[static_cast<size_t>(index)].Get()) {
        engine.Destroy(go);
      }
    }
    world.Frame();
    size_t listed = 0;
    for (const Ref<GameObject>& ref : alive) listed += ref && ref->name() == "Shot" ? 2 : (ref ? 1 : 0);
    EXPECT_EQ(engine.ObjectCount(), base - (early ? 0 : 1) + listed);
  }
  EXPECT_GE(reused, 3) << "copies came back from the pool between the deaths";
}

TEST(Pool, PoolsGoWithTheSceneAndWithTheEngine) {
  TestWorld world;
  Engine& engine = world.engine();
  engine.scenes().Register("A", [](Engine& e) {
    GameObject* original = e.CreateObject("Original");
    original->SetActive(false);
    e.CreateObject("Child", &original->transform());
    std::vector<GameObject*> copies;
    for (int i = 0; i < 3; ++i) copies.push_back(e.Spawn(*original, Vec3(0.0f), QuatIdentity()));
    for (GameObject* copy : copies) e.Destroy(copy);
  });
  engine.scenes().LoadScene("A");
  world.Frame();
  EXPECT_EQ(engine.PooledCount(), 3u);
  engine.scenes().LoadScene("A");
  world.Frame();
  EXPECT_EQ(engine.PooledCount(), 3u) << "the new scene's own, the old ones freed";
  // The engine goes with copies in its pools, one bound for a pool and one alive: the sanitizer
  // build sees that each is freed once.
  GameObject* original = engine.FindByPath("/Original");
  ASSERT_NE(original, nullptr);
  engine.Spawn(*original, Vec3(0.0f), QuatIdentity());
}

}  // namespace
