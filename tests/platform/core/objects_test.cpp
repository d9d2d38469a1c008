/*
 * Checks how objects and their components are found, copied and destroyed, and how transforms
 * place them under a parent. Each test builds its own world and runs frames by hand only where
 * callbacks or delays matter, because changes made outside a frame show at once. Recorders write
 * their callbacks to a journal, which fixes the order of events, and handles tell whether a target
 * is still alive after its raw pointer has become unusable.
 */
#include "tests/platform/core/recorder.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

using namespace rg;
using testing_support::Recorder;
using testing_support::TestWorld;

namespace {

// Carries one plain value, so that a test can tell a copied component from a new one, and serves
// as the base class in the searches by type.
class Marker : public Component {
  RG_COMPONENT(Marker, Component)
  int value = 0;
};
RG_REGISTER(Marker)

class Special : public Marker {
  // The second argument repeats the C++ base class. Searches for Marker are expected to return a
  // Special as well.
  RG_COMPONENT(Special, Marker)
};
RG_REGISTER(Special)

TEST(Objects, HandlesReadEmptyOnceTheTargetIsDestroyed) {
  // Declared before the world and so destroyed after it: the recorders hold this address and may
  // still write while the world goes down.
  std::vector<std::string> journal;
  TestWorld world;
  GameObject* go = world.engine().CreateObject("Panel");
  Ref<GameObject> handle = go;
  Ref<Recorder> component = go->AddComponent<Recorder>(&journal, "p");
  world.Frame();
  world.engine().Destroy(handle.Get());  // outside a frame it happens at once
  EXPECT_FALSE(handle);
  EXPECT_FALSE(component);
  EXPECT_EQ(journal.back(), "p:OnDestroy");
}

TEST(Objects, DelayedDestroyRunsItsCallbacksAtTheEndOfTheDueFrame) {
  std::vector<std::string> journal;
  TestWorld world;
  GameObject* victim = world.engine().CreateObject("Victim");
  victim->AddComponent<Recorder>(&journal, "v");
  Ref<GameObject> handle = victim;
  world.Frame();
  // Drops what the first frame wrote, so the journal below holds just the frames after the
  // destruction was asked for.
  journal.clear();
  world.engine().Destroy(handle.Get(), 0.03f);
  world.Frame();
  EXPECT_TRUE(handle) << "not yet due";
  world.Frame();
  EXPECT_FALSE(handle);
  // The due frame still runs in full: the object gets its second LateUpdate before OnDisable and
  // OnDestroy.
  EXPECT_EQ(journal, (std::vector<std::string>{"v:FixedUpdate", "v:Update", "v:LateUpdate", "v:FixedUpdate", "v:Update",
                                               "v:LateUpdate", "v:OnDisable", "v:OnDestroy"}));
}

TEST(Objects, DestroyingAParentTakesItsChildren) {
  TestWorld world;
  GameObject* parent = world.engine().CreateObject("Parent");
  // The children are held by handles, as raw pointers to them would dangle once the parent is
  // destroyed.
  Ref<GameObject> child = world.engine().CreateObject("Child", &parent->transform());
  Ref<GameObject> grandchild = world.engine().CreateObject("Grandchild", &child->transform());
  world.engine().Destroy(parent);
  EXPECT_FALSE(child);
  EXPECT_FALSE(grandchild);
  EXPECT_TRUE(world.engine().RootObjects().empty());
}

TEST(Objects, TagsAndNamesAndPaths) {
  TestWorld world;
  Engine& engine = world.engine();
  GameObject* canvas = engine.CreateObject("Canvas");
  GameObject* timer = engine.CreateObject("Timer", &canvas->transform());
  GameObject* text = engine.CreateObject("Timer_txt", &timer->transform());
  GameObject* controller = engine.CreateObject("GameController");
  controller->SetTag("GameController");

  EXPECT_EQ(engine.FindWithTag("GameController"), controller);
  EXPECT_EQ(engine.Find("/Canvas/Timer/Timer_txt"), text);
  EXPECT_EQ(engine.Find("Canvas/Timer"), timer);
  // Without a leading slash a bare name matches at depth too: this object lies two levels below
  // its root.
  EXPECT_EQ(engine.Find("Timer_txt"), text);
  EXPECT_EQ(text->Path(), "/Canvas/Timer/Timer_txt");
  EXPECT_EQ(canvas->transform().Find("Timer/Timer_txt"), &text->transform());

  // Only the middle object is switched off; the text below it keeps its own flag and is hidden
  // through its parent.
  timer->SetActive(false);
  EXPECT_EQ(engine.Find("/Canvas/Timer/Timer_txt"), nullptr) << "a player's view: inactive objects are not found";
  EXPECT_EQ(engine.FindByPath("/Canvas/Timer/Timer_txt"), text);
  controller->SetActive(false);
  EXPECT_EQ(engine.FindWithTag("GameController"), nullptr);
  // Switched on again first, so that the empty answer below can come only from the changed tag.
  controller->SetActive(true);
  controller->SetTag("Untagged");
  EXPECT_EQ(engine.FindWithTag("GameController"), nullptr);
}

TEST(Objects, ComponentLookUpOnTheObjectItsChildrenAndParents) {
  TestWorld world;
  Engine& engine = world.engine();
  GameObject* root = engine.CreateObject("Root");
  GameObject* child = engine.CreateObject("Child", &root->transform());
  GameObject* leaf = engine.CreateObject("Leaf", &child->transform());
  auto* special = leaf->AddComponent<Special>();
  auto* marker = root->AddComponent<Marker>();

  EXPECT_EQ(root->GetComponent<Marker>(), marker);
  // The match goes one way: a Special answers for Marker, but a plain Marker does not answer for
  // Special.
  EXPECT_EQ(root->GetComponent<Special>(), nullptr);
  EXPECT_EQ(child->GetComponentInChildren<Special>(), special);
  EXPECT_EQ(leaf->GetComponentInParent<Marker>(), special) << "a derived class counts, and the object comes first";
  // The child has no component of its own, so the search climbs to the root and passes over the
  // Special on the leaf below.
  EXPECT_EQ(child->GetComponentInParent<Marker>(), marker);
  EXPECT_EQ(root->GetComponentsInChildren<Marker>().size(), 2u);
  child->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Special>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Special>(true), special);
  EXPECT_EQ(engine.FindObjectOfType<Special>(), nullptr);
  EXPECT_EQ(engine.FindObjectOfType<Special>(true), special);
}

