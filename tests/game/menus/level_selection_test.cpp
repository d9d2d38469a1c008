// The level map: which levels are open by progress and mode, the order and numbering of the
// buttons, choosing a level through the loading sequence, the model shown and the back key.
#include "game/ads/ad_manager.h"
#include "game/gameplay/game_manager.h"
#include "game/menus/orv_level_selection.h"
#include "game/persistence/save_load.h"
#include "platform/audio/listener.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"
#include "tests/game/menus/menu_fixture.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing_support::TestWorld;

namespace {

// What Build reads when the scene is loaded. A test changes it before calling Open; a later change
// has no effect on the scene that is already built.
struct MapSetup {
  std::vector<std::string> names = DefaultNames(20);
  bool locked = true;
  int playableLevels = 15;
  bool loadingSequence = false;

  // Gives the names "1" to "n", or an empty list for 0.
  static std::vector<std::string> DefaultNames(int n) {
    std::vector<std::string> names;
    for (int i = 1; i <= n; ++i) names.push_back(std::to_string(i));
    return names;
  }
};

// Registers the level map as a scene that Build makes anew on each load. The raw pointers below
// refer to the objects of the latest build, so they must not be used once another scene has
// replaced it.
class LevelMap : public ::testing::Test {
 protected:
  void SetUp() override {
    // With Initialized cleared and the record dropped, opening the map has to load progress from
    // the file again.
    GameManager::Instance().Initialized = false;
    GameManager::Instance().CurrentLevel = 1;
    GameManager::Instance().CurrentPlayer = 1;
    SaveData::Instance.reset();
    rg::Application::SetPlatform(rg::RuntimePlatform::Desktop);
    rg::AudioListener::SetPaused(false);
    world.engine().scenes().Register("MainMenu", [](rg::Engine&) {});
    world.engine().scenes().Register("LevelSelection", [this](rg::Engine& e) { Build(e); });
    world.engine().scenes().Register("PlayerSelection", [](rg::Engine&) {});
  }
  // The platform is process-wide, and this runs even when a failed assertion leaves a test early,
  // so a phone setting does not leak into the next test.
  void TearDown() override { rg::Application::SetPlatform(rg::RuntimePlatform::Desktop); }

  void Build(rg::Engine& e) {
    rg::GameObject* canvas = e.CreateObject("Canvas");
    canvas->AddComponent<rg::RectTransform>();
    canvas->AddComponent<rg::Canvas>();
    // The component is created first and its references are filled in further down, all within
    // this one build and before the frame that Open steps.
    map = e.CreateObject("LevelSelection")->AddComponent<Orv_LevelSelection>();
    map->Locked = setup.locked;
    map->PlayableLevels = setup.playableLevels;
    map->LoadingSequence = setup.loadingSequence;
    rg::GameObject* panel = e.CreateObject("LevelsPanel", &canvas->transform());
    panel->AddComponent<rg::RectTransform>()->Stretch();
    for (size_t i = 0; i < setup.names.size(); ++i) {
      rg::GameObject* b = e.CreateObject(setup.names[i], &panel->transform());
      // Buttons stand 50 apart and are 40 wide, so a click at one centre cannot land on its
      // neighbour. The first is at x -500 and the twentieth at 450.
      b->AddComponent<rg::RectTransform>()->Place({0.5f, 0.5f}, {-500.0f + 50.0f * static_cast<float>(i), 0.0f},
                                                  {40.0f, 40.0f});
      b->AddComponent<rg::Image>();
      b->AddComponent<rg::Button>();
      rg::GameObject* lock = e.CreateObject("Lock", &b->transform());
      lock->AddComponent<rg::RectTransform>()->Stretch();
      lock->SetActive(false);  // the map decides
    }
    map->LevelsPanel = panel;
    // Comes after the levels panel under the same canvas and stretches over it, so while shown it
    // lies on top and takes the presses. It is built active, and the map has to hide it at
    // start-up.
    loading = e.CreateObject("LoadingScreen", &canvas->transform());
    loading->AddComponent<rg::RectTransform>()->Stretch();
    bar = e.CreateObject("FillBar", &loading->transform())->AddComponent<rg::Image>();
    map->LoadingScreen = loading;
    map->FillBar = bar;
    // The pointers of the previous build are stale once the scene is loaded again.
    models.clear();
    for (int i = 1; i <= 3; ++i) {
      rg::GameObject* model = e.CreateObject("Player" + std::to_string(i));
      // Models start hidden, so one that is seen active later was switched on by the map.
      model->SetActive(false);
      map->Players.emplace_back(model);
      models.push_back(model);
    }
    menus_test::AddSilentAds(e, 5);
  }

