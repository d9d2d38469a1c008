/*
 * Plays whole levels of the gameplay scene and checks what the player would see and hear and what
 * ends up in the save file. The fixture resets the process-wide state, a test may write a save,
 * and then the scene opens with a chosen level and character. From there the tests report
 * objectives and losses to the game manager, or press the controller's actions, and let the test
 * world run frames. Effects are read back from scene objects by path, from the log, from the
 * silent audio backend and from the save on disk. Because the manager, the save record and the
 * audio pause outlive a single test, nothing may rely on what an earlier test left in them.
 */
#include "game/ads/ad_manager.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/my_advertisement.h"
#include "game/gameplay/orv_demo.h"
#include "game/gameplay/orv_game_controller.h"
#include "game/persistence/save_load.h"
#include "platform/audio/audio.h"
#include "platform/io/files.h"
#include "platform/io/settings.h"
#include "platform/io/url.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"
#include "tests/support/gameplay_scene.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

#include <cmath>

using testing_support::GameplaySetup;
using testing_support::IsActive;
using testing_support::TestWorld;

namespace {

constexpr const char* kOutcomePanels[] = {"/Canvas/LevelComplete", "/Canvas/FinalComplete", "/Canvas/LevelFailed",
                                          "/Canvas/LevelRewardPnl"};

// GoogleTest builds a new fixture for each test, so `world` and its engine are fresh every time,
// while the singletons are not. Members are constructed before SetUp runs, so the engine already
// exists when the state is reset.
class Gameplay : public ::testing::Test {
 protected:
  // Puts the singletons back to the state of a process that has just started. With Initialized
  // false the next gameplay scene loads the save itself, and with the status empty the level
  // counts as undecided; a loss left over from another test would otherwise decide the level
  // before it began.
  void SetUp() override {
    GameManager& game = GameManager::Instance();
    game.Initialized = false;
    game.GameStatus.reset();
    game.Objectives = 0;
    SaveData::Instance.reset();
    rg::AudioListener::SetPaused(false);
  }

  // The menus chose `level` and `player`; the gameplay scene opens and its first frame runs.
  // The scenes are registered by the first call, with its `setup`.
  void Play(int level, int player = 1, const GameplaySetup& setup = {}) {
    // Both choices must be in the manager before the load, because the controller sets up its
    // level and character from them as the scene opens.
    GameManager::Instance().CurrentLevel = level;
    GameManager::Instance().CurrentPlayer = player;
    // The scene count is zero only before the first call, so a test that plays several levels has
    // to describe all of them in its first `setup`; one passed later has no effect.
    if (engine().scenes().SceneCount() == 0) testing_support::RegisterGameScenes(engine(), setup);
    // A fatal assertion in a helper leaves only the helper: after a failed load the test body
    // still goes on behind its Play call.
    ASSERT_TRUE(engine().scenes().LoadScene("GamePlay"));
    world.Frame();
  }

  // Progress as a player already has it, loaded as the first scene of the process would.
  void HaveProgress(int level, int coins, bool sound = true) {
    // Call this before Play. It fills a record, saves it and drops it again, so that the values
    // can reach the game only through the file.
    SaveData::Instance = std::make_shared<SaveData>();
    SaveData::Instance->Level = level;
    SaveData::Instance->Coins = coins;
    // Leader points start equal to the coins, so a win has to raise both alike: 200 becomes 1200
    // in each.
    SaveData::Instance->LeaderPoints = coins;
    SaveData::Instance->Sound = sound;
    Orv_SaveLoad::SaveProgress();
    SaveData::Instance.reset();
  }

  // What the next start of the game would read.
  SaveData SaveFile() const {
    // Reads into a record of its own, so that the game's live SaveData neither hides a missing
    // write nor is changed by the check.
    SaveData record;
    EXPECT_TRUE(record.OverwriteFromJson(rg::ReadTextFile(Orv_SaveLoad::GetSavePath()).value_or("")));
    return record;
  }

