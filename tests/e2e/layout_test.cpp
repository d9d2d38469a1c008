// What the player reads on the screens stays in sight: controls and other elements keep off
// the bars, and the enemies' health bars lie under the interface.
#include "tests/support/screen_survey.h"
#include "tests/support/scripted_session.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using testing_support::CoveringElements;
using testing_support::DrawnElements;

class Layout : public testing_support::ScriptedSession {};

// The starting panel takes the skip only after some four seconds, hence the wait; the three frames
// let the level's screen settle before anything is read from it.
const std::string kPlaying = "wait 4.1\nclick /Canvas/StartingPanel/SkipBtn\nframes 3\n";

TEST_F(Layout, NothingIsDrawnOverTheBarsAPlayerReads) {
  // Each row is a run of its own: the start options, the script that brings the screen up, and the
  // elements that must have nothing drawn over them there.
  const struct {
    std::vector<std::string> args;
    std::string setup;
    std::vector<std::string> elements;
  } screens[] = {
      {{"--scene", "GamePlay", "--level", "3"}, kPlaying,  // a level against the clock
       {"/Canvas/VehicleHud/HealthBar", "/Canvas/Timer", "/Canvas/TotalCoins", "/Canvas/CurrentLevelTxt"}},
      {{"--scene", "GamePlay", "--level", "1"}, kPlaying + "click /Canvas/VehicleHud/CarButton\nwait 3\n",
       {"/Canvas/VehicleHud/HealthBar"}},
      {{"--scene", "PlayerSelection"}, "frames 2\n", {"/Canvas/Attributes", "/Canvas/Coins"}},
      {{"--scene", "PlayerSelection"}, "frames 2\nclick /Canvas/NextBtn\n", {"/Canvas/Attributes", "/Canvas/Price"}},
      {{"--scene", "GamePlay", "--level", "1"}, kPlaying + "send /Demo TaskComplete\nframes 2\nsend /Demo TaskComplete\nwait 4\n",
       {"/Canvas/LevelComplete/MenuBtn", "/Canvas/LevelComplete/NextBtn", "/Canvas/LevelRewardPnl"}},
  };
  for (const auto& screen : screens) {
    SCOPED_TRACE(screen.setup);
    const auto run = RunScript(screen.setup, screen.args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // One list of drawn elements serves the whole row, since the row's elements are read from the
    // same dump.
    const auto drawn = DrawnElements(Dump());
    for (const std::string& element : screen.elements) {
      // A hidden element has nothing over it and would pass the next check for the wrong reason,
      // so being shown is required first.
      ASSERT_TRUE(Shown(Dump(), element)) << element;
      // ADD_FAILURE does not end the test, so one run names each cover of each element.
      for (const std::string& cover : CoveringElements(drawn, element)) ADD_FAILURE() << element << " lies under " << cover;
    }
  }
}

TEST_F(Layout, EnemyHealthBarsBelongToTheLevelInPlayAndLieUnderTheInterface) {
  for (const char* level : {"6", "10"}) {
    SCOPED_TRACE(level);
    // The second pass loses the level first: the bars must still match the enemies and stay under
    // the interface that follows a defeat.
    for (const std::string& more : {std::string(), std::string("send /Demo GameLoose\nwait 3\n")}) {
      const auto run = RunScript(kPlaying + more, {"--scene", "GamePlay", "--level", level});
      ASSERT_EQ(run.exitCode, 0) << run.err;
      const Json dump = Dump();
      int enemies = 0, bars = 0;
      for (const Json& o : dump["objects"]) {
        enemies += o["tag"] == "Enemy";
        const std::string path = o["path"];
        // Two slashes mean a direct child, as in "/EnemyBars/A"; a part of a bar, as in
        // "/EnemyBars/A/B", has three and is not counted again.
        bars += path.rfind("/EnemyBars/", 0) == 0 && std::count(path.begin(), path.end(), '/') == 2;
      }
      // Without this, a level with no enemies and no bars would pass the next check as 0 == 0.
      EXPECT_GT(enemies, 0);
      EXPECT_EQ(bars, enemies) << "one bar for each enemy of the level in play";
      // A larger draw number lies on top. The starting values are extremes that the first bar and
      // the first interface element replace; comparing the highest bar with the lowest element
      // then covers every pair of them.
      int lowestInterface = 1 << 30, highestBar = -1;
      for (const auto& e : DrawnElements(dump)) {
        if (e.path.rfind("/EnemyBars/", 0) == 0) highestBar = std::max(highestBar, e.draw);
        if (e.path.rfind("/Canvas/", 0) == 0) lowestInterface = std::min(lowestInterface, e.draw);
      }
      EXPECT_LT(highestBar, lowestInterface) << "a health bar is drawn over the interface";
    }
  }
}

}  // namespace