  // The extra frame lets the map's start-up code run before a test looks at the result.
  void Open() {
    world.engine().scenes().LoadScene("LevelSelection");
    world.Frame();
  }
  // Writes the level to the file and then drops the record, so a test sees the level only if the
  // map really loads it.
  void SaveLevel(int level) {
    SaveData::Instance = std::make_shared<SaveData>();
    SaveData::Instance->Level = level;
    Orv_SaveLoad::SaveProgress();
    SaveData::Instance.reset();
  }
  rg::GameObject* Button(const std::string& name) {
    return world.engine().FindByPath("/Canvas/LevelsPanel/" + name);
  }
  // Presses the button as a player would: at its centre, through the interface.
  void Click(const std::string& name) {
    rg::GameObject* b = Button(name);
    // A failed assertion here leaves only this helper; the calling test goes on with its own
    // checks.
    ASSERT_TRUE(b) << name;
    const auto at = world.engine().System<rg::UISystem>().ScreenCenter(*b);
    ASSERT_TRUE(at) << name;
    world.engine().System<rg::InputSystem>().QueueClick(*at);
    // Queued input has no effect until frames are stepped.
    world.Frames(2);
  }
  // Level numbers, in button order, whose button can be pressed.
  std::vector<int> OpenLevels() const {
    std::vector<int> open;
    for (size_t i = 0; i < map->levelButtons().size(); ++i) {
      const rg::Button* b = map->levelButtons()[i].Get();
      // Build gives a button the lock mark as its only child, so index 0 is the lock. Another
      // child placed before it would break this check.
      const bool lockShown = b->transform().GetChild(0)->gameObject().activeSelf();
      EXPECT_EQ(lockShown, !b->interactable()) << "the lock mark shows exactly on a locked level " << i + 1;
      if (b->interactable()) open.push_back(static_cast<int>(i) + 1);
    }
    return open;
  }
  // Gives 1 to n, and an empty list for 0, which matches a map with no open level.
  static std::vector<int> Range(int n) {
    std::vector<int> v;
    for (int i = 1; i <= n; ++i) v.push_back(i);
    return v;
  }
  static int Requests(int sequence) { return AdManager::Instance()->adSequences[static_cast<size_t>(sequence)].Count(); }
  const std::string& Scene() { return world.engine().scenes().ActiveSceneName(); }