  rg::Engine& engine() { return world.engine(); }
  // Looked up at each call, because a scene load brings a new controller and a reference kept
  // across Play, RetryLevel or NextLevel would point at the old one. The result is dereferenced
  // unchecked, so a gameplay scene must be open.
  Orv_GameController& controller() { return *testing_support::FindController(engine()); }
  // A missing label gives a visible marker text, so a comparison fails with a readable message
  // instead of reading through a null pointer.
  std::string Text(const char* path) {
    const rg::Text* text = testing_support::FindText(engine(), path);
    return text ? text->text() : "<missing>";
  }
  // A missing marker reads as disabled, so an expected false does not prove that the path exists.
  // A marker that is found must carry a BoxCollider.
  bool ColliderEnabled(const char* path) {
    const rg::GameObject* marker = engine().FindByPath(path);
    return marker && marker->GetComponent<rg::BoxCollider>()->enabled();
  }
  // Tests the condition before each frame and gives up silently at the limit, counted in world
  // frames and not in real time. Callers therefore have to check afterwards that what they waited
  // for has happened.
  void RunUntil(const std::function<bool()>& done, double limitSeconds = 60.0) {
    for (double t = 0; t < limitSeconds && !done(); t += world.frameTime()) world.Frame();
  }
  int Reports(const char* text) { return world.log().Count(text); }
  // Without a silent backend the answer is -1, so that an expected count of 0 fails too instead of
  // passing because nothing was recorded.
  int PlayedCount(const char* clip) {
    const rg::SilentAudioBackend* sound = engine().System<rg::AudioSystem>().silentBackend();
    return sound ? sound->Count(clip) : -1;
  }

  // A reference to the one process-wide manager: TaskComplete and GameLoose called on it act on
  // whichever gameplay scene is open at the time.
  GameManager& game = GameManager::Instance();
  TestWorld world;
};

// ---------------------------------------------------------------- set-up

TEST_F(Gameplay, SetUpKeepsOnlyTheChosenLevelAndCharacter) {
  HaveProgress(3, 450);
  Play(3, 2);
  Orv_GameController& c = controller();
  EXPECT_EQ(c.currentLevel, 3);
  EXPECT_EQ(Text("/Canvas/CurrentLevelTxt"), "3/20");
  EXPECT_EQ(Text("/Canvas/TotalCoins"), "450");
  EXPECT_TRUE(IsActive(engine(), "/Canvas/StartingPanel"));
  // FindByPath also finds inactive objects, as the characters further down show, so null here
  // means that the other levels are gone and not merely hidden.
  EXPECT_EQ(engine().FindByPath("/Level1"), nullptr);
  EXPECT_EQ(engine().FindByPath("/Level2"), nullptr);
  EXPECT_TRUE(IsActive(engine(), "/Level3"));

  const rg::GameObject* body = engine().FindByPath("/PlayerBody2");
  const rg::Transform& spawn = engine().FindByPath("/SpawnPoint3")->transform();
  EXPECT_TRUE(body->activeSelf());
  EXPECT_EQ(c.MyPlayerIs.Get(), body);
  EXPECT_LT(rg::Distance(body->transform().position(), spawn.position()), 0.01f) << "placed, then one frame of gravity";
  EXPECT_NEAR(rg::Angle(body->transform().rotation(), spawn.rotation()), 0.0f, 0.01f);
  EXPECT_FALSE(engine().FindByPath("/PlayerBody1")->activeSelf()) << "the other characters stay as they were";
  EXPECT_FALSE(engine().FindByPath("/PlayerCar1")->activeSelf());
  EXPECT_FALSE(engine().FindByPath("/PlayerCar2")->activeSelf());
  for (const char* panel : {"LevelComplete", "FinalComplete", "LevelFailed", "GameExit", "LoadingScreen", "PauseMenu",
                            "HelpScreen", "MyAdvertisement"})
    EXPECT_FALSE(IsActive(engine(), (std::string("/Canvas/") + panel).c_str())) << panel;

  // The level's items stand on their markers, and only the first marker reacts.
  const rg::Transform& crate = engine().FindByPath("/Level3/Crate")->transform();
  EXPECT_EQ(crate.position(), engine().FindByPath("/Level3/CrateSpawn")->transform().position());
  EXPECT_TRUE(ColliderEnabled("/Level3/FinishPoint1"));
  EXPECT_FALSE(ColliderEnabled("/Level3/FinishPoint2"));
  // The two counters run in opposite directions: FinishCount is the number of the armed marker and
  // starts at 1, while Objectives is what is still to be done and falls to 0.
  EXPECT_EQ(c.FinishCount, 1);
  EXPECT_EQ(game.Objectives, 2);
  EXPECT_FALSE(game.GameStatus.has_value());
  EXPECT_FALSE(IsActive(engine(), "/Canvas/Timer"));
  EXPECT_FALSE(c.isTimerEnabled);
  EXPECT_EQ(rg::Time::timeScale(), 1.0f);

  // The outcome sounds get a source of their own under the sound controller.
  const rg::GameObject* fx = c.FX_AudioSource.Get();
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->Path(), "/SFXController/FX_AudioSource");
  EXPECT_EQ(fx->transform().position(), engine().FindByPath("/SFXController")->transform().position());
  EXPECT_EQ(fx->GetComponent<rg::AudioSource>()->priority, 128);

