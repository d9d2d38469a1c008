// The built game given what a careless or hostile user gives it: damaged recordings, scripts
// from other systems, unusable or shared data folders, text that is not UTF-8. Every case ends
// with a clear line and a playable game or a refusal, never an abort.
#include "platform/io/files.h"
#include "tests/support/scripted_session.h"

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using Json = nlohmann::json;
using testing_support::RunGame;

namespace {

// Hands the game bad input in several ways: a good recording is taken once and then damaged
// through its JSON before a replay, save and content files are written before launch, and a data
// folder is locked by the test itself as another game would. Refused input has to give exit code 2
// and a message naming the fault; a damaged save or an unusable folder still has to end in a
// normal exit. Runs of RunScript share one data folder, so a save left there reaches the next run,
// while replays use another.
class HostileInput : public testing_support::ScriptedSession {
 protected:
  // A short recorded session on level 1: the recording every damaged case starts from.
  Json Recording() {
    // The session is 5 frames long with one input, after frame 3. The damaged cases build on that:
    // an event added at frame 4 is in order and becomes event 2, while one at frame 1 comes too
    // early.
    const auto run = RunScript("frames 3\naxis Horizontal 0.5\nframes 2\n",
                               {"--scene", "GamePlay", "--level", "1", "--record", File("good.json")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return Read("good.json");
  }
  testing_support::GameRun Replay(const Json& recording) {
    rg::WriteFileAtomic(File("replay.json"), recording.dump(2));
    return RunGame({"--headless", "--replay", File("replay.json"), "--data-dir", File("replay-data")});
  }
};

TEST_F(HostileInput, ARecordingIsReadThroughTheCommandLinesChecks) {
  const Json good = Recording();
  // The unchanged recording has to replay first, so that each refusal below is owed to its one
  // change.
  ASSERT_EQ(Replay(good).exitCode, 0);
  struct Case {
    const char* what;
    std::function<void(Json&)> change;
    const char* message;
  };
  // Each case makes one change. The extremes 2147483647 and -2147483648 still fit a 32-bit int, so
  // converting them succeeds and a range check has to turn them away. Messages such as "for --fps"
  // show the recording's fields held to the same checks as the options.
  const std::vector<Case> cases = {
      {"a format that is no text", [](Json& r) { r["format"] = 1; }, "not a recording of this game"},
      {"no format", [](Json& r) { r.erase("format"); }, "not a recording of this game"},
      {"a character past every check", [](Json& r) { r["player"] = -2147483648LL; }, "bad value '-2147483648' for --player"},
      {"a level of another kind", [](Json& r) { r["level"] = "3"; }, "level is not a whole number"},
      {"a level the map does not have", [](Json& r) { r["level"] = 1000; }, "for --level"},
      {"no frames per second", [](Json& r) { r["fps"] = 0; }, "for --fps"},
      {"a negative seed", [](Json& r) { r["seed"] = -1; }, "for --seed"},
      {"another platform", [](Json& r) { r["platform"] = "console"; }, "for --platform"},
      {"a session that never ends", [](Json& r) { r["endFrame"] = 2147483647; }, "endFrame must be from 0 to"},
      {"a dump in the input", [this](Json& r) { r["events"].push_back({{"frame", 4}, {"command", "dump " + File("x.json")}}); },
       "is not input"},
      {"a scene load in the input", [](Json& r) { r["events"].push_back({{"frame", 4}, {"command", "scene MainMenu"}}); },
       "'scene MainMenu' is not input"},
      {"a wait in the input", [](Json& r) { r["events"].push_back({{"frame", 4}, {"command", "wait 1e300"}}); },
       "event 2"},
      {"events out of order", [](Json& r) { r["events"].push_back({{"frame", 1}, {"command", "press Jump"}}); },
       "frame must be from 3"},
      {"a command of another kind", [](Json& r) { r["events"][0]["command"] = 7; }, "command is not text"},
      {"a save of another kind", [](Json& r) { r["save"] = Json::array(); }, "save is not text"},
  };
  for (const Case& c : cases) {
    Json recording = good;
    c.change(recording);
    const auto run = Replay(recording);
    EXPECT_EQ(run.exitCode, 2) << c.what << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << " gave: " << run.err;
  }
  EXPECT_FALSE(rg::FileExists(File("x.json"))) << "a recording writes no file";
}

TEST_F(HostileInput, TextThatIsNotUtf8IsRecordedAndDumpedWithReplacementCharacters) {
  ASSERT_TRUE(rg::MakeDirectories(File("data")));
  // The bytes FF and FE occur nowhere in valid UTF-8. The folder is made first, since the save has
  // to be in place before the game starts.
  ASSERT_TRUE(rg::WriteFileAtomic(File("data/SavedGame.json"), "{\"Coins\": \"\xff\xfe\"}"));
  const auto run = RunScript("press Jump\xe9\nframes 2\n", {"--scene", "MainMenu", "--record", File("session.json")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Json recording = Read("session.json");
  // EF BF BD is the UTF-8 form of the replacement character U+FFFD. The lone E9 starts a
  // three-byte sequence that the line end breaks off, so one bad byte becomes one replacement.
  EXPECT_EQ(recording["events"][0]["command"], "press Jump\xEF\xBF\xBD");
  // The save is stored as text within the recording, not as nested JSON, so even one that does not
  // parse can be kept.
  EXPECT_NE(recording["save"].get<std::string>().find("\xEF\xBF\xBD"), std::string::npos) << "the damaged save, kept";
  EXPECT_EQ(Dump()["scene"], "MainMenu");
}

TEST_F(HostileInput, ScriptsFromEverySystemRunAndLimitsHold) {
  struct Case {
    const char* what;
    std::string script;
    int frames;
  };
  // The frame counts are sums over the lines: 3 + 2 = 5, and 1 + 1 + 1 = 3 for the mixed script,
  // whose line feed followed by a carriage return only adds an empty line. The byte order mark is
  // a literal of its own because the f of "frames" is a hex digit and would be read into the last
  // escape.
  const std::vector<Case> runs = {
      {"carriage returns only", "frames 3\rframes 2\r", 5},
      {"carriage return and line feed", "frames 3\r\nframes 2\r\n", 5},
      {"a byte order mark", "\xEF\xBB\xBF" "frames 4\n", 4},
      {"mixed, no final line end", "frames 1\n\rframes 1\r\nframes 1", 3},
  };
  for (const Case& c : runs) {
    const auto run = RunScript(c.script, {"--scene", "MainMenu"});
    EXPECT_EQ(run.exitCode, 0) << c.what << ": " << run.err;
    EXPECT_NE(run.out.find("Run ended after " + std::to_string(c.frames) + " frames"), std::string::npos)
        << c.what << ": " << run.out;
  }
  // 1e300 is a finite double, but no integer frame count can hold it. 100000001 would fit a 32-bit
  // int, so it is refused by a set limit and not by overflow.
  const struct {
    const char* script;
    const char* message;
  } refused[] = {
      {"wait 1e300\n", "script:1: bad number of seconds '1e300'"},
      {"frames 1\nwait 10000001\n", "script:2: bad number of seconds"},
      {"frames 100000001\n", "script:1: bad number of frames"},
  };
  for (const auto& c : refused) {
    const auto run = RunScript(c.script, {"--scene", "MainMenu"});
    EXPECT_EQ(run.exitCode, 2) << c.script;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.script << " gave: " << run.err;
  }
  // File("") names the test's own folder, so the script option gets a path that exists but cannot
  // be read as a file.
  const auto folder = RunGame({"--headless", "--script", File(""), "--data-dir", File("data")});
  EXPECT_EQ(folder.exitCode, 2);
  EXPECT_NE(folder.err.find("is a folder, not a file"), std::string::npos) << folder.err;
  EXPECT_EQ(RunGame({"--headless", "--frames", "100000001"}).exitCode, 2) << "the command line has the same limit";
}

TEST_F(HostileInput, ARecordingTakesInputOnly) {
  const auto run = RunScript("frames 2\nscene MainMenu\nframes 2\n", {"--record", File("session.json")});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("script:2: a recorded session takes input only"), std::string::npos) << run.err;
  EXPECT_FALSE(rg::FileExists(File("session.json")));
}

// The character list is not covered by the save's digest: a damaged entry costs the roster,
// never the coins beside it; each damaged file is kept, and a later one never replaces it.
TEST_F(HostileInput, ADamagedCharacterListKeepsTheCoinsAndEveryDamagedSaveIsKept) {
  // Level 1's two lessons, reported done.
  auto run = RunScript("wait 4.1\nclick /Canvas/StartingPanel/SkipBtn\nsend /Demo TaskComplete\nframes 2\nsend /Demo TaskComplete\nwait 4\n",
                       {"--scene", "GamePlay", "--level", "1"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  run = RunScript("frames 2\n", {"--scene", "PlayerSelection"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  Json save = Save();
  // A new save holds 0 coins, so 1000 here makes a later reset visible.
  ASSERT_EQ(save["Coins"], 1000);
  ASSERT_GE(save["players"].size(), 2u);
  const Json roster = save["players"];
  // Index 1 is the second character, which the message below calls entry 2. `roster` was copied
  // before this edit and stays whole.
  save["players"][1]["Locked"] = "yes";
  const std::string damaged = save.dump(4);
  ASSERT_TRUE(rg::WriteFileAtomic(File("data/SavedGame.json"), damaged));

  run = RunScript("frames 2\n", {"--scene", "PlayerSelection"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("entry 2 of \"players\" is damaged"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Resetting your progress"), std::string::npos) << run.out;
  EXPECT_EQ(Save()["Coins"], 1000);
  EXPECT_EQ(Save()["players"], roster) << "the roster starts as the game sets it";
  EXPECT_EQ((*Object(Dump(), "/Canvas/Coins/TotalcashText"))["ui"]["text"], "1000");
  EXPECT_EQ(rg::ReadTextFile(File("data/SavedGame.json.bad")).value_or(""), damaged);

  // Now the JSON is cut off before its closing brace, so the whole save is unreadable and not just
  // one entry.
  ASSERT_TRUE(rg::WriteFileAtomic(File("data/SavedGame.json"), "{\"Coins\": 10"));
  run = RunScript("frames 2\n", {"--scene", "MainMenu"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(rg::ReadTextFile(File("data/SavedGame.json.bad")).value_or(""), damaged) << "the first copy stays";
  EXPECT_EQ(rg::ReadTextFile(File("data/SavedGame.json.bad.1")).value_or(""), "{\"Coins\": 10");
}

// A promotion list that a hand edit damaged is never called "ok" by the content check: what
// follows the list and a list without games are both reported.
TEST_F(HostileInput, TheContentCheckReportsWhatFollowsAPromotionListAndAnEmptyOne) {
  const std::string content = File("content");
  const std::string shipped = testing_support::GameContentFolder();
  ASSERT_FALSE(shipped.empty());
  std::filesystem::copy(shipped, content, std::filesystem::copy_options::recursive);
  // The two lists below are rewritten in place. Through a link that would change the shipped
  // files, so both folders have to be real copies.
  ASSERT_FALSE(std::filesystem::is_symlink(content + "/resources"));
  ASSERT_FALSE(std::filesystem::is_symlink(content + "/resources/CrossPromotion/Developers"));
  const std::string lists = content + "/resources/CrossPromotion/Developers/";
  const std::string alder = rg::ReadTextFile(lists + "Alder.xml").value_or("");
  // Makes sure the list is closed in the shipped file; only then does the text appended next lie
  // after it and not inside.
  ASSERT_NE(alder.find("</games>"), std::string::npos);
  ASSERT_TRUE(rg::WriteFileAtomic(lists + "Alder.xml", alder + "<game><name>Late</name></game>\n"));
  ASSERT_TRUE(rg::WriteFileAtomic(lists + "Birch.xml", "<?xml version=\"1.0\"?>\n<games>\n</games>\n"));
  const auto run = RunGame({"--check-content", "--data-dir", File("data")}, {"RG_CONTENT_DIR=" + content});
  EXPECT_EQ(run.exitCode, 0) << "the menus play on without a promotion:\n" << run.out;
  EXPECT_NE(run.out.find("CrossPromotion Alder: gap: Cross promotion: the game list CrossPromotion/Developers/Alder "
                         "has the element <game> after its list element"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("CrossPromotion Birch: gap: Cross promotion: the game list CrossPromotion/Developers/Birch "
                         "holds no game that can be promoted"),
            std::string::npos)
      << run.out;
  for (const char* developer : {"Alder", "Birch"})
    EXPECT_EQ(run.out.find(std::string("CrossPromotion ") + developer + ": ok"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("CrossPromotion Cedar: ok, 3 games"), std::string::npos) << run.out;
}

// The content check judges the content, not the player: with a game running on the player's
// folder it still passes, and it leaves that folder as it found it.
TEST_F(HostileInput, TheContentCheckNeitherNeedsNorTouchesThePlayersDataFolder) {
  const std::string players = File("xdg/robot-game");
  ASSERT_TRUE(rg::MakeDirectories(players));
  // flock ties the lock to the open file, which a child process would share by inheriting the
  // descriptor. O_CLOEXEC keeps it out of the started game, so the close below ends the lock.
  const int running = ::open((players + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(running, 0);
  ASSERT_EQ(::flock(running, LOCK_EX | LOCK_NB), 0);  // the player's game, still running
  const auto run = RunGame({"--check-content"}, {"XDG_DATA_HOME=" + File("xdg")});
  ::close(running);
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_EQ(run.out.find("Another game is using the data folder"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("content check: 0 blocking"), std::string::npos) << run.out;
  EXPECT_FALSE(rg::FileExists(players + "/SavedGame.json")) << "the player's folder gets no save";
}

TEST_F(HostileInput, AnUnusableDefaultDataFolderIsSaidOnceAndTheGamePlays) {
  const std::string a = File("a"), b = File("b");
  // a points to b and b to a, so resolving either never ends in a folder and the system gives up
  // with an error. Unlike a folder without write permission, this stops root as well.
  ASSERT_EQ(::symlink(a.c_str(), b.c_str()), 0);
  ASSERT_EQ(::symlink(b.c_str(), a.c_str()), 0);
  const auto run = RunGame({"--headless", "--frames", "5"}, {"XDG_DATA_HOME=" + a});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("The data folder is not usable"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Run ended after 5 frames"), std::string::npos) << run.out;
}

TEST_F(HostileInput, ASecondGameOnTheSameFolderSaysSoAndSavesNothing) {
  ASSERT_TRUE(rg::MakeDirectories(File("data")));
  const int first = ::open(File("data/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(first, 0);
  ASSERT_EQ(::flock(first, LOCK_EX | LOCK_NB), 0);  // the first game, still running
  const auto second = RunScript("frames 5\n", {"--scene", "GamePlay", "--level", "1"});
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_NE(second.out.find("Another game is using the data folder"), std::string::npos) << second.out;
  EXPECT_FALSE(rg::FileExists(File("data/SavedGame.json")));
  ::close(first);
  // The same script with the lock gone: it now writes a save, which shows that the missing save
  // above came from the lock and not from the script.
  const auto later = RunScript("frames 5\n", {"--scene", "GamePlay", "--level", "1"});
  EXPECT_EQ(later.out.find("Another game"), std::string::npos) << later.out;
  EXPECT_TRUE(rg::FileExists(File("data/SavedGame.json")));
}

}  // namespace
