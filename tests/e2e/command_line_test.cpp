/*
 * Runs the game with different arguments and judges it by what a caller sees: its exit code and
 * its two output streams. Good runs end with 0, bad usage with 2 and a message on the error
 * stream.
 */
#include "tests/support/run_game.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

using testing_support::RunGame;

namespace {

TEST(CommandLine, AHeadlessRunIsDeterministic) {
  const std::string dir = testing_support::MakeTempDir();
  // The three runs share one data folder and one seed, so after the first has written the save,
  // the other two have equal inputs and must print equal text.
  const std::vector<std::string> args{"--headless", "--frames", "30", "--data-dir", dir, "--seed", "7"};
  // The splash screen creates the save file on the first run; from then on the runs start alike.
  RunGame(args);
  const auto first = RunGame(args);
  const auto second = RunGame(args);
  EXPECT_EQ(first.exitCode, 0) << first.err;
  EXPECT_FALSE(first.out.empty());
  EXPECT_EQ(first.out, second.out);
  EXPECT_NE(first.out.find("Run ended after 30 frames"), std::string::npos) << first.out;
  testing_support::RemoveTree(dir);
}

TEST(CommandLine, BadUsageExitsWithStatusTwoAndTheUsage) {
  // Besides unknown options and bad values, some cases are wrong only in combination: a window
  // with a headless run, or a screenshot from one.
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"}, {"--frames"}, {"--frames", "ten"}, {"--fps", "0"}, {"--seconds", "-1"}, {"--headless=yes"},
      {"--scene", "Nowhere", "--headless", "--frames", "1"},
      {"--window", "--headless"}, {"--screenshot"}, {"--headless", "--frames", "1", "--screenshot", "shot.png"},
  };
  for (const auto& args : cases) {
    const auto run = RunGame(args);
    EXPECT_EQ(run.exitCode, 2) << args[0];
    EXPECT_FALSE(run.err.empty()) << args[0];
  }
  EXPECT_NE(RunGame({"--bogus"}).err.find("usage: robot-game"), std::string::npos);
}

TEST(CommandLine, HelpAndVersion) {
  const auto help = RunGame({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--data-dir DIR"), std::string::npos);
  EXPECT_NE(help.out.find("--window"), std::string::npos) << "scripts/play looks for it";
  EXPECT_NE(help.out.find("--screenshot FILE"), std::string::npos);
  const auto version = RunGame({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  // A search from the back limited to position 0 can match only at the start, so this tests the
  // prefix and leaves the version itself open.
  EXPECT_EQ(version.out.rfind("robot-game ", 0), 0u);
}

}  // namespace