  // Without a recorded spawn point the player stays put; with one it is set back there, at rest.
  rg::Rigidbody* rigidbody = engine().FindByPath("/PlayerBody2")->GetComponent<rg::Rigidbody>();
  // A speed is set first, so that the zero velocity at the end can only come from the
  // repositioning. No frame runs from here on, so gravity cannot move the body and the positions
  // can be compared exactly.
  rigidbody->SetVelocity({0.0f, -3.0f, 4.0f});
  const rg::Vec3 before = body->transform().position();
  c.RepositionPlayer();
  EXPECT_TRUE(world.log().Contains("in RepositionPlayer => CP = 2"));
  EXPECT_EQ(body->transform().position(), before);
  rg::GameObject* checkpoint = engine().CreateObject("Checkpoint");
  checkpoint->transform().SetPosition({7.0f, 1.0f, 7.0f});
  Orv_GameController::lastSpawnPoint = &checkpoint->transform();
  c.RepositionPlayer();
  // The spawn point is a static member and would carry this test's checkpoint into the next test.
  // Clearing it before the checks is fine, since RepositionPlayer has already applied the
  // position.
  Orv_GameController::lastSpawnPoint.Reset();
  EXPECT_EQ(body->transform().position(), checkpoint->transform().position());
  EXPECT_EQ(rigidbody->velocity(), rg::Vectors::zero);
}

// SetUp left Initialized false, as in a process that never showed a menu. The gameplay scene must
// then load the save itself, exactly once, and set the flag; the 80 coins on the label show that
// the loaded record is the one in use.
TEST_F(Gameplay, AProcessStartedInTheGameplaySceneLoadsTheSaveFirst) {
  HaveProgress(2, 80, /*sound=*/false);
  Play(2);
  EXPECT_TRUE(game.Initialized);
  EXPECT_EQ(Reports("Game Load Successful"), 1);
  EXPECT_EQ(Text("/Canvas/TotalCoins"), "80");
  // Sound off: the toggle shows it and nothing is heard.
  EXPECT_FALSE(engine().FindByPath("/Canvas/DhumDhum")->GetComponent<rg::Toggle>()->isOn());
  EXPECT_TRUE(rg::AudioListener::paused());
  // A level without countdown keeps its allowed time, and its unmarked objective arms nothing.
  world.Seconds(5.0);
  EXPECT_EQ(controller().LevelTime, 150.0f);
  EXPECT_EQ(controller().FinishCount, 1);
  EXPECT_EQ(SaveFile().Sound, false);
}

TEST_F(Gameplay, AChoiceOutsideTheSceneIsLoggedAndTheMenuStillWorks) {
  Play(7, 1);
  EXPECT_EQ(world.log().CountLevel(rg::LogLevel::Error), 1) << world.log().Joined();
  EXPECT_TRUE(world.log().Contains("Level 7 is not in this scene"));
  EXPECT_EQ(game.Objectives, 0);
  game.TaskComplete();  // nothing to judge: no outcome, no coins
  world.Seconds(5.0);
  EXPECT_FALSE(IsActive(engine(), "/Canvas/LevelRewardPnl"));
  EXPECT_EQ(SaveFile().Coins, 0);
  controller().MainMenu();
  EXPECT_EQ(engine().scenes().ActiveSceneName(), "LevelSelection");

  game.Initialized = true;
  // Cleared so that the message found below belongs to the second opening, where the level exists
  // and only the character does not.
  world.log().Clear();
  Play(1, 9);
  EXPECT_TRUE(world.log().Contains("Character 9 is not in this scene"));
  EXPECT_EQ(controller().currentLevel, 1);
  EXPECT_EQ(game.Objectives, 3) << "the level itself is set up";
}

// ---------------------------------------------------------------- objectives and countdown

