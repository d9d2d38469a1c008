// The splash screens and the two ways the front-end screens change scenes.
#include "game/gameplay/game_manager.h"
#include "game/menus/orv_splash_screen.h"
#include "game/menus/scene_loading.h"
#include "game/persistence/save_load.h"
#include "platform/anim/animator.h"
#include "platform/audio/listener.h"
#include "platform/io/files.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using testing_support::TestWorld;

namespace {

// A screen that opens the next scene through the loading sequence, as the level map and the
// character screen do.
class LoadingOwner : public rg::Component {
  // Lets the tests drive scene_loading the way a screen would: Start prepares the panel and the
  // bar, Confirm begins the load, and Update copies its progress to the bar.
  RG_COMPONENT(LoadingOwner, rg::Component)

  rg::Ref<rg::GameObject> LoadingScreen;
  rg::Ref<rg::Image> FillBar;
  // Passed to Load with a delay of 3 seconds. When true the load begins only after that delay;
  // when false it has begun by the time Confirm returns.
  bool LoadingSequence = false;
  Scenes NextScene = Scenes::PlayerSelection;
  // Empty until Load begins the load and fills it in. Update passes it on in either state, so
  // ShowProgress has to accept an empty one.
  std::shared_ptr<rg::AsyncOperation> async;
  // Points at the fixture's vector. Null means that nothing is recorded.
  std::vector<float>* shown = nullptr;

  void Confirm() {
    // The panel appears at once, even when the load still has its delay to wait out.
    LoadingScreen->SetActive(true);
    StartCoroutine(scene_loading::Load(NextScene, LoadingSequence, 3.0f, async));
  }

 protected:
  void Start() override { scene_loading::Prepare(LoadingScreen, FillBar); }
  void Update() override {
    // Runs before the recording below, so the stored amount is the one this frame shows.
    scene_loading::ShowProgress(async, FillBar);
    if (async && shown) shown->push_back(FillBar->fillAmount());
  }
};
RG_REGISTER(LoadingOwner, RG_METHOD(Confirm))

class Screens : public ::testing::Test {
 protected:
  // These three values are static and outlive the world, so whatever an earlier test left in them
  // would carry over into the next one.
  void SetUp() override {
    GameManager::Instance().Initialized = false;
    SaveData::Instance.reset();
    rg::AudioListener::SetPaused(false);
    // The order counts: the bare splash opens the scene at position one, which from zero is
    // MainMenu.
    for (const char* name : {"SplashScreen", "MainMenu", "LevelSelection", "PlayerSelection", "GamePlay"})
      world.engine().scenes().Register(name, [this, name](rg::Engine& e) {
        // The builder is looked up when the scene loads, not here, so a test can fill in
        // `builders` after SetUp. A scene without a builder loads empty.
        if (auto it = builders.find(name); it != builders.end()) it->second(e);
      });
  }

  rg::SceneManager& scenes() { return world.engine().scenes(); }

  // The splash scene as content builds it; `withAnimator` false leaves the overlay bare.
  void SplashScene(float waitTime, bool withAnimator = true) {
    // The two settings are captured by value because the builder runs after SplashScene has
    // returned.
    builders["SplashScreen"] = [this, waitTime, withAnimator](rg::Engine& e) {
      logo = e.CreateObject("GameLogo");
      logo->SetActive(false);
      rg::GameObject* fade = e.CreateObject("Fadded");
      animator = withAnimator ? fade->AddComponent<rg::Animator>() : nullptr;
      auto* splash = e.CreateObject("SplashScreen")->AddComponent<Orv_SplashScreen>();
      splash->GameLogo = logo;
      splash->Fadded = fade;
      splash->NextScene = Scenes::MainMenu;
      splash->WaitTime = waitTime;
    };
  }

  // Frames until `done` holds; the number of frames it took.
  int FramesUntil(const std::function<bool()>& done, int limit = 1000) {
    // At least one frame runs before the first check, so a condition that already holds still
    // gives 1. The result is -1 when the limit runs out, which is why callers expect more than 0.
    for (int i = 1; i <= limit; ++i) {
      world.Frame();
      if (done()) return i;
    }
    return -1;
  }