// The kept-list forms of the searches answer as the ones that return a new list, in the same
// order, and leave nothing of an earlier answer in the list.
TEST(Objects, SearchesIntoAKeptListAnswerAsTheOthers) {
  TestWorld world;
  Engine& engine = world.engine();
  GameObject* root = engine.CreateObject("Root");
  GameObject* first = engine.CreateObject("First", &root->transform());
  GameObject* deep = engine.CreateObject("Deep", &first->transform());
  GameObject* second = engine.CreateObject("Second", &root->transform());
  auto* onRoot = root->AddComponent<Marker>();
  auto* onDeep = deep->AddComponent<Special>();
  auto* onSecond = second->AddComponent<Marker>();
  // Added last although its object comes second in the tree, so an answer in order of adding would
  // fail the check below.
  auto* onFirst = first->AddComponent<Marker>();

  // Starts with three stale entries; a search that appended, or overwrote without clearing, would
  // leave some of them behind.
  std::vector<Marker*> kept = {onSecond, onSecond, onSecond};
  root->GetComponentsInChildren(kept);
  EXPECT_EQ(kept, (std::vector<Marker*>{onRoot, onFirst, onDeep, onSecond})) << "depth first, each object before its children";
  EXPECT_EQ(kept, root->GetComponentsInChildren<Marker>());

  first->SetActive(false);
  root->GetComponentsInChildren(kept);
  EXPECT_EQ(kept, (std::vector<Marker*>{onRoot, onSecond})) << "an inactive object and all below it are left out";
  root->GetComponentsInChildren(kept, true);
  EXPECT_EQ(kept.size(), 4u);
  // The list still holds four entries from the search before, so finding nothing must also empty
  // it.
  first->GetComponentsInChildren(kept);
  EXPECT_TRUE(kept.empty()) << "an inactive object's own search finds nothing unless asked";

  std::vector<Marker*> all = {onRoot};
  engine.FindObjectsOfType(all);
  EXPECT_EQ(all, (std::vector<Marker*>{onRoot, onSecond}));
  EXPECT_EQ(all, engine.FindObjectsOfType<Marker>());
  engine.FindObjectsOfType(all, true);
  EXPECT_EQ(all, engine.FindObjectsOfType<Marker>(true));
  EXPECT_EQ(all.size(), 4u);
}

TEST(Transforms, ReparentingKeepsOrReplacesTheWorldPlacement) {
  TestWorld world;
  Engine& engine = world.engine();
  GameObject* base = engine.CreateObject("Base");
  base->transform().SetPosition({10, 0, 0});
  base->transform().SetRotation(Euler(0, 90, 0));
  GameObject* item = engine.CreateObject("Item");
  item->transform().SetPosition({10, 0, 5});

  item->transform().SetParent(&base->transform(), true);
  EXPECT_NEAR(glm::distance(item->transform().position(), Vec3(10, 0, 5)), 0.0f, 1e-4f);
  // 5 ahead in the world is 5 to the base's left, as the base faces +x.
  EXPECT_NEAR(glm::distance(item->transform().localPosition(), Vec3(-5, 0, 0)), 0.0f, 1e-4f);

  // Detaching with the world placement kept puts the item back at (10, 0, 5), unrotated, and those
  // numbers become its local position in the next call.
  item->transform().SetParent(nullptr, true);
  item->transform().SetParent(&base->transform(), false);
  EXPECT_NEAR(glm::distance(item->transform().localPosition(), Vec3(10, 0, 5)), 0.0f, 1e-4f);
  // The base's right is world -z and its forward is world +x, so local (10, 0, 5) gives (5, 0,
  // -10), and adding the base's (10, 0, 0) gives (15, 0, -10).
  EXPECT_NEAR(glm::distance(item->transform().position(), Vec3(15, 0, -10)), 0.0f, 1e-4f);

  const uint64_t stamp = item->transform().changeStamp();
  base->transform().SetPosition({0, 0, 0});
  EXPECT_GT(item->transform().changeStamp(), stamp) << "moving a parent moves its children";
  // An object under itself would make a loop in the tree, so the call must leave the parent alone
  // and write to the log.
  item->transform().SetParent(&item->transform());  // refused, with a message
  EXPECT_TRUE(world.log().Contains("descendant"));
}