TEST_F(Gameplay, ObjectivesArmOneMarkerAtATimeUntilTheLevelIsWon) {
  Play(1);
  EXPECT_TRUE(ColliderEnabled("/Level1/FinishPoint1"));
  EXPECT_FALSE(ColliderEnabled("/Level1/FinishPoint2"));
  EXPECT_FALSE(ColliderEnabled("/Level1/FinishPoint3"));

  // Each report switches off the object of the marker just reached and enables the collider of the
  // next one. Waiting markers are told apart by their collider alone.
  game.TaskComplete();
  EXPECT_FALSE(IsActive(engine(), "/Level1/FinishPoint1"));
  EXPECT_TRUE(ColliderEnabled("/Level1/FinishPoint2"));
  EXPECT_FALSE(ColliderEnabled("/Level1/FinishPoint3"));
  game.TaskComplete();
  EXPECT_FALSE(IsActive(engine(), "/Level1/FinishPoint2"));
  EXPECT_TRUE(ColliderEnabled("/Level1/FinishPoint3"));
  EXPECT_FALSE(IsActive(engine(), "/Canvas/LevelRewardPnl"));
  game.TaskComplete();
  EXPECT_FALSE(IsActive(engine(), "/Level1/FinishPoint3"));
  EXPECT_EQ(game.Objectives, 0);
  // The count began at 1 and there is no fourth marker to arm, so three reports leave it at 3.
  EXPECT_EQ(controller().FinishCount, 3);
  EXPECT_FALSE(IsActive(engine(), "/SFXController/BGMusic1")) << "the music stops at the outcome";
}

// One change of the timer label: seconds since the first reading, the text, whether it was red,
// and whether the warning sound's object was active.
struct TimerShown {
  double at;
  std::string text;
  bool red;
  bool warning;
};

// The frame run by Play already takes the first tick, so the label reads 00:19 at `start`. From
// there entry i shows 19 - i at second i: entry 4 is 00:15, the first red one, and entry 19 is
// 00:00 at second 19, when the level is lost.
TEST_F(Gameplay, ATwentySecondCountdownShowsItsSecondsAndLosesOnZero) {
  Play(1);
  const rg::Text* timer = testing_support::FindText(engine(), "/Canvas/Timer/Timer_txt");
  const double start = engine().time().time;
  EXPECT_TRUE(IsActive(engine(), "/Canvas/Timer"));
  std::vector<TimerShown> shown{{0.0, timer->text(), timer->color() == rg::Colors::red, false}};
  // The condition doubles as a recorder. It runs once per frame and compares the label before it
  // looks at the status, so the 00:00 drawn in the losing frame is still added.
  RunUntil([&] {
    if (timer->text() != shown.back().text)
      shown.push_back({engine().time().time - start, timer->text(), timer->color() == rg::Colors::red,
                       IsActive(engine(), "/SFXController/CountDown")});
    return game.GameStatus.has_value();
  });
  ASSERT_EQ(shown.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(shown[i].text);
    const int left = 19 - i;
    EXPECT_EQ(shown[i].text, "00:" + std::string(left < 10 ? "0" : "") + std::to_string(left));
    EXPECT_NEAR(shown[i].at, i, 0.03);
    EXPECT_EQ(shown[i].red, left <= 15);
    // The first entry's warning is a fixed false and not a reading, so it is left out.
    if (i > 0) {
      // The warning sound runs from 00:15 to 00:01 and is off at 00:00, while the text stays red
      // down to zero.
      EXPECT_EQ(shown[i].warning, left >= 1 && left <= 15);
    }
  }
  EXPECT_EQ(game.GameStatus, "Loose");
  EXPECT_NEAR(engine().time().time - start, 19.0, 0.03);
  EXPECT_FALSE(IsActive(engine(), "/SFXController/CountDown"));
}

TEST_F(Gameplay, PausesHoldTheCountdownAndTheOutcome) {
  Play(1);
  RunUntil([&] { return Text("/Canvas/Timer/Timer_txt") == "00:10"; });
  controller().PauseGame();
  EXPECT_EQ(rg::Time::timeScale(), 0.0f);
  EXPECT_TRUE(rg::AudioListener::paused());
  EXPECT_TRUE(IsActive(engine(), "/Canvas/MyAdvertisement"));
  // The world goes on running frames during the pause; only the game's scaled time stands still,
  // and the countdown depends on that.
  world.Seconds(5.0);
  EXPECT_EQ(Text("/Canvas/Timer/Timer_txt"), "00:10");
  controller().ResumeGame();
  EXPECT_FALSE(rg::AudioListener::paused());
  EXPECT_FALSE(IsActive(engine(), "/Canvas/MyAdvertisement"));
  // The pause began in the frame where 00:10 appeared, so nearly a whole second was left of it.
  // Slightly more than one second must therefore bring exactly one tick.
  world.Seconds(1.01);
  EXPECT_EQ(Text("/Canvas/Timer/Timer_txt"), "00:09");

  // Content's timer hooks stop the count without losing a second.
  OrvDemo* demo = engine().FindByPath("/Demo")->GetComponent<OrvDemo>();
  demo->PauseTimer();
  world.Seconds(3.0);
  EXPECT_EQ(Text("/Canvas/Timer/Timer_txt"), "00:09");
  demo->ResumeTimer();
  world.Seconds(1.01);
  EXPECT_EQ(Text("/Canvas/Timer/Timer_txt"), "00:08");

  // A pause during the win delay holds the panels and the coins.
  for (int i = 0; i < 3; ++i) game.TaskComplete();
  // One of the two seconds of the win delay passes before the pause. The ten paused seconds must
  // not count, so 1.05 more after the resume make 2.05 and open the panels.
  world.Seconds(1.0);
  controller().StorePlay();
  world.Seconds(10.0);
  EXPECT_FALSE(IsActive(engine(), "/Canvas/LevelRewardPnl"));
  EXPECT_EQ(SaveFile().Coins, 0);
  controller().ResumeGame();
  world.Seconds(1.05);
  EXPECT_TRUE(IsActive(engine(), "/Canvas/LevelRewardPnl"));
  EXPECT_EQ(SaveFile().Coins, 1000);
}