  TestWorld world;  // 50 frames a second
  std::map<std::string, std::function<void(rg::Engine&)>> builders;
  // This and `animator` stay null until the splash scene has been built.
  rg::GameObject* logo = nullptr;
  rg::Animator* animator = nullptr;
};

TEST_F(Screens, TheSplashLoadsProgressFadesShowsTheLogoAndOpensTheMainMenu) {
  SplashScene(0.5f);
  scenes().LoadScene("SplashScreen");
  world.Frame();
  EXPECT_TRUE(GameManager::Instance().Initialized);
  EXPECT_TRUE(rg::FileExists(Orv_SaveLoad::GetSavePath())) << "progress is loaded before the sequence";
  EXPECT_TRUE(animator->GetBool("Out"));
  EXPECT_FALSE(animator->GetBool("In"));
  EXPECT_FALSE(logo->activeSelf());

  // Just over a second, so the logo step has run while the fade-in, a second later, has not.
  world.Seconds(1.02);
  EXPECT_TRUE(logo->activeSelf());
  EXPECT_FALSE(animator->GetBool("In"));
  world.Seconds(1.0);
  EXPECT_TRUE(animator->GetBool("In"));
  EXPECT_FALSE(animator->GetBool("Out"));
  EXPECT_EQ(scenes().ActiveSceneName(), "SplashScreen");
  // The wait time of 0.5 seconds counts from the fade-in, not from the start of the scene.
  world.Seconds(0.5);
  EXPECT_EQ(scenes().ActiveSceneName(), "MainMenu");
  EXPECT_EQ(world.log().Count("New Game Creation Successful"), 1);
}

TEST_F(Screens, AWaitTimeOfZeroOpensTheMenuOnTheFrameAfterTheFadeIn) {
  SplashScene(0.0f);
  scenes().LoadScene("SplashScreen");
  ASSERT_GT(FramesUntil([&] { return animator->GetBool("In"); }), 0);
  // Even a wait of zero gives up one frame: the fade-in and the change of scene do not share a
  // frame.
  EXPECT_EQ(scenes().ActiveSceneName(), "SplashScreen");
  world.Frame();
  EXPECT_EQ(scenes().ActiveSceneName(), "MainMenu");
}

TEST_F(Screens, TheSplashAppliesTheSavedSoundSetting) {
  SaveData::Instance = std::make_shared<SaveData>();
  SaveData::Instance->Sound = false;
  Orv_SaveLoad::SaveProgress();
  // Dropping the record forces the splash to take the setting from the file.
  SaveData::Instance.reset();
  SplashScene(0.5f);
  scenes().LoadScene("SplashScreen");
  world.Frame();
  EXPECT_TRUE(rg::AudioListener::paused());
}

TEST_F(Screens, AFadeWithoutAnimatorIsReportedAndTheMenuStillOpens) {
  SplashScene(0.2f, false);
  scenes().LoadScene("SplashScreen");
  // Two steps of a second and the wait of 0.2 make 2.2 seconds, so 2.5 leaves a margin.
  world.Seconds(2.5);
  EXPECT_EQ(scenes().ActiveSceneName(), "MainMenu");
  EXPECT_TRUE(world.log().Contains("fade overlay has no animator"));
}

TEST_F(Screens, TheBareSplashOnlyWaitsAndOpensScenePositionOne) {
  builders["SplashScreen"] = [](rg::Engine& e) { e.CreateObject("Splash")->AddComponent<Splash>(); };
  scenes().LoadScene("SplashScreen");
  // The checks at 1.9 and 2.1 seconds enclose a wait of two seconds.
  world.Seconds(1.9);
  EXPECT_EQ(scenes().ActiveSceneName(), "SplashScreen");
  world.Seconds(0.2);
  EXPECT_EQ(scenes().ActiveSceneName(), "MainMenu");
  EXPECT_FALSE(GameManager::Instance().Initialized) << "the bare splash loads no progress";
}

TEST_F(Screens, AnImmediateChangeNamesTheSceneByItsValue) {
  EXPECT_TRUE(scene_loading::ChangeScene(Scenes::GamePlay));
  // No frame has run since the call, so the change is complete when ChangeScene returns.
  EXPECT_EQ(scenes().ActiveSceneName(), "GamePlay");
  EXPECT_FALSE(scene_loading::ChangeScene(static_cast<Scenes>(9)));
  EXPECT_TRUE(world.log().Contains("No scene for the value 9"));
  EXPECT_EQ(scenes().ActiveSceneName(), "GamePlay");
}

class Loading : public Screens {
 protected:
  LoadingOwner* Owner(bool loadingSequence) {
    LoadingOwner* owner = nullptr;
    {
      // The scope closes before the first frame, so the references are filled in by the time Start
      // uses them.
      rg::Engine::BuildScope scope(world.engine());
      rg::GameObject* canvas = world.engine().CreateObject("Canvas");
      panel = world.engine().CreateObject("LoadingScreen", &canvas->transform());
      bar = world.engine().CreateObject("FillBar", &panel->transform())->AddComponent<rg::Image>();
      bar->type = rg::ImageType::Filled;
      owner = world.engine().CreateObject("Screen")->AddComponent<LoadingOwner>();
      owner->LoadingScreen = panel;
      owner->FillBar = bar;
      owner->LoadingSequence = loadingSequence;
      owner->shown = &shown;
    }
    world.Frame();
    return owner;
  }

