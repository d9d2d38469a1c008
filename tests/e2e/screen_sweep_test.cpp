// The sweep of the screens: in each state of each scene that a player reaches, every control
// that can be pressed there is pressed through the pointer, as the window's mouse would, and
// what it must change is read from the dumps, the save file and the transcript.
//
// The table below says, for each (state, control), what the press must change. A control that
// a state offers and that has no row in its scene fails the sweep, so a new control cannot go
// in unpressed; a row whose control the state does not offer fails too, so the table cannot go
// stale. Every dump made here is also checked for controls that overlap or lie covered.
#include "platform/io/files.h"
#include "tests/support/screen_survey.h"
#include "tests/support/scripted_session.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <ostream>
#include <set>
#include <string>
#include <vector>

using Json = nlohmann::json;

namespace {

// One situation a player can be in, and one run of the sweep. The name ties the rows of the press
// table to it and also becomes part of the test's name.
struct State {
  const char* name;
  const char* scene;  // the scene the state is in
  std::vector<std::string> args;
  std::string setup;  // the script that reaches the state
};

// GoogleTest finds this function by its name and uses it to show the parameter; without it a
// failure would print the struct's raw bytes.
void PrintTo(const State& state, std::ostream* out) { *out << state.name; }

// The briefing skipped: the level runs with its heads-up display.
const std::string kPlaying = "wait 4.1\nclick /Canvas/StartingPanel/SkipBtn\nframes 2\n";

// The list is built on the first call and kept, so references to its entries stay good. A setup
// must leave room for what the state's rows expect: MenuReset, for instance, accepts the consent
// first, because a reset to false could not be told from a save that was false already.
const std::vector<State>& States() {
  static const std::vector<State> states{
      {"Splash", "SplashScreen", {"--scene", "SplashScreen"}, "frames 2\n"},
      {"Menu", "MainMenu", {"--scene", "MainMenu"}, "wait 1.5\n"},
      {"MenuHelp", "MainMenu", {"--scene", "MainMenu"}, "frames 2\nclick /Canvas/HelpBtn\n"},
      {"MenuReset", "MainMenu", {"--scene", "MainMenu"},
       "frames 2\nclick /Canvas/GDPR/AcceptBtn\nclick /Canvas/ResetBtn\n"},
      {"MenuExit", "MainMenu", {"--scene", "MainMenu"}, "frames 2\nclick /Canvas/ExitBtn\n"},
      {"MenuRate", "MainMenu", {"--scene", "MainMenu"}, "frames 2\nclick /Canvas/RateBtn\n"},
      {"Map", "LevelSelection", {"--scene", "LevelSelection"}, "frames 2\n"},
      {"Showroom", "PlayerSelection", {"--scene", "PlayerSelection"}, "wait 1\n"},
      {"ShowroomLocked", "PlayerSelection", {"--scene", "PlayerSelection"}, "wait 1\nclick /Canvas/NextBtn\n"},
      {"ShowroomCoins", "PlayerSelection", {"--scene", "PlayerSelection"}, "wait 1\nclick /Canvas/CoinsBtn\nwait 1\n"},
      {"Briefing", "GamePlay", {"--scene", "GamePlay", "--level", "1"}, "wait 4.1\n"},
      {"Playing", "GamePlay", {"--scene", "GamePlay", "--level", "1"}, kPlaying},
      // Level 2, where the aim first falls on a wall that the shot's sparks can show on.
      {"Aiming", "GamePlay", {"--scene", "GamePlay", "--level", "2"},
       kPlaying + "click /Canvas/RobotControls/FireModeBtn\n"},
      {"AimingRockets", "GamePlay", {"--scene", "GamePlay", "--level", "2"}, [] {
         // Three videos pay for the store's rocket pack, which adds the missile control to aim mode.
         std::string script = kPlaying + "click /Canvas/StoreBtn\nwait 1\n";
         // Three videos at 1000 coins each make 3000, enough for the pack at 2500; the seven
         // seconds let each one finish and pay before the next press.
         for (int i = 0; i < 3; ++i) script += "click /Canvas/StorePanel/VideoBtn\nwait 7\n";
         return script + "click /Canvas/StorePanel/RocketPack\nclick /Canvas/StorePanel/CloseBtn\nframes 2\n"
                         "click /Canvas/RobotControls/FireModeBtn\nframes 2\n";
       }()},
      {"Driving", "GamePlay", {"--scene", "GamePlay", "--level", "1"},
       kPlaying + "click /Canvas/VehicleHud/CarButton\nwait 3\n"},
      {"Paused", "GamePlay", {"--scene", "GamePlay", "--level", "1"}, kPlaying + "click /Canvas/PauseBtn\n"},
      {"Store", "GamePlay", {"--scene", "GamePlay", "--level", "1"}, kPlaying + "click /Canvas/StoreBtn\nwait 1\n"},
      {"LevelHelp", "GamePlay", {"--scene", "GamePlay", "--level", "1"}, kPlaying + "click /Canvas/HelpBtn\n"},
      {"Won", "GamePlay", {"--scene", "GamePlay", "--level", "1"},  // level 1's two lessons
       kPlaying + "send /Demo TaskComplete\nframes 2\nsend /Demo TaskComplete\nwait 4\n"},
      {"Lost", "GamePlay", {"--scene", "GamePlay", "--level", "1"}, kPlaying + "send /Demo GameLoose\nwait 4\n"},
      {"AllWon", "GamePlay", {"--scene", "GamePlay", "--level", "20"}, [] {
         std::string script = kPlaying;
         // The two frames let each objective give way to the next, so that no message reaches one
         // that is already complete.
         for (int i = 0; i < 15; ++i) script += "send /Demo TaskComplete\nframes 2\n";  // level 20's fifteen objectives
         return script + "wait 4\n";
       }()},
  };
  return states;
}

// What a press must change, between the dump just before it and the one after it.
struct Change {
  // Decides how Expect reads the other two members and which source it consults: the two dumps,
  // the save file or the transcript.
  enum Kind {
    Shows,    // `what` becomes shown
    Hides,    // `what` goes (hidden or destroyed)
    Loads,    // the scene `value` replaces another
    Saves,    // the save file's member `what` becomes `value`
    Game,     // the game state's member `what` becomes `value`
    Text,     // the text of `what` becomes `value`
    Logs,     // the transcript says `what` after the press
    Rises,    // the object `what` goes up by half a unit at least
    Moves,    // the object `what` moves by half a unit at least (the sparks of a shot's impact)
    Appears,  // an object `what` comes into being
  };
  Kind kind;
  // An object's path, a member's name or a piece of the transcript, as the kind requires; empty
  // for Loads, which needs only the scene's name in `value`.
  std::string what;
  // Stays null for the kinds that compare no value, such as Shows or Rises.
  Json value = nullptr;
};

// One row of the table: a control, the state it is pressed in and everything that must follow.
// Each row gets a run of its own from a new save, so rows do not affect one another and may stand
// in any order.
struct Press {
  const char* state;
  std::string command;  // the script line that presses the control
  std::vector<Change> changes;
  // Three frames suffice for a panel to open or close. Rows that wait for a video, a loading
  // sequence or an animation give a longer time of their own.
  std::string after = "frames 3\n";  // how long the change takes to show
};

// Takes the second word of the script line. "toggle /Canvas/MySounds off" gives the part from
// position 7 up to the next space, "/Canvas/MySounds". In "click /Canvas/PlayBtn" there is no
// further space, and the huge length that results makes substr run to the end.
std::string ControlOf(const Press& press) {
  const size_t from = press.command.find(' ') + 1;
  return press.command.substr(from, press.command.find(' ', from) - from);
}

const std::string kPrivacy = "Opening URL: https://robotgame.example/privacy";
const std::string kTerms = "Opening URL: https://robotgame.example/terms";
const std::string kStorePage = "Opening URL: market://details?id=com.robotgame.robotgame";
// Rows that expect this line also expect the coins, so a payment without a video fails as much as
// a video without a payment.
const std::string kVideoOpened = "HandleRewardBasedVideoOpened event received";

const std::vector<Press>& Presses() {
  using C = Change;
  // A control needs one row in its scene, under a state that offers it, even if other states of
  // the scene show it too. The expected values start from a new save: 500 coins are one showroom
  // video, 1000 one store video, and "Not enough coins" is the answer to an empty purse.
  static const std::vector<Press> presses{
      // ---- the main menu
      {"Menu", "click /Canvas/PlayBtn", {{C::Loads, "", "LevelSelection"}}},
      {"Menu", "click /Canvas/RateBtn", {{C::Shows, "/RatePopup/Panel"}}},
      {"Menu", "click /Canvas/MoreFunBtn", {{C::Logs, "Opening URL: market://search?q=pub:RobotGameStudio"}}},
      {"Menu", "click /Canvas/HelpBtn", {{C::Shows, "/Canvas/HelpScreen"}}},
      {"Menu", "click /Canvas/SettingsBtn", {{C::Shows, "/Canvas/SettingsPanel"}}},
      {"Menu", "click /Canvas/PrivacyBtn", {{C::Logs, kPrivacy}}},
      {"Menu", "click /Canvas/TermsBtn", {{C::Logs, kTerms}}},
      {"Menu", "click /Canvas/ResetBtn", {{C::Shows, "/Canvas/ResetDialogue"}}},
      {"Menu", "click /Canvas/ExitBtn", {{C::Shows, "/Canvas/ExitDialogue"}}},
      {"Menu", "click /Canvas/PromotionPanel", {{C::Logs, "Opening URL: market://details?id=com.alder.mecharena"}}},
      {"Menu", "click /Canvas/GDPR/AcceptBtn", {{C::Saves, "GDPR", true}}},
      {"Menu", "click /Canvas/GDPR/PrivacyBtn", {{C::Logs, kPrivacy}}},
      {"Menu", "click /Canvas/GDPR/TermsBtn", {{C::Logs, kTerms}}},
      {"MenuHelp", "click /Canvas/HelpScreen/CloseBtn", {{C::Hides, "/Canvas/HelpScreen"}}},
      {"MenuReset", "click /Canvas/ResetDialogue/YesBtn", {{C::Saves, "GDPR", false}, {C::Hides, "/Canvas/ResetDialogue"}}},
      {"MenuReset", "click /Canvas/ResetDialogue/NoBtn", {{C::Hides, "/Canvas/ResetDialogue"}}},
      {"MenuExit", "click /Canvas/ExitDialogue/YesBtn", {{C::Logs, "Application quit requested"}}, "wait 5\n"},
      {"MenuExit", "click /Canvas/ExitDialogue/NoBtn", {{C::Hides, "/Canvas/ExitDialogue"}}},
      {"MenuRate", "click /RatePopup/Panel/RateBtn", {{C::Logs, kStorePage}, {C::Saves, "RateOkay", true}}},
      {"MenuRate", "click /RatePopup/Panel/LaterBtn", {{C::Hides, "/RatePopup/Panel"}}},
      {"MenuRate", "click /RatePopup/Panel/NeverBtn", {{C::Saves, "RateOkay", true}, {C::Hides, "/RatePopup/Panel"}}},
      // ---- the level map
      {"Map", "click /Canvas/LevelsPanel/1", {{C::Loads, "", "PlayerSelection"}}, "wait 3.5\n"},
      {"Map", "click /Canvas/BackBtn", {{C::Loads, "", "MainMenu"}}},
      // ---- the showroom
      {"Showroom", "click /Canvas/NextBtn", {{C::Shows, "/Canvas/buyWithCashBtn"}, {C::Text, "/Canvas/Price/CarPriceCoins", "1000"}}},
      {"Showroom", "click /Canvas/PlayBtn", {{C::Loads, "", "GamePlay"}}, "wait 3.5\n"},
      {"Showroom", "click /Canvas/BackBtn", {{C::Loads, "", "LevelSelection"}}},
      {"Showroom", "click /Canvas/RewardedVideoBtn", {{C::Logs, kVideoOpened}, {C::Saves, "Coins", 500}}, "wait 7\n"},
      {"Showroom", "toggle /Canvas/MySounds off", {{C::Saves, "Sound", false}}},
      {"Showroom", "click /Canvas/CoinsBtn", {{C::Shows, "/Canvas/CoinPanel"}}},
      {"ShowroomLocked", "click /Canvas/PrevBtn", {{C::Hides, "/Canvas/buyWithCashBtn"}, {C::Shows, "/Canvas/PlayBtn"}}},
      {"ShowroomLocked", "click /Canvas/buyWithCashBtn", {{C::Shows, "/Canvas/NotEnoughCoinsPnl"}}},
      {"ShowroomCoins", "click /Canvas/CoinPanel/VideoBtn", {{C::Logs, kVideoOpened}, {C::Saves, "Coins", 500}}, "wait 7\n"},
      {"ShowroomCoins", "click /Canvas/CoinPanel/CloseBtn", {{C::Hides, "/Canvas/CoinPanel"}}},
      // ---- a level
      {"Briefing", "click /Canvas/StartingPanel/SkipBtn", {{C::Hides, "/Canvas/StartingPanel"}}},
      {"Playing", "click /Canvas/RobotControls/FireModeBtn", {{C::Shows, "/Canvas/RobotControls/FireBtn"}}},
      {"Playing", "click /Canvas/RobotControls/AimBtn", {{C::Game, "FollowCameraStart", true}}},
      {"Playing", "click /Canvas/RobotControls/StompBtn", {{C::Shows, "/PlayerBody1/StompEffect"}}, "wait 1\n"},
      {"Playing", "click /Canvas/RobotControls/Stomp2Btn", {{C::Shows, "/PlayerBody1/Stomp2Effect"}}, "wait 1\n"},
      {"Playing", "click /Canvas/RobotControls/JumpBtn", {{C::Rises, "/PlayerBody1"}}, "wait 0.3\n"},
      {"Playing", "click /Canvas/VehicleHud/RefillBtn", {{C::Shows, "/Canvas/VehicleHud/HealthFull"}}},
      {"Playing", "click /Canvas/VehicleHud/CarButton", {{C::Shows, "/Canvas/VehicleHud/RebotButton"}}, "wait 3\n"},
      {"Playing", "toggle /Canvas/DhumDhum off", {{C::Saves, "Sound", false}}},
      {"Playing", "click /Canvas/PauseBtn", {{C::Shows, "/Canvas/PauseMenu"}}},
      {"Playing", "click /Canvas/StoreBtn", {{C::Shows, "/Canvas/StorePanel"}}},
      {"Playing", "click /Canvas/HelpBtn", {{C::Shows, "/Canvas/HelpScreen"}}},
      {"LevelHelp", "click /Canvas/HelpScreen/CloseBtn", {{C::Hides, "/Canvas/HelpScreen"}}},
      {"Aiming", "click /Canvas/RobotControls/FireBtn", {{C::Moves, "/PlayerBody1ImpactSparks"}}, "wait 0.5\n"},
      {"AimingRockets", "click /Canvas/RobotControls/MissileBtn", {{C::Appears, "/PlayerRocket[1]"}}, "frames 3\n"},
      {"Driving", "click /Canvas/VehicleHud/CarControls/FireBtn", {{C::Appears, "/CarShell[1]"}}, "wait 0.5\n"},
      {"Driving", "click /Canvas/VehicleHud/RebotButton", {{C::Shows, "/Canvas/VehicleHud/CarButton"}}, "wait 3\n"},
      {"Paused", "click /Canvas/PauseMenu/ResumeBtn", {{C::Hides, "/Canvas/PauseMenu"}}},
      {"Paused", "click /Canvas/PauseMenu/RetryBtn", {{C::Shows, "/Canvas/StartingPanel"}}, "wait 2\n"},
      {"Paused", "click /Canvas/PauseMenu/MenuBtn", {{C::Loads, "", "LevelSelection"}}, "wait 5\n"},
      {"Paused", "click /Canvas/PauseMenu/SettingsBtn", {{C::Shows, "/Canvas/SettingsPanel"}}},
      {"Paused", "click /Canvas/MyAdvertisement", {{C::Logs, "Opening URL: market://details?id="}}},
      {"Store", "click /Canvas/StorePanel/CloseBtn", {{C::Hides, "/Canvas/StorePanel"}}},
      {"Store", "click /Canvas/StorePanel/VideoBtn", {{C::Saves, "Coins", 1000}, {C::Text, "/Canvas/StorePanel/Coins", "1000"}}, "wait 7\n"},
      {"Store", "click /Canvas/StorePanel/ArmorPlating", {{C::Text, "/Canvas/StorePanel/Message", "Your armor is already whole"}}},
      {"Store", "click /Canvas/StorePanel/RocketPack",
       {{C::Text, "/Canvas/StorePanel/Message", "Not enough coins for Rocket pack"}}},
      {"Won", "click /Canvas/LevelComplete/NextBtn", {{C::Game, "CurrentLevel", 2}, {C::Hides, "/Canvas/LevelComplete"}}, "wait 5\n"},
      {"Won", "click /Canvas/LevelComplete/MenuBtn", {{C::Loads, "", "LevelSelection"}}, "wait 5\n"},
      {"Lost", "click /Canvas/LevelFailed/RetryBtn", {{C::Shows, "/Canvas/StartingPanel"}, {C::Hides, "/Canvas/LevelFailed"}}, "wait 2\n"},
      {"Lost", "click /Canvas/LevelFailed/MenuBtn", {{C::Loads, "", "LevelSelection"}}, "wait 5\n"},
      {"AllWon", "click /Canvas/FinalComplete/RetryBtn", {{C::Shows, "/Canvas/StartingPanel"}, {C::Hides, "/Canvas/FinalComplete"}}, "wait 2\n"},
      {"AllWon", "click /Canvas/FinalComplete/MenuBtn", {{C::Loads, "", "LevelSelection"}}, "wait 5\n"},
  };
  return presses;
}

// Rows name only their state, so the scene they count for is looked up here. An unknown name gives
// an empty text, which matches none of the scenes in the list.
const char* SceneOf(const std::string& state) {
  for (const State& s : States())
    if (state == s.name) return s.scene;
  return "";
}

// The session supplies the scripts, files and dumps, and the parameter supplies the state, so the
// one test below runs once for each entry of the list.
class ScreenSweep : public testing_support::ScriptedSession, public ::testing::WithParamInterface<State> {
 protected:
  // One run from a new save: the state's setup, then `tail`.
  testing_support::GameRun Run(const std::string& tail, const std::string& data) {
    // The setup and `tail` go into a single script, so the state is reached afresh in every run
    // and nothing is carried over from an earlier press.
    const State& state = GetParam();
    std::vector<std::string> args{"--headless"};
    args.insert(args.end(), state.args.begin(), state.args.end());
    // `data` names the folder that the run keeps its save in. A name not used before is what makes
    // the save new; with a shared one, the coins or the consent of one press would already be
    // there for the next.
    for (const std::string& a : {std::string("--data-dir"), File(data), std::string("--script"), Script(state.setup + tail)})
      args.push_back(a);
    return testing_support::RunGame(args);
  }

