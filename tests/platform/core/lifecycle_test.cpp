/*
 * Checks when components receive their lifecycle calls, by letting Recorder components write lines
 * such as "a:Awake" into a journal owned by the test. Activation calls are recorded at once, while
 * Start and the update steps need a world frame. Tests clear the journal between phases so that a
 * comparison covers just the calls since then. The journal is declared before the world in these
 * tests, so it outlives the recorders that point to it.
 */
#include "tests/platform/core/recorder.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

using namespace rg;
using testing_support::Recorder;
using testing_support::TestWorld;

namespace {

// Keeps the lines that begin with the prefix, in their order. rfind with position 0 can match just
// at the start, so "a:Update" does not pick up "a:LateUpdate".
std::vector<std::string> Only(const std::vector<std::string>& journal, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& line : journal)
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  return out;
}

TEST(Lifecycle, FirstFrameRunsAwakeEnableStartThenTheFrameInOrder) {
  std::vector<std::string> journal;
  TestWorld world(0.02f);
  {
    Engine::BuildScope scope(world.engine());
    GameObject* a = world.engine().CreateObject("A");
    GameObject* b = world.engine().CreateObject("B");
    a->AddComponent<Recorder>(&journal, "a");
    b->AddComponent<Recorder>(&journal, "b");
    EXPECT_TRUE(journal.empty()) << "a build scope defers Awake until it closes";
  }
  EXPECT_EQ(journal, (std::vector<std::string>{"a:Awake", "a:OnEnable", "b:Awake", "b:OnEnable"}));
  journal.clear();
  world.Frame();  // one frame of exactly one fixed step
  // Each phase runs through both objects before the next begins, in creation order, rather than
  // finishing one object first.
  EXPECT_EQ(journal, (std::vector<std::string>{"a:Start", "b:Start", "a:FixedUpdate", "b:FixedUpdate", "a:Update",
                                               "b:Update", "a:LateUpdate", "b:LateUpdate"}));
}

TEST(Lifecycle, FixedStepsFollowGameTime) {
  struct Case {
    float frameTime;
    int frames;
    int expectedFixed;
  };
  // The expected counts are total game time divided by a 0.02 s step: 10 * 0.01 = 0.1 s gives 5,
  // and 60 frames of 1/60 s give 50. Four frames of 0.05 s are 2.5 steps each and still make 10,
  // so the remainder must carry over to the next frame.
  for (const Case c : {Case{0.02f, 10, 10}, Case{0.01f, 10, 5}, Case{0.05f, 4, 10}, Case{1.0f / 60.0f, 60, 50}}) {
    std::vector<std::string> journal;
    TestWorld world(c.frameTime);
    world.engine().CreateObject("A")->AddComponent<Recorder>(&journal, "a");
    world.Frames(c.frames);
    EXPECT_EQ(static_cast<int>(Only(journal, "a:FixedUpdate").size()), c.expectedFixed)
        << "frame time " << c.frameTime;
  }
}

TEST(Lifecycle, TimeScaleZeroStopsFixedStepsButNotFrames) {
  std::vector<std::string> journal;
  TestWorld world(0.02f);
  world.engine().CreateObject("A")->AddComponent<Recorder>(&journal, "a");
  // The first frame gets Awake, Start and one normal fixed step out of the way; the journal is
  // then cleared so that an empty result speaks for the stopped time alone.
  world.Frame();
  journal.clear();
  Time::SetTimeScale(0.0f);
  world.Frames(5);
  EXPECT_TRUE(Only(journal, "a:FixedUpdate").empty());
  EXPECT_EQ(Only(journal, "a:Update").size(), 5u);
}

