// The autoplay pilot in the game itself: the real gameplay scene and levels, the pilot's input
// carried out by the same press-as-a-player path the runner's scripts take. A control that a
// player could not press is refused here as on screen, so switching one off shows whether the
// pilot depends on it.
#include "app/pilot.h"
#include "app/player_input.h"
#include "app/script.h"
#include "content/scenes/content_components.h"
#include "content/scenes/ui_kit.h"
#include "game/characters/player_health.h"
#include "content/scenes/scenes.h"
#include "game/gameplay/game_manager.h"
#include "game/persistence/save_data.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/virtual_input.h"
#include "platform/io/data_dir.h"
#include "platform/io/settings.h"
#include "platform/nav/navigation.h"
#include "platform/ui/ui.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

constexpr float kFrameTime = 1.0f / 60.0f;

class PilotRun {
 public:
  PilotRun(int level, int player, uint64_t seed = 1) : dataDir_(testing_support::MakeTempDir("rg-pilot")) {
    rg::Log::SetConsole(false);
    rg::DataDir::SetPath(dataDir_);
    GameManager& game = GameManager::Instance();
    game.Restart();
    game.CurrentLevel = level;
    game.CurrentPlayer = player;
    SaveData::Instance.reset();
    rg::Settings::Reload();
    engine_ = std::make_unique<rg::Engine>(rg::EngineOptions{.headless = true, .seed = seed});
    content::RegisterScenes(*engine_);
    engine_->scenes().LoadScene("GamePlay");
    pilot_ = std::make_unique<app::Pilot>(*engine_, seed);
  }
  ~PilotRun() {
    pilot_.reset();
    engine_.reset();
    testing_support::RemoveTree(dataDir_);
  }

  rg::Engine& engine() { return *engine_; }
  const app::PilotTally& tally() const { return pilot_->tally(); }

  // Plays until the outcome shows or `seconds` of game time have passed. `before` runs ahead of
  // every frame (a test's hand on the game); `passes` says which of the pilot's lines reach it.
  void Play(double seconds, const std::function<void()>& before = {},
            const std::function<bool(const std::string&)>& passes = {}) {
    while (!pilot_->Finished() && engine_->time().time < seconds) {
      if (before) before();
      for (const std::string& line : pilot_->Decide())
        if (!passes || passes(line)) Carry(line);
      engine_->RunFrames(1, kFrameTime);
    }
  }

 private:
  // As the runner carries out a script's line; a click's press and release land in the two
  // frames after it.
  void Carry(const std::string& line) {
    std::string error;
    const app::Input given = app::GiveInput(*engine_, line, error);
    ASSERT_NE(given, app::Input::NotInput) << "the pilot gave a line that is not a player's input: " << line << ": "
                                           << error;
    if (given == app::Input::Refused) {
      pilot_->Refused(line, error);
      return;
    }
    if (line.rfind("click ", 0) == 0) engine_->RunFrames(2, kFrameTime);
  }

  std::string dataDir_;
  std::unique_ptr<rg::Engine> engine_;
  std::unique_ptr<app::Pilot> pilot_;
};

bool IsBriefingLine(const std::string& line) { return line.find("/Canvas/StartingPanel/") != std::string::npos; }

// Level 3 has a 41-second countdown and two beacons; level 4 is guarded by a target that only
// the gun brings down.
TEST(Pilot, WinsAGuardedLevelWithItsGunAndATimedOneWithinTheCountdown) {
  for (const int level : {3, 4}) {
    SCOPED_TRACE("level " + std::to_string(level));
    PilotRun run(level, 1);
    run.Play(120.0);
    EXPECT_TRUE(run.tally().decided);
    EXPECT_TRUE(run.tally().won);
    EXPECT_EQ(GameManager::Instance().GameStatus, std::nullopt);
    if (level == 3) {
      EXPECT_GT(run.tally().secondsLeft, 0);
    }
    if (level == 4) {
      EXPECT_GE(run.tally().shotsHit, 3);  // 60 points, 20 a hit
      EXPECT_LE(run.tally().shotsHit, run.tally().shotsFired);
    }
  }
}