  // Gives the object with that full path, or null. The pointer leads into `dump`, so the dump must
  // live as long as it is used.
  static const Json* At(const Json& dump, const std::string& path) {
    for (const Json& o : dump["objects"])
      if (o["path"] == path) return &o;
    return nullptr;
  }
  // An object that is absent counts as not shown, just like one that is inactive or has an
  // inactive parent. Hides can therefore accept a destroyed object, and Appears one that did not
  // exist before.
  static bool IsShown(const Json& dump, const std::string& path) {
    const Json* o = At(dump, path);
    return o && (*o)["activeInHierarchy"].get<bool>();
  }
  // Gives a JSON null when the object is missing or has no text. A null equals no string, so the
  // check before a press passes and the one after it fails.
  static Json TextOf(const Json& dump, const std::string& path) {
    const Json* o = At(dump, path);
    return o && (*o)["ui"].contains("text") ? (*o)["ui"]["text"] : Json();
  }

  // Checks one change. Nearly all kinds look at the state before the press too: a value that was
  // right all along would prove nothing about the control.
  void Expect(const Change& change, const Json& before, const Json& after, const Json& saved, const std::string& said) {
    switch (change.kind) {
      case Change::Shows:
        EXPECT_FALSE(IsShown(before, change.what)) << change.what << " is shown already";
        EXPECT_TRUE(IsShown(after, change.what)) << change.what << " is not shown";
        return;
      case Change::Hides:
        EXPECT_TRUE(IsShown(before, change.what)) << change.what << " was not shown";
        EXPECT_FALSE(IsShown(after, change.what)) << change.what << " is still shown";
        return;
      case Change::Loads:
        // The scene must differ beforehand, so a press that leaves the player where he was cannot
        // pass.
        EXPECT_NE(before["scene"], change.value);
        EXPECT_EQ(after["scene"], change.value);
        return;
      case Change::Saves:
        // The old value comes from the dump, the new one from the file on disk. A change that the
        // game holds only in memory does not count as saved.
        EXPECT_NE(before["save"][change.what], change.value) << change.what << " had the value already";
        EXPECT_EQ(saved[change.what], change.value) << "saved " << change.what;
        return;
      case Change::Game:
        // Read from the running game's state in the two dumps, so this covers what need not reach
        // the save file, such as the camera's mode.
        EXPECT_NE(before["game"][change.what], change.value) << change.what << " had the value already";
        EXPECT_EQ(after["game"][change.what], change.value) << change.what;
        return;
      case Change::Text:
        EXPECT_NE(TextOf(before, change.what), change.value) << change.what << " said it already";
        EXPECT_EQ(TextOf(after, change.what), change.value) << change.what;
        return;
      // Nothing is compared with the time before, because `said` begins at the press itself.
      case Change::Logs: EXPECT_NE(said.find(change.what), std::string::npos) << change.what << "\n" << said; return;
      case Change::Rises: {
        const Json* from = At(before, change.what);
        const Json* to = At(after, change.what);
        // Guards the dereferences below. A failed ASSERT leaves only this function, and the caller
        // goes on to the next change of the row.
        ASSERT_TRUE(from && to) << change.what;
        // Index 1 is the height. The dump must fall while the robot is still in the air, which is
        // why the jump's row waits just 0.3 seconds.
        EXPECT_GT((*to)["position"][1].get<double>(), (*from)["position"][1].get<double>() + 0.5) << change.what;
        return;
      }
      case Change::Moves: {
        const Json* from = At(before, change.what);
        const Json* to = At(after, change.what);
        ASSERT_TRUE(from && to) << change.what;
        double moved = 0.0;
        // Sums the squares of the three differences. A move of 0.6 and 0.8 along two axes gives
        // 0.36 + 0.64 = 1, and the distance 1 passes the half unit asked for.
        for (int axis = 0; axis < 3; ++axis)
          moved += std::pow((*to)["position"][axis].get<double>() - (*from)["position"][axis].get<double>(), 2.0);
        // Half a unit is well above rounding, so an object that stays in place does not pass.
        EXPECT_GT(std::sqrt(moved), 0.5) << change.what;
        return;
      }
      case Change::Appears:
        // The test is the same as for Shows, since IsShown treats an absent object as hidden; only
        // the messages differ.
        EXPECT_FALSE(IsShown(before, change.what)) << change.what << " is there already";
        EXPECT_TRUE(IsShown(after, change.what)) << change.what << " did not appear";
        return;
    }
  }
};

TEST_P(ScreenSweep, EveryControlThatCanBePressedDoesWhatItsRowSays) {
  const State& state = GetParam();
  // The first run presses nothing. It shows which controls the state offers, and its own data
  // folder keeps it apart from the runs that press.
  const auto survey = Run("dump " + File("survey.json") + "\n", "survey-data");
  ASSERT_EQ(survey.exitCode, 0) << survey.err;
  const Json surveyed = Read("survey.json");
  // A setup that ended up elsewhere would offer another scene's controls, and each finding below
  // would then mislead.
  ASSERT_EQ(surveyed["scene"], state.scene);

  // Every control the state offers has a row in its scene; every row of the state presses one.
  std::set<std::string> offered;
  // What can be pressed is worked out from the elements drawn in the dump, not from a list kept by
  // hand, so a new control turns up here by itself.
  for (const auto& control : testing_support::PressableControls(testing_support::DrawnElements(surveyed)))
    offered.insert(control.path);
  // Collects the rows of all states in this scene, not just of this one. The showroom's BackBtn,
  // for example, has its row under Showroom, and that row answers for it in ShowroomLocked and
  // ShowroomCoins as well.
  std::set<std::string> rowed;
  for (const Press& press : Presses())
    if (std::string(SceneOf(press.state)) == state.scene) rowed.insert(ControlOf(press));
  // EXPECT goes on after a failure, so one run lists all the controls that still lack a row.
  for (const std::string& control : offered)
    EXPECT_TRUE(rowed.count(control)) << control << " can be pressed in " << state.name
                                      << " but no row says what pressing it changes";

  int n = 0;
  for (const Press& press : Presses()) {
    // Both names are plain character pointers; making one a string compares the letters and not
    // the addresses.
    if (state.name != std::string(press.state)) continue;
    SCOPED_TRACE(press.command);
    // Looks the other way from the check above: a row must press something that its own state
    // offers, not merely its scene.
    EXPECT_TRUE(offered.count(ControlOf(press))) << "the state does not offer " << ControlOf(press);
    // Counts from 1 within the state and keeps the dumps and the data folder of each press apart,
    // as in "1-before.json" and "data-1".
    const std::string tag = std::to_string(++n);
    // Both dumps come from the same run, one right before the press and one after the row's
    // waiting time, so the difference between them belongs to the press and that time alone.
    const auto run = Run("dump " + File(tag + "-before.json") + "\n" + press.command + "\n" + press.after + "dump " +
                             File(tag + "-after.json") + "\n",
                         "data-" + tag);
    // A run that failed may have left no dumps to read, so the test for this state ends here.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Json before = Read(tag + "-before.json");
    const Json after = Read(tag + "-after.json");
    // Read from the run's own folder after the game has ended, so it holds what really reached the
    // disk.
    const Json saved = Read("data-" + tag + "/SavedGame.json");
    // The game repeats each script line in the transcript behind "script: ", which marks the
    // moment of the press.
    const size_t pressed = run.out.find("script: " + press.command);
    ASSERT_NE(pressed, std::string::npos) << run.out;
    // What the setup said before the press is cut off, so an address or event logged on the way to
    // the state cannot satisfy a Logs row.
    const std::string said = run.out.substr(pressed);
    for (const Change& change : press.changes) Expect(change, before, after, saved, said);
  }
}

// Makes one test for each state and names it after the state, so a single screen can be run with a
// filter. GoogleTest accepts only letters, digits and underscores here and wants each name once,
// which binds the names in the list of states.
INSTANTIATE_TEST_SUITE_P(States, ScreenSweep, ::testing::ValuesIn(States()),
                         [](const ::testing::TestParamInfo<State>& param) { return std::string(param.param.name); });

}  // namespace