TEST(Transforms, DirectionsAndLookAt) {
  TestWorld world;
  Transform& t = world.engine().CreateObject("Eye")->transform();
  t.SetPosition({1, 2, 3});
  // The argument is a point in the world, not a direction: from (1, 2, 3) the way to it is (0, 0,
  // 7), straight ahead.
  t.LookAt(Vec3(1, 2, 10));
  EXPECT_NEAR(glm::distance(t.forward(), Vec3(0, 0, 1)), 0.0f, 1e-5f);
  t.LookAt(Vec3(5, 2, 3));
  EXPECT_NEAR(glm::distance(t.forward(), Vec3(1, 0, 0)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(t.right(), Vec3(0, 0, -1)), 0.0f, 1e-5f);
  EXPECT_NEAR(t.eulerAngles().y, 90.0f, 1e-3f);
  // The eye faces +x, so 2 ahead adds (2, 0, 0) to its position; the inverse below takes the same
  // point back.
  EXPECT_NEAR(glm::distance(t.TransformPoint({0, 0, 2}), Vec3(3, 2, 3)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::distance(t.InverseTransformPoint({3, 2, 3}), Vec3(0, 0, 2)), 0.0f, 1e-4f);
}

TEST(Objects, InstantiateCopiesComponentsChildrenAndState) {
  TestWorld world;
  Engine& engine = world.engine();
  GameObject* original = engine.CreateObject("Missile");
  original->SetTag("Projectile");
  original->SetLayer(9);
  // Differs from the default 0, so a copy that was merely constructed anew would be noticed.
  original->AddComponent<Marker>()->value = 7;
  GameObject* flame = engine.CreateObject("Flame", &original->transform());
  flame->transform().SetLocalPosition({0, 0, -1});
  flame->SetActive(false);

  GameObject* copy = engine.Instantiate(*original, Vec3(5, 0, 0), QuatIdentity());
  ASSERT_NE(copy, original);
  EXPECT_EQ(copy->name(), "Missile");
  EXPECT_EQ(copy->tag(), "Projectile");
  EXPECT_EQ(copy->layer(), 9);
  EXPECT_EQ(copy->GetComponent<Marker>()->value, 7);
  ASSERT_EQ(copy->transform().childCount(), 1);
  const GameObject& copiedFlame = copy->transform().GetChild(0)->gameObject();
  EXPECT_FALSE(copiedFlame.activeSelf());
  // The child keeps its local offset (0, 0, -1) under the copy's new place (5, 0, 0), although it
  // is inactive.
  EXPECT_NEAR(glm::distance(copiedFlame.transform().position(), Vec3(5, 0, -1)), 0.0f, 1e-5f);
  // Both the original and the copy count, as the original is an active object of the scene like
  // any other.
  EXPECT_EQ(engine.FindGameObjectsWithTag("Projectile").size(), 2u);
}

}  // namespace

namespace {
TEST(Objects, PathsAreUniqueAmongSameNamedSiblings) {
  TestWorld world;
  Engine& engine = world.engine();
  GameObject* level = engine.CreateObject("Level1");
  engine.CreateObject("Crate", &level->transform());
  GameObject* second = engine.CreateObject("Crate", &level->transform());
  GameObject* third = engine.CreateObject("Crate", &level->transform());
  GameObject* otherLevel = engine.CreateObject("Level1");
  // The index counts same-named siblings from zero in the order they were made here, and roots are
  // numbered in the same way.
  EXPECT_EQ(second->Path(), "/Level1/Crate[1]");
  EXPECT_EQ(third->Path(), "/Level1/Crate[2]");
  EXPECT_EQ(otherLevel->Path(), "/Level1[1]");
  EXPECT_EQ(engine.FindByPath("/Level1/Crate[2]"), third);
  EXPECT_EQ(engine.FindByPath(otherLevel->Path()), otherLevel);
  EXPECT_EQ(engine.FindByPath("/Level1/Crate[3]"), nullptr);
  // Inactive siblings keep their number: Crate[1] is no longer found, yet Crate[2] still names the
  // third crate rather than moving up.
  second->SetActive(false);
  EXPECT_EQ(engine.Find("/Level1/Crate[1]"), nullptr);
  EXPECT_EQ(engine.Find("/Level1/Crate[2]"), third);
}
}  // namespace