  rg::GameObject* panel = nullptr;
  rg::Image* bar = nullptr;
  std::vector<float> shown;
};

TEST_F(Loading, TheScreenStartsWithAnEmptyBarAndNoPanel) {
  Owner(false);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(bar->fillAmount(), 0.0f);
}

TEST_F(Loading, WithoutTheSequenceTheLoadStartsWithTheConfirmation) {
  LoadingOwner* owner = Owner(false);
  owner->Confirm();
  EXPECT_TRUE(owner->async);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_GT(FramesUntil([&] { return scenes().ActiveSceneName() == "PlayerSelection"; }), 0);
}

TEST_F(Loading, WithTheSequenceTheLoadWaitsItsDelayFirst) {
  LoadingOwner* owner = Owner(true);
  owner->Confirm();
  // 2.9 seconds is short of the delay of 3, and the next 0.2 goes past it.
  world.Seconds(2.9);
  EXPECT_FALSE(owner->async);
  world.Seconds(0.2);
  EXPECT_TRUE(owner->async);
  EXPECT_GT(FramesUntil([&] { return scenes().ActiveSceneName() == "PlayerSelection"; }), 0);
}

TEST_F(Loading, TheBarFollowsTheLoadAndNeverRestsAtNinetyPercent) {
  LoadingOwner* owner = Owner(false);
  owner->Confirm();
  FramesUntil([&] { return scenes().ActiveSceneName() == "PlayerSelection"; });
  // With fewer than two samples the comparison of neighbours would prove nothing.
  ASSERT_GE(shown.size(), 2u);
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i], shown[i - 1]);
  // A load that has reached 0.9 must show as full: 0.89 and 1 pass, 0.9 and 0.95 fail.
  for (float amount : shown) EXPECT_TRUE(amount < 0.9f || amount == 1.0f) << amount;
  EXPECT_EQ(shown.back(), 1.0f);
}

TEST_F(Loading, ASecondConfirmationDoesNotLoadTwice) {
  for (const bool sequence : {false, true}) {
    SCOPED_TRACE(sequence);
    // The first pass ends in PlayerSelection. Without going back, FramesUntil would stop on its
    // first frame. The count is taken afterwards, so this load is left out.
    scenes().LoadScene("MainMenu");
    LoadingOwner* owner = Owner(sequence);
    const int before = scenes().LoadsDone();
    owner->Confirm();
    world.Frame();
    // Without the sequence the load has already begun here; with it, this call falls inside the
    // delay.
    owner->Confirm();
    FramesUntil([&] { return scenes().ActiveSceneName() == "PlayerSelection"; });
    // Gives a second load time to show up in the count.
    world.Frames(20);
    EXPECT_EQ(scenes().LoadsDone(), before + 1);
  }
}

}  // namespace