TEST(Lifecycle, ActivationFollowsTheHierarchy) {
  std::vector<std::string> journal;
  TestWorld world;
  Engine& engine = world.engine();
  GameObject* parent = engine.CreateObject("Parent");
  // The child's own flag stays true throughout; what changes is whether its ancestors are active,
  // and both matter for activeInHierarchy.
  GameObject* child = engine.CreateObject("Child", &parent->transform());
  parent->SetActive(false);
  child->AddComponent<Recorder>(&journal, "c");
  EXPECT_TRUE(journal.empty()) << "no Awake under an inactive parent";
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());

  parent->SetActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"c:Awake", "c:OnEnable"}));
  journal.clear();
  parent->SetActive(false);
  parent->SetActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"c:OnDisable", "c:OnEnable"})) << "Awake only once";

  // Re-parenting under an inactive object deactivates.
  GameObject* shelf = engine.CreateObject("Shelf");
  shelf->SetActive(false);
  journal.clear();
  // The call itself sends OnDisable, without waiting for a frame.
  child->transform().SetParent(&shelf->transform());
  EXPECT_EQ(journal, (std::vector<std::string>{"c:OnDisable"}));
  EXPECT_FALSE(child->activeInHierarchy());
}

// A component that counts the active children below it when it wakes.
class Collector : public Component {
  RG_COMPONENT(Collector, Component)
 public:
  void Awake() override { found = static_cast<int>(gameObject().GetComponentsInChildren<Collector>().size()); }
  // -1 tells a component that has not woken from one that woke and found nothing.
  int found = -1;
};
RG_REGISTER(Collector)

TEST(Lifecycle, AHierarchyComingOnIsAllOnBeforeItsComponentsWake) {
  TestWorld world;
  Engine& engine = world.engine();
  GameObject* root = engine.CreateObject("Root");
  // Switched off before the components are added, so none wakes while the tree is still being
  // built.
  root->SetActive(false);
  auto* top = root->AddComponent<Collector>();
  GameObject* middle = engine.CreateObject("Middle", &root->transform());
  middle->AddComponent<Collector>();
  engine.CreateObject("Leaf", &middle->transform())->AddComponent<Collector>();
  root->SetActive(true);
  // If each object were switched on and woken before its children, the top one would find just
  // itself and store 1.
  EXPECT_EQ(top->found, 3) << "itself and both below it, already active";
}

TEST(Lifecycle, DisabledComponentGetsNoStepsAndStartWaitsForEnable) {
  std::vector<std::string> journal;
  TestWorld world;
  GameObject* go = world.engine().CreateObject("A");
  Recorder* r = go->AddComponent<Recorder>(&journal, "a");
  // The component has already woken by now but has not seen a frame, so its Start is still due.
  r->SetEnabled(false);
  journal.clear();
  world.Frames(3);
  EXPECT_TRUE(Only(journal, "a:Update").empty());
  EXPECT_TRUE(Only(journal, "a:Start").empty());
  r->SetEnabled(true);
  world.Frame();
  EXPECT_EQ(Only(journal, "a:Start").size(), 1u);
  // Start and the first Update come in the same frame after enabling.
  EXPECT_EQ(Only(journal, "a:Update").size(), 1u);
}

// Adds one Recorder from inside its own Update, while the engine is going through the components.
// The flag keeps later frames from adding more, and the journal pointer must be set before the
// first frame.
class Spawner : public Component {
  RG_COMPONENT(Spawner, Component)
  std::vector<std::string>* journal = nullptr;
  bool done = false;
  void Update() override {
    if (done) return;
    done = true;
    gameObject().AddComponent<Recorder>(journal, "late");
  }
};
RG_REGISTER(Spawner)

TEST(Lifecycle, ComponentsAddedDuringAFrameJoinTheNextOne) {
  std::vector<std::string> journal;
  TestWorld world;
  auto* spawner = world.engine().CreateObject("A")->AddComponent<Spawner>();
  spawner->journal = &journal;
  world.Frame();
  // Awake ran inside AddComponent, but the new component is left out of the running frame; its
  // Start and first Update come together in the next.
  EXPECT_EQ(Only(journal, "late:Update").size(), 0u);
  EXPECT_EQ(Only(journal, "late:Awake").size(), 1u);
  world.Frame();
  EXPECT_EQ(Only(journal, "late:Start").size(), 1u);
  EXPECT_EQ(Only(journal, "late:Update").size(), 1u);
}

}  // namespace