// ---------------------------------------------------------------- outcome

TEST_F(Gameplay, AWinUnlocksAndSavesTheLevelAtOnceAndTheCoinsAfterItsDelay) {
  HaveProgress(1, 200);
  Play(1);
  world.Seconds(1.5);  // one second of the countdown gone: 18 of 20 left
  for (int i = 0; i < 3; ++i) game.TaskComplete();
  EXPECT_EQ(SaveFile().Level, 2) << "unlocked before the delay";
  EXPECT_EQ(SaveFile().Coins, 200);
  EXPECT_EQ(Reports("Reward # 0-> 50 Coins"), 1) << "90 percent of the time left: the upper band";
  EXPECT_EQ(Reports("Reward # 1-> 1 Other"), 1);
  EXPECT_EQ(Reports("-> 10 Coins"), 0);
  EXPECT_EQ(controller().TimePerct, 90.0f);
  EXPECT_EQ(PlayedCount("LevelComplete"), 1);
  EXPECT_EQ(PlayedCount("LevelFailed"), 0);

  const std::string clock = Text("/Canvas/Timer/Timer_txt");
  // 1.9 seconds and then 0.2 more bracket the win delay of two seconds: nothing at 1.9, panels at
  // 2.1.
  world.Seconds(1.9);
  EXPECT_FALSE(IsActive(engine(), "/Canvas/LevelRewardPnl"));
  world.Seconds(0.2);
  EXPECT_TRUE(IsActive(engine(), "/Canvas/LevelRewardPnl"));
  EXPECT_TRUE(IsActive(engine(), "/Canvas/LevelComplete"));
  EXPECT_FALSE(IsActive(engine(), "/Canvas/FinalComplete"));
  EXPECT_TRUE(IsActive(engine(), "/Canvas/MyAdvertisement"));
  EXPECT_EQ(Text("/Canvas/LevelRewardPnl/LevelCoins"), "1000");
  const SaveData saved = SaveFile();
  EXPECT_EQ(saved.Level, 2);
  // The saved 200 plus the flat 1000 for the win. The 50 coins of the reward band are logged above
  // but do not enter the balance.
  EXPECT_EQ(saved.Coins, 1200);
  EXPECT_EQ(saved.LeaderPoints, 1200);
  EXPECT_EQ(Text("/Canvas/Timer/Timer_txt"), clock) << "the countdown stopped for good";

  EXPECT_EQ(rg::Time::timeScale(), 1.0f);
  // The panels opened about 2.0 seconds after the win and the clock now stands at 2.1. Another
  // 1.05 reach 3.15, past the freeze at 3.0.
  world.Seconds(1.05);
  EXPECT_EQ(rg::Time::timeScale(), 0.0f) << "frozen one second after the panels";

  // A late loss report changes nothing of a decided level, and coins are paid once.
  game.GameLoose(0);
  game.TaskComplete();
  // The status is empty while a level runs and stays empty after a win; a loss sets it to "Loose".
  // A value here would mean that the late report got through.
  EXPECT_FALSE(game.GameStatus.has_value()) << "the game state keeps the win";
  EXPECT_EQ(game.Objectives, 0);
  world.Seconds(5.0);
  EXPECT_TRUE(IsActive(engine(), "/Canvas/LevelComplete"));
  EXPECT_FALSE(IsActive(engine(), "/Canvas/LevelFailed"));
  EXPECT_EQ(SaveFile().Coins, 1200);
}