// Characters 1 to 3 turn into a car for the long way between beacons (level 9 is the desert
// highway, built for the car); character 4 has none and walks; the climber's stick answers
// along the world's axes, not the view's, and the pilot finds that out as it walks.
TEST(Pilot, EachCharacterFindsItsWayWithWhatItHas) {
  struct Case {
    int level;
    int player;
    bool drives;
  };
  for (const Case c : {Case{9, 1, true}, Case{8, 4, false}, Case{3, 5, false}}) {
    SCOPED_TRACE("level " + std::to_string(c.level) + ", character " + std::to_string(c.player));
    PilotRun run(c.level, c.player);
    run.Play(200.0);
    EXPECT_TRUE(run.tally().won);
    EXPECT_GT(run.tally().secondsLeft, 0);
    EXPECT_EQ(run.tally().carTrips > 0, c.drives);
  }
}

// Runs that the pilot once lost: on the dam gate (17) its car swung wide past each beacon and
// circled back, then backed out of a wedge and drove into it again until the clock ran out; in
// the tunnel mouth (10) it stood beside the training target firing shots that passed it by.
TEST(Pilot, WinsTheRunsItOnceLostByCirclingOrByFiringFromTooClose) {
  struct Case {
    int level;
    uint64_t seed;
  };
  for (const Case c : {Case{17, 6}, Case{10, 1}}) {
    SCOPED_TRACE("level " + std::to_string(c.level) + ", seed " + std::to_string(c.seed));
    PilotRun run(c.level, 1, c.seed);
    run.Play(400.0);
    EXPECT_TRUE(run.tally().decided);
    EXPECT_TRUE(run.tally().won);
  }
}

TEST(Pilot, APilotThatOnlySkipsTheBriefingLosesATimedLevelToItsCountdown) {
  PilotRun run(3, 1);
  // After the briefing nothing it does reaches the game: the robot stands where it spawned.
  run.Play(120.0, {}, IsBriefingLine);
  EXPECT_TRUE(run.tally().decided);
  EXPECT_FALSE(run.tally().won);
  EXPECT_EQ(run.tally().secondsLeft, 0);
  EXPECT_EQ(GameManager::Instance().GameStatus, std::optional<std::string>("Loose"));
}

// The pilot enters aim mode by the aim control on screen; with that control switched off it has
// no way to fire, so the guarded level stays unwon while the same run with the control wins.
TEST(Pilot, WithTheAimControlSwitchedOffItCannotWinAGuardedLevel) {
  for (const bool switchedOff : {false, true}) {
    SCOPED_TRACE(switchedOff ? "aim control off" : "aim control on");
    PilotRun run(4, 1);
    auto before = [&] {
      if (!switchedOff) return;
      rg::GameObject* aim = run.engine().FindByPath("/Canvas/RobotControls/FireModeBtn");
      if (auto* button = aim ? aim->GetComponent<rg::Button>() : nullptr) button->SetInteractable(false);
    };
    run.Play(60.0, before);
    EXPECT_EQ(run.tally().won, !switchedOff);
    if (switchedOff) {
      EXPECT_FALSE(run.tally().decided);
      EXPECT_EQ(run.tally().shotsFired, 0);
    }
  }
}

