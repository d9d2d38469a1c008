/*
 * Exercises the process-wide game record: its start values, the count of objectives, the loss
 * report, the way reports reach the open scene's controller, and the loading and saving of
 * progress and sound. GameManager and SaveData::Instance outlive a single test, so the fixture
 * sets them back before its tests run, while the first test has no fixture and depends on nothing
 * having changed them yet. The tests act through the manager, a demo component or the session
 * functions, then read the shared state, the log or the listener.
 */
#include "game/gameplay/enums.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/orv_demo.h"
#include "game/gameplay/orv_game_controller.h"
#include "game/gameplay/session.h"
#include "game/persistence/save_load.h"
#include "platform/audio/listener.h"
#include "platform/io/files.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

using testing_support::TestWorld;

namespace {

// First in the file: the state a process starts with.
TEST(GameManagerState, FirstAccessHoldsTheStartValues) {
  const GameManager& game = GameManager::Instance();
  EXPECT_FALSE(game.Initialized);
  EXPECT_EQ(game.CurrentLevel, 1);
  EXPECT_EQ(game.CurrentPlayer, 1);
  EXPECT_FALSE(game.GameStatus.has_value());
  EXPECT_EQ(game.Objectives, 0);
  EXPECT_FALSE(game.SessionAd || game.Jet || game.FollowCameraStart);
  // Compares addresses, so a second access must give the same object and not an equal copy.
  EXPECT_EQ(&game, &GameManager::Instance());
}

class GameState : public ::testing::Test {
 protected:
  void SetUp() override {
    // The singleton keeps what an earlier test left in it, so the fields these tests read are put
    // back by hand. Clearing Initialized matters most: while it is set, InitializeGame does not
    // load progress again.
    GameManager& game = GameManager::Instance();
    game.Initialized = false;
    game.CurrentLevel = 1;
    game.CurrentPlayer = 1;
    game.GameStatus.reset();
    game.Objectives = 0;
    SaveData::Instance.reset();
    rg::AudioListener::SetPaused(false);
  }

  // An object tagged as the gameplay scene's controller; its set-up waits for a frame that
  // these tests never step.
  Orv_GameController* AddController(bool withComponent = true) {
    rg::GameObject* holder = world.engine().CreateObject("GameController");
    holder->SetTag("GameController");
    // With false the object carries the tag alone and the caller gets null, which lets a test tell
    // a tagged object from a real controller.
    return withComponent ? holder->AddComponent<Orv_GameController>() : nullptr;
  }