TEST_F(Gameplay, WinningALevelBelowTheHighestPaysButUnlocksNothing) {
  HaveProgress(3, 0);
  Play(2);
  game.TaskComplete();
  world.Seconds(2.1);
  EXPECT_TRUE(IsActive(engine(), "/Canvas/LevelComplete"));
  EXPECT_EQ(SaveFile().Level, 3);
  EXPECT_EQ(SaveFile().Coins, 1000);
  EXPECT_EQ(Reports("Reward #"), 0) << "a level without rewards logs none";
}

TEST_F(Gameplay, AWinAtTheTopOfTheBalanceKeepsItThere) {
  // 2147483000 plus the 1000 of a win would pass the largest 32-bit signed value, 2147483647, by
  // 353. The leader points start at the same number, so both sums meet the limit.
  HaveProgress(1, 2147483000);
  Play(2);
  // Level 2 is already won by the first report, as the test before this one shows; the second one
  // meets a decided level.
  for (int i = 0; i < 2; ++i) game.TaskComplete();
  world.Seconds(3.0);
  ASSERT_TRUE(IsActive(engine(), "/Canvas/LevelComplete"));
  const SaveData saved = SaveFile();
  EXPECT_EQ(saved.Coins, 2147483647) << "held at the top, not wrapped to a debt";
  EXPECT_EQ(saved.LeaderPoints, 2147483647);
}

TEST_F(Gameplay, ALossChangesNothingButStillSaves) {
  HaveProgress(1, 300);
  Play(1);
  game.TaskComplete();
  game.GameLoose(0);
  // One of the three objectives of level 1 is done, so the two reports below would be just enough
  // to win if a lost level still counted them.
  const int open = game.Objectives;
  game.TaskComplete();  // the last objectives come too late to win a lost level
  game.TaskComplete();
  EXPECT_EQ(game.Objectives, open);
  EXPECT_EQ(game.GameStatus, "Loose");
  EXPECT_FALSE(IsActive(engine(), "/SFXController/BGMusic2"));
  EXPECT_EQ(PlayedCount("LevelFailed"), 1);
  EXPECT_EQ(PlayedCount("LevelComplete"), 0);
  // A loss writes back the values that were already there, so comparing them could not prove a
  // save. With the file deleted, its return does.
  ASSERT_TRUE(rg::RemoveFile(Orv_SaveLoad::GetSavePath()));
  // 0.9 seconds and then 0.2 more bracket the loss delay of one second, half as long as the delay
  // after a win.
  world.Seconds(0.9);
  EXPECT_FALSE(IsActive(engine(), "/Canvas/LevelFailed"));
  world.Seconds(0.2);
  EXPECT_TRUE(IsActive(engine(), "/Canvas/LevelFailed"));
  EXPECT_TRUE(IsActive(engine(), "/Canvas/LevelRewardPnl"));
  EXPECT_FALSE(IsActive(engine(), "/Canvas/LevelComplete"));
  EXPECT_EQ(Text("/Canvas/LevelRewardPnl/LevelCoins"), "0");
  ASSERT_TRUE(rg::FileExists(Orv_SaveLoad::GetSavePath())) << "saved after the loss delay";
  const SaveData saved = SaveFile();
  EXPECT_EQ(saved.Level, 1);
  EXPECT_EQ(saved.Coins, 300);
  EXPECT_EQ(saved.LeaderPoints, 300);
  EXPECT_EQ(Reports("Reward #"), 0);
}

TEST_F(Gameplay, LossReasonsAreCheckedWhenTheSceneAsksForIt) {
  GameplaySetup setup;
  setup.reasonBased = true;
  setup.reasons = 2;
  Play(1, 1, setup);
  // The loss arrives the way scene content sends it, as a message with the reason's index. The
  // scene has two reasons, so index 3 names none of them.
  engine().FindByPath("/Demo")->SendMessage("GameLoose", 3);
  EXPECT_EQ(Reports("Game over reason for index 3 does not exist !"), 1);
  // The first report counted in spite of its unknown reason, so this one is answered as a repeat.
  game.GameLoose(1);
  EXPECT_EQ(Reports("Game loose being called multiple times !"), 1);
}