// A walking robot that comes close is stomped: its bar drops with no shot fired at it.
TEST(Pilot, StompsAWalkerThatComesClose) {
  PilotRun run(7, 1);
  bool brought = false, hurtByStomp = false;
  int shotsBefore = 0;
  auto before = [&] {
    rg::GameObject* robot = run.engine().FindByPath("/Level7/Robot");
    rg::GameObject* body = run.engine().FindByPath("/PlayerBody1");
    if (!robot || !body) return;
    if (!brought && run.engine().time().time > 6.0) {
      brought = true;
      shotsBefore = run.tally().shotsFired;
      const rg::Transform& me = body->transform();
      robot->GetComponent<rg::NavMeshAgent>()->Warp(me.position() + me.forward() * 3.0f);
    }
    const rg::GameObject* bar = run.engine().FindByPath("/EnemyBars/EnemyRobot2Health");
    if (brought && bar && run.tally().shotsFired == shotsBefore && bar->GetComponent<rg::Image>()->fillAmount() < 1.0f)
      hurtByStomp = true;
  };
  run.Play(120.0, before);
  EXPECT_TRUE(brought);
  EXPECT_GE(run.tally().stomps, 1);
  EXPECT_TRUE(hurtByStomp);
  EXPECT_TRUE(run.tally().won);
}

// A panel that comes up over the controls (here a tip, shown as the level starts) is closed
// with its own button before the pilot can aim.
TEST(Pilot, ClosesAPanelThatCoversTheControlsItNeeds) {
  PilotRun run(4, 1);
  rg::GameObject* tip = nullptr;
  auto before = [&] {
    if (tip || run.engine().time().time < 5.0) return;
    rg::Transform& canvas = run.engine().FindByPath("/Canvas")->transform();
    tip = kit::Panel(run.engine(), "TipPanel", canvas, true);
    rg::Button* close = kit::MakeButton(run.engine(), "CloseBtn", tip->transform(), "Close", {0.5f, 0.5f}, {0.0f, -200.0f});
    close->onClick.AddCall(*tip->AddComponent<PanelSwitch>(), "Hide");
  };
  run.Play(120.0, before);
  ASSERT_NE(tip, nullptr);
  EXPECT_FALSE(tip->activeSelf());
  EXPECT_TRUE(run.tally().won);
}

// Hurt on the way with coins in hand, the pilot buys the refill from the heads-up display.
TEST(Pilot, BuysTheRefillWhenHurtAndItHasTheCoins) {
  PilotRun run(2, 1);
  bool hurt = false;
  auto before = [&] {
    if (hurt || run.engine().time().time < 6.0) return;
    hurt = true;
    // What a rewarded video would have paid, shown where the display shows the balance.
    SaveData::Instance->Coins = 1500;
    run.engine().FindByPath("/Canvas/TotalCoins")->GetComponent<rg::Text>()->SetText("1500");
    run.engine().FindByPath("/PlayerBody1")->GetComponent<PlayerHealth>()->DamageGot(70.0f);
  };
  run.Play(120.0, before);
  EXPECT_TRUE(run.tally().won);
  EXPECT_EQ(run.tally().refills, 1);
  EXPECT_FLOAT_EQ(run.tally().health, 1.0f);
  EXPECT_EQ(SaveData::Instance->Coins, 500 + 1000);  // the refill's price, then the win's pay
}

// Level 18's first pad lies a few steps from the spawn on the way to the first fight and sends
// the robot across the level into the thick of it; the pilot walks round it. Its body never
// jumps across the level in one frame while it closes on the first enemies.
TEST(Pilot, WalksRoundATeleportPadItDoesNotMeanToTake) {
  PilotRun run(18, 1);
  rg::Vec3 last{0.0f};
  bool started = false;
  float longestStep = 0.0f;
  auto before = [&] {
    const rg::GameObject* body = run.engine().FindByPath("/PlayerBody1");
    if (!body || !body->activeInHierarchy()) return;
    const rg::Vec3 here = body->transform().position();
    if (started) longestStep = std::max(longestStep, glm::distance(here, last));
    last = here;
    started = true;
  };
  run.Play(25.0, before);
  EXPECT_TRUE(started);
  EXPECT_LT(longestStep, 5.0f) << "taken by the pad";
  EXPECT_GT(run.tally().playSeconds, 0.0);
}

}  // namespace