  TestWorld world;
  MapSetup setup;
  Orv_LevelSelection* map = nullptr;
  rg::GameObject* loading = nullptr;
  rg::Image* bar = nullptr;
  std::vector<rg::GameObject*> models;
};

TEST_F(LevelMap, OpenLevelsFollowProgressOrTheAllOpenBound) {
  // When locked, the expected number is the smallest of saved level, bound and buttons: 20, 15 and
  // 20 give 15, while 9, 15 and 4 give 4. When unlocked the saved level drops out, so 15 and 10
  // give 10.
  const struct {
    bool locked;
    int savedLevel;
    int playable;
    int buttons;
    int open;
  } cases[] = {
      {true, 1, 15, 20, 1},    // a new save: level 1 only
      {true, 6, 15, 20, 6},
      {true, 20, 15, 20, 15},  // progress past the bound opens the bound
      {true, 9, 15, 4, 4},     // never more than there are buttons
      {false, 1, 15, 20, 15},  // all open up to the bound, whatever the progress
      {false, 1, 15, 10, 10},
      {false, 1, 0, 5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "locked " << c.locked << " level " << c.savedLevel << " playable "
                                    << c.playable << " buttons " << c.buttons);
    // Progress is loaded once per process, so without this the second case onwards would not read
    // the level saved for it.
    GameManager::Instance().Initialized = false;
    SaveLevel(c.savedLevel);
    setup.locked = c.locked;
    setup.playableLevels = c.playable;
    setup.names = MapSetup::DefaultNames(c.buttons);
    Open();
    EXPECT_EQ(OpenLevels(), Range(c.open));
  }
}

TEST_F(LevelMap, ButtonsAreOrderedByTheNumberInTheirNameAndPlayTheirPosition) {
  setup.locked = false;
  // Sorted as text, "10" would come before "2". Sorted by number the order is 1, 2, 5, 10, which
  // puts "5" third and makes it level 3.
  setup.names = {"10", "2", "1", "5"};
  Open();
  std::vector<std::string> order;
  for (const auto& b : map->levelButtons()) order.push_back(b->gameObject().name());
  EXPECT_EQ(order, (std::vector<std::string>{"1", "2", "5", "10"}));
  Click("5");
  EXPECT_EQ(GameManager::Instance().CurrentLevel, 3) << "the third button plays level 3, whatever its name";
}

TEST_F(LevelMap, AButtonWithoutANumberIsReportedAndPlacedLast) {
  setup.locked = false;
  setup.names = {"2", "Bonus", "1"};
  Open();
  ASSERT_EQ(map->levelButtons().size(), 3u);
  EXPECT_EQ(map->levelButtons()[2]->gameObject().name(), "Bonus");
  EXPECT_TRUE(world.log().Contains("Level button 'Bonus' is not named by a level number"));
}

TEST_F(LevelMap, ALockedLevelCannotBeChosenByAPressOrByName) {
  // Level 2 saved leaves 3 as the first locked level on a map of 20 buttons.
  SaveLevel(2);
  Open();
  Click("3");
  EXPECT_EQ(GameManager::Instance().CurrentLevel, 1);
  EXPECT_FALSE(loading->activeSelf());
  // One locked level and three numbers outside the range of 1 to 20. PlayLevel is called directly,
  // so the check must be in the method itself and not only in the button's state.
  for (const int level : {3, 0, -1, 21}) {
    map->PlayLevel(level);
    world.Frame();
    EXPECT_EQ(GameManager::Instance().CurrentLevel, 1) << level;
    EXPECT_FALSE(loading->activeSelf()) << level;
  }
  EXPECT_TRUE(world.log().Contains("Level 21 is not open on the map and cannot be played"));
  EXPECT_EQ(Scene(), "LevelSelection");
}

TEST_F(LevelMap, ChoosingALevelRecordsItAndLoadsTheNextSceneAfterTheDelay) {
  SaveLevel(4);
  setup.loadingSequence = true;
  Open();
  Click("4");
  EXPECT_EQ(GameManager::Instance().CurrentLevel, 4);
  EXPECT_TRUE(loading->activeSelf());
  Click("2");  // the loading panel owns the screen now
  EXPECT_EQ(GameManager::Instance().CurrentLevel, 4);
  // The clicks have already stepped a few frames, so 2.8 seconds leaves room to stay under the
  // three second wait.
  world.Seconds(2.8);
  EXPECT_EQ(Scene(), "LevelSelection") << "the sequence waits three seconds first";
  EXPECT_EQ(bar->fillAmount(), 0.0f);
  float lastFill = 0.0f;
  // The limit of 200 frames makes a load that never ends fail the check below instead of hanging
  // the test.
  for (int i = 0; i < 200 && Scene() == "LevelSelection"; ++i) {
    // Read before the frame is stepped, because the frame that switches scenes also takes the bar
    // with it. For the same reason the last value is kept in a local and the bar is not touched
    // after the loop.
    lastFill = bar->fillAmount();
    world.Frame();
  }
  EXPECT_EQ(Scene(), "PlayerSelection");
  EXPECT_GT(lastFill, 0.0f) << "the bar followed the load";
  EXPECT_EQ(GameManager::Instance().CurrentLevel, 4);
}

TEST_F(LevelMap, StartUpLoadsProgressAsksForTheMapsAdAndAppliesTheSound) {
  SaveData::Instance = std::make_shared<SaveData>();
  SaveData::Instance->Sound = false;
  Orv_SaveLoad::SaveProgress();
  SaveData::Instance.reset();
  // Stands for a scene left while time was stopped; opening the map must set the scale back to 1.
  rg::Time::SetTimeScale(0.0f);
  Open();
  EXPECT_TRUE(GameManager::Instance().Initialized);
  EXPECT_EQ(rg::Time::timeScale(), 1.0f);
  EXPECT_TRUE(rg::AudioListener::paused()) << "the saved setting is off";
  EXPECT_EQ(Requests(1), 1);
  EXPECT_FALSE(loading->activeSelf());
}

TEST_F(LevelMap, OnlyTheFirstThreeCharactersHaveAModelOnTheMap) {
  for (int player = 1; player <= 5; ++player) {
    SCOPED_TRACE(player);
    GameManager::Instance().CurrentPlayer = player;
    // The scene is built again for each player, so a model shown for the previous one cannot carry
    // over. Players 4 and 5 match no model, and all three must stay hidden.
    Open();
    for (int model = 1; model <= 3; ++model)
      EXPECT_EQ(models[static_cast<size_t>(model - 1)]->activeSelf(), model == player) << model;
  }
}

TEST_F(LevelMap, TheBackKeyLeavesForTheMenuOnAPhoneOnlyAndAsksForNoAd) {
  const struct {
    rg::RuntimePlatform platform;
    const char* scene;
  } cases[] = {{rg::RuntimePlatform::Android, "MainMenu"}, {rg::RuntimePlatform::Desktop, "LevelSelection"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    rg::Application::SetPlatform(c.platform);
    Open();
    // Opening the map asks for an ad by itself, so the total is taken before the key press and
    // compared with the total after it.
    int requested = 0;
    for (int s = 0; s < 5; ++s) requested += Requests(s);
    world.engine().System<rg::InputSystem>().Queue(rg::InputEvent::Key(rg::KeyCode::Escape, true));
    world.Frames(2);
    EXPECT_EQ(Scene(), c.scene);
    int after = 0;
    for (int s = 0; s < 5; ++s) after += Requests(s);
    EXPECT_EQ(after, requested);
    // Releases the key, so the next case starts with it up and its press counts as a new one.
    world.engine().System<rg::InputSystem>().Queue(rg::InputEvent::Key(rg::KeyCode::Escape, false));
    world.Frame();
  }
  rg::Application::SetPlatform(rg::RuntimePlatform::Desktop);
  Open();
  // Called directly on the desktop, where the key does nothing: the platform limits the key, not
  // the way back itself.
  map->BackBtn();
  world.Frame();
  EXPECT_EQ(Scene(), "MainMenu");
}

}  // namespace