TEST_F(Gameplay, RewardBandsOfALevelWithoutTimeCountAllOfIt) {
  GameplaySetup setup;
  // The setup counts levels from 0 and the game from 1, so levels[1] is level 2.
  setup.levels[1].giveReward = true;
  setup.levels[1].minutes = 0;
  setup.levels[1].seconds = 0;
  // A band from 100 to 100 matches a single value. Its reward is logged only if a level with no
  // allowed time counts as 100 percent left, where dividing by the zero seconds would give no
  // usable share.
  setup.levels[1].bands = {{100, 100, {{RewardTypes::Coins, 7}}}};
  setup.levels[2].giveReward = true;  // and no bands at all
  setup.levels[0].bands = {{0, 50, {{RewardTypes::Coins, 1}}}, {50, 100, {{RewardTypes::Other, 2}}}};
  Play(2, 1, setup);
  game.TaskComplete();
  EXPECT_EQ(controller().TimePerct, 100.0f);
  EXPECT_EQ(Reports("Reward # 0-> 7 Coins"), 1);

  game.Initialized = true;
  Play(3, 1, setup);
  EXPECT_EQ(Reports("No Rewards have been defined in the inspector !"), 1);
  game.TaskComplete();
  game.TaskComplete();
  // This message differs from the one above only in its small "r": the first is logged when the
  // level is set up, this one when it is won.
  EXPECT_EQ(Reports("No rewards have been defined in the inspector !"), 1);

  // Bands that meet at 50 percent both apply there.
  Play(1, 1, setup);
  RunUntil([&] { return Text("/Canvas/Timer/Timer_txt") == "00:10"; });
  for (int i = 0; i < 3; ++i) game.TaskComplete();
  // 10 of 20 seconds are 50 percent, the upper end of the first band and the lower end of the
  // second. Both ends are inclusive, and each band numbers its rewards from 0.
  EXPECT_EQ(controller().TimePerct, 50.0f);
  EXPECT_EQ(Reports("Reward # 0-> 1 Coins"), 1);
  EXPECT_EQ(Reports("Reward # 0-> 2 Other"), 1);
}

TEST_F(Gameplay, ALevelWithoutObjectivesNeverRunsDownAndTheFirstReportWinsIt) {
  GameplaySetup setup;
  setup.levels[2].objectives = 0;
  setup.levels[2].isTimeBased = true;
  setup.levels[2].seconds = 10;
  Play(3, 1, setup);
  EXPECT_EQ(Reports("No Objectives have been defined in the inspector !"), 1);
  EXPECT_EQ(game.Objectives, 0);
  EXPECT_EQ(controller().FinishCount, 0);
  // Twelve seconds exceed the ten allowed, so a running countdown would have lost the level by
  // now. The label has not even taken the tick that level 1 shows after its first frame.
  world.Seconds(12.0);
  EXPECT_EQ(Text("/Canvas/Timer/Timer_txt"), "00:10");
  EXPECT_FALSE(game.GameStatus.has_value());
  game.TaskComplete();
  EXPECT_EQ(Reports("No Objectives have been defined in the inspector !"), 2);
  world.Seconds(2.1);
  // Level 3 is the last playable one, hence the final panel in place of LevelComplete.
  EXPECT_TRUE(IsActive(engine(), "/Canvas/FinalComplete"));
}

// ---------------------------------------------------------------- actions

TEST_F(Gameplay, AfterAnOutcomeThePlayerRetriesGoesOnOrLeaves) {
  HaveProgress(1, 0);
  Play(1, 2);
  game.GameLoose(0);
  world.Seconds(2.5);
  ASSERT_EQ(rg::Time::timeScale(), 0.0f);
  const int loads = engine().scenes().LoadsDone();
  // The retry starts from a frozen scene, so it must also bring the time scale back to 1. Level
  // and character survive the load because the manager holds them, not the controller.
  controller().RetryLevel();
  world.Frame();
  EXPECT_EQ(engine().scenes().LoadsDone(), loads + 1);
  EXPECT_EQ(controller().currentLevel, 1);
  EXPECT_EQ(controller().MyPlayerIs->name(), "PlayerBody2");
  EXPECT_FALSE(game.GameStatus.has_value());
  EXPECT_EQ(rg::Time::timeScale(), 1.0f);
  EXPECT_EQ(Text("/Canvas/Timer/Timer_txt"), "00:19");

  // Win it, then go on to the next level in a fresh scene.
  for (int i = 0; i < 3; ++i) game.TaskComplete();
  // Two seconds of win delay and one more until the freeze: NextLevel, too, is called on a frozen
  // scene.
  world.Seconds(3.5);
  controller().NextLevel();
  world.Frame();
  EXPECT_EQ(game.CurrentLevel, 2);
  EXPECT_EQ(controller().currentLevel, 2);
  EXPECT_EQ(Text("/Canvas/CurrentLevelTxt"), "2/20");

  // The last playable level has no next one: nothing happens at all.
  game.CurrentLevel = 3;
  controller().RetryLevel();
  world.Frame();
  game.TaskComplete();
  game.TaskComplete();
  world.Seconds(3.5);
  EXPECT_TRUE(IsActive(engine(), "/Canvas/FinalComplete"));
  EXPECT_FALSE(IsActive(engine(), "/Canvas/LevelComplete"));
  const int before = engine().scenes().LoadsDone();
  controller().NextLevel();
  world.Frame();
  EXPECT_EQ(engine().scenes().LoadsDone(), before);
  EXPECT_EQ(game.CurrentLevel, 3);
  EXPECT_FALSE(IsActive(engine(), "/Canvas/LoadingScreen"));

  // The menu button returns to the level map.
  engine().FindByPath("/Canvas/FinalComplete/MenuBtn")->GetComponent<rg::Button>()->onClick.Invoke();
  world.Frame();
  EXPECT_EQ(engine().scenes().ActiveSceneName(), "LevelSelection");
  // Winning level 1 unlocked level 2. Level 3 was then won without being the highest unlocked
  // level, so it raised nothing, yet it paid: two wins of 1000 make 2000, and the loss added none.
  EXPECT_EQ(SaveFile().Level, 2);
  EXPECT_EQ(SaveFile().Coins, 2000);
}

