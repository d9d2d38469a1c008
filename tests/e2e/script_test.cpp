// The runner's script commands, each played through the built game as a player's input would be.
#include "tests/support/scripted_session.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using Json = nlohmann::json;

namespace {

class Scripts : public testing_support::ScriptedSession {
 protected:
  testing_support::GameRun PlayLevel(int level, const std::string& script) {
    return RunScript(script, {"--scene", "GamePlay", "--level", std::to_string(level)});
  }
  static std::string Text(const Json& dump, const std::string& path) {
    const Json* o = Object(dump, path);
    return o ? (*o)["ui"].value("text", "") : "";
  }
};

// A by-name message that leaves the level replaces the scene once every receiver has run,
// whichever moment of the session it is sent at.
TEST_F(Scripts, AMessageThatLoadsASceneCompletesTheLoad) {
  struct Case {
    const char* message;
    const char* scene;
    const char* levelText;  // the level shown in the new scene; "" outside a level
  };
  const Case cases[] = {
      {"NextLevel", "GamePlay", "2/20"},
      {"RetryLevel", "GamePlay", "1/20"},
      {"MainMenu", "LevelSelection", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    for (const char* when : {"frames 2\n", "wait 4.1\nsend /Demo TaskComplete\nwait 4\n"}) {
      const auto run = PlayLevel(1, std::string(when) + "send /GameController " + c.message + "\nframes 2\n");
      ASSERT_EQ(run.exitCode, 0) << run.err;
      const Json dump = Dump();
      EXPECT_EQ(dump["scene"], c.scene);
      if (*c.levelText) {
        EXPECT_EQ(Text(dump, "/Canvas/CurrentLevelTxt"), c.levelText);
      }
    }
  }
}

// The View button carries a plain button and the aim toggle: a press reaches both, and the
// camera switches to the free orbit and back.
TEST_F(Scripts, TheViewButtonSwitchesTheCameraWhenPressed) {
  const auto run = PlayLevel(1,
                             "wait 4.1\n"
                             "click /Canvas/StartingPanel/SkipBtn\n"
                             "click /Canvas/RobotControls/AimBtn\n"
                             "dump " + File("aim.json") + "\n"
                             "click /Canvas/RobotControls/AimBtn\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Read("aim.json")["game"]["FollowCameraStart"], true) << "the press did not reach the aim toggle";
  EXPECT_EQ(Dump()["game"]["FollowCameraStart"], false);
}

}  // namespace
