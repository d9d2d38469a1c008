/*
 * Checks when a scene switch takes effect and what lives through it. Recorder components write a
 * shared journal that shows the order of teardown and building, and Ref handles show which objects
 * are still alive. The `Scenes` world registers Menu at index 0 and Play at index 1. The tests
 * then ask for a switch from inside a frame, over several frames, through a named message, and
 * with names or indices that do not exist.
 */
#include "tests/platform/core/recorder.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

using namespace rg;
using testing_support::Recorder;
using testing_support::TestWorld;

namespace {

class SceneLoader : public Component {
  RG_COMPONENT(SceneLoader, Component)
  std::string target;
  bool vanish = false;  // Ping destroys the loader's own object instead
  int pings = 0;
  void Update() override {
    // The exchange empties `target` before the request is made, so a later Update of this loader
    // does not ask for the same scene again.
    if (!target.empty()) engine().scenes().LoadScene(std::exchange(target, {}));
  }
  // Reached by name; it goes on using itself after asking, as the game's controllers do.
  void Ping() {
    if (vanish) Destroy(&gameObject());
    else engine().scenes().LoadScene("Play");
    ++pings;
  }
};
RG_REGISTER(SceneLoader, RG_METHOD(Ping))

struct Journal {
  std::vector<std::string> journal;
};

// The journal outlives the world, whose teardown still calls the recorders.
struct Scenes : Journal, TestWorld {
  Scenes() {
    engine().scenes().Register("Menu", [this](Engine& e) {
      GameObject* root = e.CreateObject("MenuRoot");
      root->AddComponent<Recorder>(&journal, "menu");
      root->AddComponent<SceneLoader>();
    });
    engine().scenes().Register("Play", [this](Engine& e) {
      e.CreateObject("PlayRoot")->AddComponent<Recorder>(&journal, "play");
    });
  }
};

TEST(Scenes, LoadReplacesEverythingButTheSurvivors) {
  Scenes world;
  Engine& engine = world.engine();
  ASSERT_TRUE(engine.scenes().LoadScene("Menu"));
  GameObject* keeper = engine.CreateObject("Keeper");
  keeper->AddComponent<Recorder>(&world.journal, "keep");
  engine.DontDestroyOnLoad(keeper);
  Ref<GameObject> survivor = keeper;
  Ref<GameObject> menu = engine.Find("MenuRoot");
  world.Frame();
  // Startup entries are dropped so that the searches below find only what the switch itself wrote.
  world.journal.clear();

  // Asked for from inside a frame: the caller's scene lives until the frame ends.
  menu->GetComponent<SceneLoader>()->target = "Play";
  world.Frame();
  EXPECT_FALSE(menu);
  EXPECT_TRUE(survivor);
  EXPECT_EQ(engine.scenes().ActiveSceneName(), "Play");
  EXPECT_EQ(engine.scenes().ActiveSceneIndex(), 1);
  const auto& j = world.journal;
  const auto destroyed = std::find(j.begin(), j.end(), "menu:OnDestroy");
  const auto built = std::find(j.begin(), j.end(), "play:Awake");
  // Both entries must exist first: a search that fails gives `end()`, which would make the order
  // check below meaningless.
  ASSERT_NE(destroyed, j.end());
  ASSERT_NE(built, j.end());
  EXPECT_LT(destroyed, built) << "the old scene goes before the new one is built";
  EXPECT_EQ(std::count(j.begin(), j.end(), "keep:OnDestroy"), 0);
}

TEST(Scenes, AsynchronousLoadReportsProgressOverFrames) {
  Scenes world;
  Engine& engine = world.engine();
  engine.scenes().LoadScene(0);
  auto op = engine.scenes().LoadSceneAsync("Play");
  std::vector<float> progress;
  // The bound of 20 frames turns a load that never finishes into a failed assertion instead of an
  // endless loop.
  while (!op->isDone() && progress.size() < 20) {
    world.Frame();
    progress.push_back(op->progress());
  }
  ASSERT_TRUE(op->isDone());
  EXPECT_EQ(engine.scenes().ActiveSceneName(), "Play");
  EXPECT_FLOAT_EQ(progress.back(), 1.0f);
  EXPECT_GT(progress.size(), 2u) << "the switch takes several frames";
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  // The reading before the last is still at or below 0.9; the jump to 1 comes with the frame that
  // finishes the switch.
  EXPECT_LE(progress[progress.size() - 2], 0.9f);
}

// Between frames, a message that loads a scene or destroys its own
// object: every receiver after it still gets the call, and the change lands when the call
// returns.
TEST(Scenes, ALoadOrDestroyAskedByNameWaitsUntilTheCallReturns) {
  for (const bool vanish : {false, true}) {
    SCOPED_TRACE(vanish ? "destroy" : "load");
    Scenes world;
    Engine& engine = world.engine();
    engine.scenes().LoadScene("Menu");
    GameObject* root = engine.Find("MenuRoot");
    root->GetComponent<SceneLoader>()->vanish = vanish;
    // Added after the loader, so its Ping comes later in the same message and would be lost if the
    // loader's request acted at once.
    root->AddComponent<Recorder>(&world.journal, "after");
    Ref<GameObject> menu = root;
    world.Frame();
    world.journal.clear();

    root->SendMessage("Ping");
    const auto& j = world.journal;
    const auto later = std::find(j.begin(), j.end(), "after:Ping");
    const auto gone = std::find(j.begin(), j.end(), "after:OnDestroy");
    ASSERT_NE(later, j.end()) << "the receiver after the loader was skipped";
    ASSERT_NE(gone, j.end());
    EXPECT_LT(later, gone);
    EXPECT_FALSE(menu);
    EXPECT_EQ(engine.scenes().ActiveSceneName(), vanish ? "Menu" : "Play");
  }
}

TEST(Scenes, UnknownSceneIsRefusedWithAMessage) {
  Scenes world;
  world.engine().scenes().LoadScene("Menu");
  EXPECT_FALSE(world.engine().scenes().LoadScene("Nowhere"));
  // Only indices 0 and 1 are registered, so 7 is refused just as the unknown name is, and Menu
  // stays active.
  EXPECT_FALSE(world.engine().scenes().LoadScene(7));
  EXPECT_EQ(world.engine().scenes().ActiveSceneName(), "Menu");
  EXPECT_TRUE(world.log().Contains("Nowhere"));
  // A refused asynchronous load still returns an operation, already done, so a loop that waits on
  // `isDone` ends.
  EXPECT_TRUE(world.engine().scenes().LoadSceneAsync("Nowhere")->isDone());
}

}  // namespace