TEST_F(Gameplay, PausesAndOutcomesAskTheAdMediationForTheirSequences) {
  GameplaySetup setup;
  setup.withAds = true;
  Play(2, 1, setup);
  AdManager* ads = AdManager::Instance();
  ASSERT_NE(ads, nullptr);
  controller().PauseGame();
  EXPECT_EQ(ads->adSequences[2].Count(), 1);
  controller().ResumeGame();
  controller().PauseGame();
  // Each request moves the count on: it was 1 after the first pause and is 0 after the second.
  // This 0 therefore tells of another request, not of none.
  EXPECT_EQ(ads->adSequences[2].Count(), 0) << "every pause asks again";
  controller().ResumeGame();
  EXPECT_EQ(ads->adSequences[3].Count(), 0);
  game.TaskComplete();
  world.Seconds(2.1);
  EXPECT_EQ(ads->adSequences[3].Count(), 1) << "asked once, when the panels open";
  world.Seconds(2.0);
  EXPECT_EQ(ads->adSequences[3].Count(), 1);
  // Pauses use sequence 2 and outcomes sequence 3; a win that also asked the pause sequence would
  // have moved this count.
  EXPECT_EQ(ads->adSequences[2].Count(), 0);
}

TEST_F(Gameplay, TheSoundToggleSavesAtOnceAndResumeKeepsItOff) {
  Play(2);
  rg::Toggle* toggle = engine().FindByPath("/Canvas/DhumDhum")->GetComponent<rg::Toggle>();
  ASSERT_TRUE(toggle->isOn());
  // No frame runs between the switch and the checks, so muting and saving must both happen within
  // the toggle's own change callback.
  toggle->SetIsOn(false);
  EXPECT_TRUE(rg::AudioListener::paused());
  EXPECT_FALSE(SaveFile().Sound);
  // A pause silences the listener as well, so the resume has to respect the player's choice and
  // may not simply lift the silence.
  controller().PauseGame();
  controller().ResumeGame();
  EXPECT_EQ(rg::Time::timeScale(), 1.0f);
  EXPECT_TRUE(rg::AudioListener::paused()) << "sound stays off";
  toggle->SetIsOn(true);
  EXPECT_FALSE(rg::AudioListener::paused());
  EXPECT_TRUE(SaveFile().Sound);
}

TEST_F(Gameplay, ThePromotionPanelOpensTheGamesStorePage) {
  Play(2);
  engine().FindByPath("/Canvas/MyAdvertisement")->GetComponent<MyAdvertisement>()->OpenLink();
  // The check is fatal because back() on an empty list is undefined behaviour.
  ASSERT_FALSE(rg::Url::Opened().empty());
  EXPECT_EQ(rg::Url::Opened().back(), "market://details?id=com.robotgame.robotgame");
  // The setting is read at each press, so a value stored after the scene has opened replaces the
  // default address at once.
  rg::Settings::SetString("GameStoreUrl", "https://store.example/robot-game");
  engine().FindByPath("/Canvas/MyAdvertisement")->GetComponent<MyAdvertisement>()->OpenLink();
  EXPECT_EQ(rg::Url::Opened().back(), "https://store.example/robot-game");
}

}  // namespace