  // A reference to the shared object, so changes made through a component or a session function
  // are visible here at once.
  GameManager& game = GameManager::Instance();
  TestWorld world;
};

TEST_F(GameState, TaskCompleteCountsDownToZeroAndNeverBelow) {
  const struct {
    int before, after;
  } cases[] = {{2, 1}, {1, 0}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    // The log is emptied for each case, so the size of 1 below counts the lines of this call only.
    world.log().Clear();
    game.Objectives = c.before;
    game.TaskComplete();
    EXPECT_EQ(game.Objectives, c.after);
    // Outside the gameplay scene the report changes the count and is otherwise dropped.
    EXPECT_EQ(world.log().entries().size(), 1u) << world.log().Joined();
    EXPECT_TRUE(world.log().Contains("no GameController"));
  }
}

TEST_F(GameState, ASecondLossReportIsOnlyLogged) {
  // A count other than zero, so a loss report that touched the objectives would show up at the
  // end.
  game.Objectives = 2;
  game.GameLoose(3);
  EXPECT_EQ(game.GameStatus, "Loose");
  // Drops whatever the first report logged; the single entry checked below then belongs to the
  // second call.
  world.log().Clear();
  game.GameLoose(0);
  EXPECT_EQ(game.GameStatus, "Loose");
  EXPECT_EQ(game.Objectives, 2);
  ASSERT_EQ(world.log().entries().size(), 1u) << world.log().Joined();
  EXPECT_EQ(world.log().entries()[0].text, "Game loose being called multiple times !");
  EXPECT_EQ(world.log().entries()[0].level, rg::LogLevel::Warning);
}

TEST_F(GameState, ReportsReachTheControllerOfTheOpenSceneThroughItsTag) {
  rg::GameObject* demoObject = world.engine().CreateObject("Trigger");
  OrvDemo* demo = demoObject->AddComponent<OrvDemo>();

  // A tagged object without a controller is no controller.
  AddController(false);
  demo->PauseTimer();
  EXPECT_EQ(GameManager::FindController(), nullptr);
  // The bare object has to go before the real controller is added, or two objects would share the
  // tag and the lookup could meet the wrong one.
  world.engine().DestroyImmediate(world.engine().FindWithTag("GameController"));

  Orv_GameController* first = AddController();
  EXPECT_EQ(GameManager::FindController(), first);
  demo->PauseTimer();
  EXPECT_TRUE(first->TimerPaused);
  demo->ResumeTimer();
  EXPECT_FALSE(first->TimerPaused);

  // The next scene's controller is found without any registration; content calls by name.
  world.engine().DestroyImmediate(&first->gameObject());
  Orv_GameController* second = AddController();
  demoObject->SendMessage("PauseTimer");
  EXPECT_TRUE(second->TimerPaused);
  second->gameObject().SetActive(false);
  EXPECT_EQ(GameManager::FindController(), nullptr) << "an inactive controller is not in play";

  // The second controller is inactive by now, so these two reports have none to reach, yet the
  // count and the status must still change.
  game.Objectives = 1;
  demoObject->SendMessage("TaskComplete");
  EXPECT_EQ(game.Objectives, 0);
  demoObject->SendMessage("GameLoose", 2);
  EXPECT_EQ(game.GameStatus, "Loose");
}

TEST_F(GameState, ProgressIsLoadedOncePerProcess) {
  session::InitializeGame();
  EXPECT_TRUE(game.Initialized);
  ASSERT_TRUE(SaveData::Instance);
  EXPECT_EQ(world.log().Count("New Game Creation Successful"), 1);
  // Holding the pointer keeps the first record alive, so a replacement could not reuse its address
  // and pass the comparison below.
  const auto first = SaveData::Instance;

  // Later scenes neither reload nor replace the record, even when the file changed.
  SaveData other;
  // 77 differs from the 0 of the new record, so a reload from the file would be seen in Coins.
  other.Coins = 77;
  ASSERT_TRUE(rg::WriteFileAtomic(Orv_SaveLoad::GetSavePath(), other.ToJson()));
  session::InitializeGame();
  EXPECT_EQ(SaveData::Instance, first);
  EXPECT_EQ(SaveData::Instance->Coins, 0);
  EXPECT_EQ(world.log().Count("Game Load Successful"), 0);
}

TEST_F(GameState, TheSoundSettingPausesTheListenerAndTheToggleSavesIt) {
  session::InitializeGame();
  SaveData::Instance->Sound = false;
  session::Kangerkhana();
  EXPECT_TRUE(rg::AudioListener::paused());
  SaveData::Instance->Sound = true;
  session::Kangerkhana();
  EXPECT_FALSE(rg::AudioListener::paused());

  session::BandBaja(false);
  EXPECT_TRUE(rg::AudioListener::paused());
  // A fresh record takes the place of the one in memory, so the value checked next has to come
  // through the file.
  SaveData::Instance = std::make_shared<SaveData>();
  Orv_SaveLoad::LoadProgress();
  EXPECT_FALSE(SaveData::Instance->Sound) << "saved at once";
  EXPECT_EQ(world.log().Count("Resetting"), 0);

  // Before progress is loaded the toggle still works, but no made-up record is saved over
  // the player's file.
  SaveData::Instance.reset();
  session::BandBaja(true);
  EXPECT_FALSE(rg::AudioListener::paused());
  SaveData::Instance = std::make_shared<SaveData>();
  Orv_SaveLoad::LoadProgress();
  // The file still holds the false written by BandBaja(false); the later call with true moved the
  // listener but had no record to save.
  EXPECT_FALSE(SaveData::Instance->Sound);
}

TEST(SceneNames, AreTheNamesOfTheScenesInBuildOrder) {
  const char* names[] = {"SplashScreen", "MainMenu", "LevelSelection", "PlayerSelection", "GamePlay"};
  // The enum values are cast from 0 to 4, so inserting or moving a scene shifts the names and
  // fails here.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(SceneName(static_cast<Scenes>(i)), names[i]);
  EXPECT_EQ(RewardTypeName(RewardTypes::Coins), "Coins");
  EXPECT_EQ(RewardTypeName(RewardTypes::Other), "Other");
}

}  // namespace
