// The built game driven by scripts, read through its dump and its save file.
#include "platform/io/files.h"
#include "tests/support/scripted_session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using Json = nlohmann::json;
using testing_support::RunGame;

namespace {

// Starts the built game as a separate process and judges it from outside: by exit code, printed
// text, the JSON dumps it writes and the save it leaves. PlayLevel covers runs of a single level,
// while replays and content checks go straight to RunGame. Runs of PlayLevel within one test share
// a folder, so a save carries over to the next run, and a dump has to be read before a later run
// writes over it. BrokenLevels builds on the same fixture with a content folder whose levels can
// be edited before the game sees them.
class Play : public testing_support::ScriptedSession {
 protected:
  // Runs a script in the gameplay scene at `level`, with the dump written at the end.
  testing_support::GameRun PlayLevel(int level, const std::string& script, std::vector<std::string> extra = {}) {
    return RunScript(script, {"--scene", "GamePlay", "--level", std::to_string(level)}, std::move(extra));
  }
};

// The two beacons are reported by message instead of being reached on the controls. The middle
// dump sits between the reports, so it catches the level with one done and one to go.
TEST_F(Play, ALevelWonByItsReports) {
  const auto run = PlayLevel(2,
                             "wait 4.1   # until the briefing can be skipped\n"
                             "click /Canvas/StartingPanel/SkipBtn\n"
                             "send /Demo TaskComplete   # the first beacon\n"
                             "wait 1\n"
                             "dump " + File("middle.json") + "\n"
                             "send /Demo TaskComplete\n"
                             "wait 4\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("Level 2 won"), std::string::npos) << run.out;

  // A dump that was never written becomes the JSON text null; looking up a key in that const value
  // throws, so the test fails below instead of comparing against nothing.
  const Json middle = Json::parse(rg::ReadTextFile(File("middle.json")).value_or("null"));
  EXPECT_EQ(middle["controller"]["FinishCount"], 2);
  EXPECT_EQ(middle["game"]["Objectives"], 1);
  EXPECT_FALSE(Shown(middle, "/Level2/FinishPoint1")) << "a reached beacon is retired";
  EXPECT_FALSE(Shown(middle, "/Canvas/LevelComplete"));

  const Json dump = Dump();
  EXPECT_EQ(dump["scene"], "GamePlay");
  EXPECT_EQ(dump["timeScale"], 0.0) << "the scene freezes behind the result panels";
  EXPECT_TRUE(Shown(dump, "/Canvas/LevelComplete"));
  EXPECT_EQ((*Object(dump, "/Canvas/LevelRewardPnl/LevelCoins"))["ui"]["text"], "1000");
  EXPECT_EQ((*Object(dump, "/Canvas/CurrentLevelTxt"))["ui"]["text"], "2/20");
  EXPECT_EQ(Object(dump, "/Level1"), nullptr) << "the other levels' worlds are gone";
  EXPECT_EQ(dump["controller"]["levels"].size(), 20u);

  const Json save = Save();
  EXPECT_EQ(save["Level"], 1) << "winning level 2 while level 1 is the highest unlocked changes nothing";
  EXPECT_EQ(save["Coins"], 1000);
  EXPECT_EQ(save["LeaderPoints"], 1000);
  EXPECT_EQ(dump["save"], save);
}

// No line skips the briefing, and the clock still runs from the start. After 1 frame and 39
// seconds the warning dump is taken; 20 more seconds make 59, which passes the end at 54 and
// leaves about 5 for the failure panel to appear.
TEST_F(Play, ATimedLevelLostToItsCountdown) {
  // Level 3 allows 55 seconds: the step that shows "00:00" comes 54 seconds in.
  const auto run = PlayLevel(3,
                             "frames 1\n"
                             "wait 39\n"
                             "dump " + File("warning.json") + "\n"
                             "wait 20\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("Level 3 lost"), std::string::npos) << run.out;
  const Json warning = Json::parse(rg::ReadTextFile(File("warning.json")).value_or("null"));
  // The label reaches zero one second before the 55 are up, so 39 seconds in it reads 54 - 39 =
  // 15, not 16. The countdown sound is already active by then.
  EXPECT_EQ((*Object(warning, "/Canvas/Timer/Timer_txt"))["ui"]["text"], "00:15");
  EXPECT_TRUE(Shown(warning, "/SFXController/CountDown"));

  const Json dump = Dump();
  EXPECT_EQ((*Object(dump, "/Canvas/Timer/Timer_txt"))["ui"]["text"], "00:00");
  EXPECT_EQ(dump["game"]["GameStatus"], "Loose");
  EXPECT_TRUE(Shown(dump, "/Canvas/LevelFailed"));
  EXPECT_EQ((*Object(dump, "/Canvas/LevelRewardPnl/LevelCoins"))["ui"]["text"], "0");
  const Json save = Save();
  EXPECT_EQ(save["Level"], 1);
  EXPECT_EQ(save["Coins"], 0);
}

// The play command's own session: level 1's lessons learnt on the player's controls alone, and
// the drive to the beacon that the last lesson arms.
TEST_F(Play, TheShippedDemoLearnsTheLessonsAndDrivesToTheBeacon) {
  const char* source = std::getenv("RG_SOURCE_DIR");
  // Stops before a null pointer reaches the std::string constructor on the next line, which
  // requires a real string.
  ASSERT_NE(source, nullptr);
  const auto script = rg::ReadTextFile(std::string(source) + "/content/scripts/level1_demo.txt");
  ASSERT_TRUE(script.has_value());
  const auto run = PlayLevel(1, *script);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("Level 1 won"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("TaskComplete"), std::string::npos) << "no shortcut";
  const Json dump = Dump();
  const Json* car = Object(dump, "/PlayerCar1");
  ASSERT_NE(car, nullptr);
  EXPECT_TRUE((*car)["activeInHierarchy"].get<bool>()) << "the last lesson folded the robot into its car";
  EXPECT_GT((*car)["position"][2].get<float>(), 13.0f) << "and it drove through the beacon";
  // Here the won level is the highest one unlocked, so Level rises from 1 to 2; winning level 2
  // directly from a new save leaves it at 1.
  EXPECT_EQ(Save()["Level"], 2);
  // Every lesson was shown and put away again once done.
  for (int lesson = 1; lesson <= 5; ++lesson)
    EXPECT_FALSE(Shown(dump, "/Canvas/TutorialPanel/Lesson" + std::to_string(lesson))) << lesson;
  EXPECT_FALSE(Shown(dump, "/Canvas/TutorialPanel"));
  EXPECT_EQ(dump["game"]["Objectives"], 0);
}

// Two processes run one after the other on the same data folder, and the save is what links them.
// The first run's save and dump are checked before the second starts, because that run writes its
// own over them.
TEST_F(Play, TheSoundToggleIsSavedAndAppliedNextTime) {
  auto run = PlayLevel(1, "wait 4.1\nclick /Canvas/StartingPanel/SkipBtn\ntoggle /Canvas/DhumDhum off\nframes 2\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Save()["Sound"], false);
  EXPECT_EQ(Dump()["audioPaused"], true);

  run = PlayLevel(1, "frames 2\n");  // a new process reads the saved setting
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Json dump = Dump();
  EXPECT_EQ(dump["audioPaused"], true);
  EXPECT_EQ((*Object(dump, "/Canvas/DhumDhum"))["ui"]["isOn"], false);
}

TEST_F(Play, ABadLineStopsTheRunWithItsNumber) {
  struct Case {
    std::string script;
    std::string message;
  };
  const Case cases[] = {
      {"frames 1\n\nfly away\n", "script:3: unknown command 'fly'"},
      {"frames x\n", "script:1: bad number of frames"},
      {"# comment\nclick /Canvas/Nowhere\n", "script:2: no object at /Canvas/Nowhere"},
      {"frames 2\nclick /Canvas/LevelComplete/NextBtn\n", "script:2: /Canvas/LevelComplete/NextBtn is not active"},
      {"frames 2\nclick /Canvas/PauseBtn\n", "covered by /Canvas/StartingPanel"},
      {"send /Demo Fly\n", "script:1: nothing at /Demo takes the message Fly"},
      {"toggle /Canvas/DhumDhum maybe\n", "script:1: expected on or off"},
      {"key Banana down\n", "script:1: unknown key 'Banana'"},
  };
  for (const Case& c : cases) {
    const auto run = PlayLevel(1, c.script);
    EXPECT_EQ(run.exitCode, 2) << c.script;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.script << " gave: " << run.err;
  }
}

TEST_F(Play, ARecordedSessionReplaysToTheSameEndState) {
  // The script mixes an axis, a button pressed and released 5 frames apart, a toggle and a
  // message, so the recording has to keep when each came as well as what it was.
  const auto recorded = PlayLevel(1,
                                  "wait 4.1\n"
                                  "click /Canvas/StartingPanel/SkipBtn\n"
                                  "axis Horizontal 0.5\n"
                                  "press Jump\n"
                                  "frames 5\n"
                                  "release Jump\n"
                                  "toggle /Canvas/DhumDhum off\n"
                                  "send /Demo TaskComplete\n"
                                  "wait 5\n",
                                  {"--record", File("session.json")});
  ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
  // Read before the replay starts, since the replay writes its dump to the same dump.json that
  // Dump() reads.
  Json original = Dump();
  const auto replay = RunGame({"--headless", "--replay", File("session.json"), "--dump", File("dump.json")});
  ASSERT_EQ(replay.exitCode, 0) << replay.err;
  Json replayed = Dump();
  // The save's path differs (a replay gets a folder of its own); everything else is the same.
  EXPECT_EQ(original["objects"], replayed["objects"]);
  EXPECT_EQ(original["save"], replayed["save"]);
  EXPECT_EQ(original["game"], replayed["game"]);
  EXPECT_EQ(original["frame"], replayed["frame"]);
  EXPECT_EQ(replay.exitCode, 0);
  // The dump is well-formed JSON, so the refusal has to come from looking at what it holds, not
  // from a parse error.
  EXPECT_EQ(RunGame({"--replay", File("dump.json")}).exitCode, 2) << "a file that is no recording is refused";
}

TEST_F(Play, TheDumpNamesTheComponentsOfEachObject) {
  const auto run = PlayLevel(13, "frames 3\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Json dump = Dump();
  // An absent object gives a JSON null, which equals no array and iterates as empty, so the checks
  // below fail with a message instead of following a null pointer.
  auto components = [&](const std::string& path) {
    const Json* o = Object(dump, path);
    return o ? (*o)["components"] : Json();
  };
  EXPECT_EQ(components("/GameController"), Json::array({"Orv_GameController"})) << "its transform goes unsaid";
  const Json robot = components("/PlayerBody1");
  for (const char* type : {"Rigidbody", "CapsuleCollider", "Animator", "PlayerController", "PlayerHealth"})
    EXPECT_NE(std::find(robot.begin(), robot.end(), type), robot.end()) << type << " in " << robot.dump();
  const Json enemy = components("/Level13/Robot");
  EXPECT_NE(std::find(enemy.begin(), enemy.end(), "RobotMovementController"), enemy.end()) << enemy.dump();
  for (const Json& o : dump["objects"]) EXPECT_TRUE(o["components"].is_array()) << o["path"];
}

// A copy of the game's content whose levels file the test rewrites.
class BrokenLevels : public Play {
 protected:
  // Builds a content folder in which only the levels file is the test's own: everything else links
  // to the shipped content. A fatal failure in SetUp makes GoogleTest skip the test body, so no
  // test runs on a half-built folder.
  void SetUp() override {
    Play::SetUp();
    namespace fs = std::filesystem;
    const char* source = std::getenv("RG_SOURCE_DIR");
    ASSERT_TRUE(source) << "RG_SOURCE_DIR names the source tree";
    const fs::path shipped = fs::path(source) / "content";
    root_ = File("content");
    // The levels folder has to be a real one. If it were linked like the rest, Check() would write
    // the changed levels.json through the link into the source tree.
    fs::create_directories(fs::path(root_) / "levels");
    for (const fs::directory_entry& entry : fs::directory_iterator(shipped))
      if (entry.path().filename() != "levels") fs::create_directory_symlink(entry.path(), fs::path(root_) / entry.path().filename());
    // The meshes baked of the levels as they ship: a level the test changes no longer fits its own.
    fs::create_directory_symlink(shipped / "levels" / "navmesh", fs::path(root_) / "levels" / "navmesh");
    levels_ = Json::parse(rg::ReadTextFile((shipped / "levels" / "levels.json").string()).value_or("null"));
  }
  // Writes the edited levels and then runs the content check on them, so edits have to be complete
  // before the call. RG_CONTENT_DIR points the game at the copy.
  testing_support::GameRun Check() {
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this method
    // has one to return.
    EXPECT_TRUE(rg::WriteFileAtomic(root_ + "/levels/levels.json", levels_.dump(2)));
    // A data folder of its own: another check may be running beside it.
    return RunGame({"--check-content", "--data-dir", File("data")}, {"RG_CONTENT_DIR=" + root_});
  }
  // Levels count from 1 and the array from 0, so Level(13) is element 12. The reference points
  // into levels_, so a change through it is what Check() writes.
  Json& Level(int n) { return levels_["levels"][static_cast<size_t>(n - 1)]; }
  std::string root_;
  Json levels_;
};

// Four faults go into three levels before one single check, so the result also shows that the
// check carries on after its first finding.
TEST_F(BrokenLevels, TheContentCheckNamesWhatMakesALevelUnplayable) {
  // Level 2's first objective inside its first building.
  const Json& block = Level(2)["world"]["buildings"][0]["position"];
  Level(2)["objectives"][0]["finishPoint"]["position"] = {block[0], 1.0, block[2]};
  char beacon[64];
  // The report prints positions with one decimal, so the expected text is formatted the same way
  // from the level's own numbers: an x of 12 has to read 12.0.
  std::snprintf(beacon, sizeof beacon, "(%.1f, 1.0, %.1f)", block[0].get<double>(), block[2].get<double>());
  const std::string walledIn = "objective 1 (/Level2/FinishPoint1 at " + std::string(beacon) + ") cannot be reached on foot";
  // Level 3's countdown far shorter than the walk between its beacons.
  Level(3)["isTimeBased"] = true;
  Level(3)["minutes"] = 0;
  Level(3)["seconds"] = 5;
  // A route point of a level-13 robot out beyond the ground.
  Json* patrol = nullptr;
  // Takes the first robot only, as `!patrol` is false once one is found. The pointer stays valid
  // because later edits replace values in place and never add or remove enemies.
  for (Json& enemy : Level(13)["world"]["enemies"])
    if (enemy["kind"] == "robot" && !patrol) patrol = &enemy;
  ASSERT_TRUE(patrol);
  (*patrol)["route"][0] = {400.0, 0.0, 400.0};
  // Level 13's standing target in the middle of the level's first building.
  Json& target = Level(13)["world"]["enemies"][0];
  ASSERT_EQ(target["kind"], "target");
  const Json& building = Level(13)["world"]["buildings"][0]["position"];
  target["position"] = building;
  char place[64];
  std::snprintf(place, sizeof place, "(%.1f, %.1f, %.1f)", building[0].get<double>(), building[1].get<double>(),
                building[2].get<double>());
  const std::string inBuilding = "the enemy /Level13/Target1 at " + std::string(place) + " cannot be reached on foot";
  const auto run = Check();
  EXPECT_EQ(run.exitCode, 1) << run.out;
  // The entries borrow the characters of walledIn and inBuilding, so both strings have to outlive
  // the loop below.
  const struct {
    const char* label;
    const char* says;
  } expected[] = {
      {"GamePlay level 2: BLOCKING: ", walledIn.c_str()},
      {"GamePlay level 3: BLOCKING: ", "level 3 allows 5.0 s, but the shortest walk through its objectives"},
      {"GamePlay level 13: BLOCKING: ", "Waypoint1 at (400.0, 0.0, 400.0) is off the navigation mesh"},
      {"GamePlay level 13: BLOCKING: ", inBuilding.c_str()},
  };
  for (const auto& e : expected) {
    bool found = false;
    // Tries each place where the label occurs, since level 13 has two findings and either may come
    // first. Each candidate is cut at its line end, so a text found further down under another
    // level does not count.
    for (size_t line = run.out.find(e.label); line != std::string::npos && !found; line = run.out.find(e.label, line + 1))
      found = run.out.substr(line, run.out.find('\n', line) - line).find(e.says) != std::string::npos;
    EXPECT_TRUE(found) << e.label << e.says << "\n" << run.out;
  }

  for (const int fine : {1, 4, 20}) EXPECT_NE(run.out.find("GamePlay level " + std::to_string(fine) + ": ok"), std::string::npos);
}

// A level whose ground changed after its mesh was baked: the check blocks it and says how to
// bake again, and the level itself still plays, on a mesh made from its geometry, with one warning.
TEST_F(BrokenLevels, AMeshBakedBeforeItsLevelChangedBlocksTheCheckAndTheLevelStillPlays) {
  Json& building = Level(10)["world"]["buildings"][0]["position"];
  // Moves the building 2 units along x while the linked navmesh folder still holds the mesh baked
  // for its old place.
  building[0] = building[0].get<double>() + 2.0;
  const auto run = Check();
  EXPECT_EQ(run.exitCode, 1) << run.out;
  // Runs from level 10's entry to the end of the whole output, which is why the checks below
  // compare against its first line end.
  const std::string line = run.out.substr(run.out.find("GamePlay level 10:"));
  EXPECT_EQ(line.rfind("GamePlay level 10: BLOCKING: level 10: its baked navigation mesh ", 0), 0u) << run.out;
  // find gives npos, the largest value, for missing text, so "less than the line end" asks for
  // both: present, and on level 10's own line.
  EXPECT_LT(line.find("level-10.bin was baked of other geometry"), line.find('\n')) << run.out;
  EXPECT_LT(line.find("run scripts/bake-navmesh"), line.find('\n')) << run.out;
  EXPECT_EQ(run.out.find("baked at"), std::string::npos) << "said once, not again as the game's warning:\n" << run.out;
  for (const int fine : {4, 9, 20}) EXPECT_NE(run.out.find("GamePlay level " + std::to_string(fine) + ": ok"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("content check: 1 blocking"), std::string::npos) << run.out;

  const auto play = RunGame({"--headless", "--scene", "GamePlay", "--level", "10", "--data-dir", File("play"), "--seconds", "6"},
                            {"RG_CONTENT_DIR=" + root_});
  ASSERT_EQ(play.exitCode, 0) << play.err;
  const std::string log = play.out + play.err;
  size_t warnings = 0;
  for (size_t at = log.find("was baked of other geometry"); at != std::string::npos; at = log.find("was baked of other geometry", at + 1))
    ++warnings;
  EXPECT_EQ(warnings, 1u) << log;
  EXPECT_EQ(log.find("finds no path"), std::string::npos) << "the enemies walk the mesh made instead:\n" << log;
}

// The level's help button shows how to play while the level waits; on a phone the back key asks
// whether to leave the level, and staying plays on.
TEST_F(Play, TheHelpButtonShowsHowToPlayAndTheBackKeyAsksWhetherToLeave) {
  // The key is held for 2 frames and let go for 2 more, so a dump right after it shows the result,
  // and the next use is a new press.
  const std::string back = "key Escape down\nframes 2\nkey Escape up\nframes 2\n";
  const auto run = PlayLevel(2,
                             "wait 4.1\n" + back +
                             "dump " + File("briefing.json") + "\n"
                             "click /Canvas/StartingPanel/SkipBtn\n"
                             "click /Canvas/HelpBtn\n"
                             "frames 2\n"
                             "dump " + File("help.json") + "\n"
                             "click /Canvas/HelpScreen/CloseBtn\n"
                             "frames 2\n"
                             "dump " + File("closed.json") + "\n" + back +
                             "dump " + File("asked.json") + "\n"
                             "click /Canvas/GameExit/StayBtn\n"
                             "frames 2\n"
                             "dump " + File("stayed.json") + "\n" + back +
                             "click /Canvas/GameExit/LeaveBtn\n"
                             "wait 2\n",
                             {"--platform", "android"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // During the briefing the key is the briefing's: no question over it.
  EXPECT_FALSE(Shown(Read("briefing.json"), "/Canvas/GameExit"));
  const Json help = Read("help.json");
  EXPECT_TRUE(Shown(help, "/Canvas/HelpScreen"));
  EXPECT_EQ(help["timeScale"], 0.0) << "the level waits while the player reads";
  EXPECT_NE((*Object(help, "/Canvas/HelpScreen/Text"))["ui"]["text"].get<std::string>().find("Rocket pack"), std::string::npos);
  const Json closed = Read("closed.json");
  EXPECT_FALSE(Shown(closed, "/Canvas/HelpScreen"));
  EXPECT_EQ(closed["timeScale"], 1.0);
  const Json asked = Read("asked.json");
  EXPECT_TRUE(Shown(asked, "/Canvas/GameExit"));
  EXPECT_EQ(asked["timeScale"], 0.0);
  const Json stayed = Read("stayed.json");
  EXPECT_FALSE(Shown(stayed, "/Canvas/GameExit"));
  EXPECT_EQ(stayed["timeScale"], 1.0);
  EXPECT_EQ(stayed["scene"], "GamePlay");
  EXPECT_EQ(Dump()["scene"], "LevelSelection") << "left for the map";

  // Over the pause menu the key asks nothing: staying would set the level running behind it.
  const auto paused = PlayLevel(2, "wait 4.1\nclick /Canvas/StartingPanel/SkipBtn\nclick /Canvas/PauseBtn\n" + back,
                                {"--platform", "android"});
  ASSERT_EQ(paused.exitCode, 0) << paused.err;
  EXPECT_TRUE(Shown(Dump(), "/Canvas/PauseMenu"));
  EXPECT_FALSE(Shown(Dump(), "/Canvas/GameExit"));
  EXPECT_EQ(Dump()["timeScale"], 0.0);

  // The help button lies under the briefing, as the pause and store buttons do.
  const auto early = PlayLevel(2, "frames 2\nclick /Canvas/HelpBtn\n");
  EXPECT_NE(early.exitCode, 0);
  EXPECT_NE(early.err.find("/Canvas/HelpBtn is covered by /Canvas/StartingPanel"), std::string::npos) << early.err;

  // On the desktop the back key leaves the level alone.
  const auto desktop = PlayLevel(2, "wait 4.1\nclick /Canvas/StartingPanel/SkipBtn\n" + back);
  ASSERT_EQ(desktop.exitCode, 0) << desktop.err;
  EXPECT_FALSE(Shown(Dump(), "/Canvas/GameExit"));
}

TEST_F(Play, TheContentCheckPasses) {
  const auto run = RunGame({"--check-content", "--data-dir", File("data")});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_NE(run.out.find("GamePlay level 20: ok"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("content check: 0 blocking"), std::string::npos);
}

}  // namespace
