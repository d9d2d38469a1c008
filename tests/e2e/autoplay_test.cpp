// `robot-game --autoplay`: the built game played by its pilot, read through the transcript, the
// save file and the dump, and a pilot run recorded and replayed like any session.
#include "tests/support/scripted_session.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>

using Json = nlohmann::json;
using testing_support::GameRun;
using testing_support::RunGame;

namespace {

class Autoplay : public testing_support::ScriptedSession {
 protected:
  GameRun Pilot(int level, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"--headless", "--autoplay", "--level", std::to_string(level), "--player", "1",
                                  "--data-dir", File("data"), "--seconds", "300"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunGame(args);
  }
  // The countdown the pilot's tally says was left, or -1.
  static int SecondsLeft(const std::string& out) {
    std::smatch m;
    return std::regex_search(out, m, std::regex("autoplay tally: level \\d+, \\w+, [\\d.]+ s played, \\d+ s on the clock after the briefing, (\\d+) s left"))
               ? std::stoi(m[1])
               : -1;
  }
};

// Level 1 has one beacon, level 2 two; level 5 is guarded by a target and runs a 71-second
// countdown over three beacons.
TEST_F(Autoplay, WinsTheFirstLevelsAndAGuardedOneWithinTheirTime) {
  struct Case {
    int level;
    bool timed;
  };
  for (const Case c : {Case{1, false}, Case{2, false}, Case{5, true}}) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    const GameRun run = Pilot(c.level);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Level " + std::to_string(c.level) + " won"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(" lost"), std::string::npos);
    EXPECT_EQ(run.out.find("script: send"), std::string::npos) << "the pilot plays by input only";
    if (c.timed) {
      EXPECT_GT(SecondsLeft(run.out), 0) << run.out;
    }
    // The win is the game's own: it reached the save file, with its coins.
    const Json save = Save();
    EXPECT_EQ(save["Coins"], 1000 * (c.level == 1 ? 1 : c.level == 2 ? 2 : 3));
  }
}

TEST_F(Autoplay, ARecordedPilotRunReplaysToTheSameOutcomeAndEndState) {
  const GameRun recorded = Pilot(4, {"--record", File("pilot.json"), "--dump", File("dump.json")});
  ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
  ASSERT_NE(recorded.out.find("Level 4 won"), std::string::npos) << recorded.out;
  const Json original = Dump();
  // The replay has no pilot: only the recorded input plays the level again.
  const GameRun replay = RunGame({"--headless", "--replay", File("pilot.json"), "--dump", File("dump.json")});
  ASSERT_EQ(replay.exitCode, 0) << replay.err;
  EXPECT_NE(replay.out.find("Level 4 won"), std::string::npos) << replay.out;
  EXPECT_EQ(replay.out.find("autoplay"), std::string::npos);
  const Json replayed = Dump();
  EXPECT_EQ(original["objects"], replayed["objects"]);
  EXPECT_EQ(original["game"], replayed["game"]);
  EXPECT_EQ(original["frame"], replayed["frame"]);
}

TEST_F(Autoplay, TheSameSeedPlaysTheSameRun) {
  const GameRun first = Pilot(7, {"--seed", "4"});
  const GameRun second = Pilot(7, {"--seed", "4", "--data-dir", File("other")});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  auto input = [](const std::string& out) {
    std::string lines;
    const std::regex line("script: [^\\n]*");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
      lines += it->str() + "\n";
    return lines;
  };
  EXPECT_FALSE(input(first.out).empty());
  EXPECT_EQ(input(first.out), input(second.out));
}

TEST_F(Autoplay, RefusesAScriptAReplayOrAMenuSceneBesideIt) {
  const std::vector<std::vector<std::string>> others = {
      {"--script", File("nothing.txt")}, {"--replay", File("nothing.json")}, {"--scene", "MainMenu"}};
  for (const std::vector<std::string>& other : others) {
    std::vector<std::string> args{"--headless", "--autoplay"};
    args.insert(args.end(), other.begin(), other.end());
    const GameRun run = RunGame(args);
    EXPECT_EQ(run.exitCode, 2) << other[0];
    EXPECT_NE(run.err.find("--autoplay"), std::string::npos) << run.err;
  }
}

}  // namespace
