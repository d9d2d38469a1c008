// The runner's script commands, each played through the built game as a player's input would be.
#include "tests/support/scripted_session.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using Json = nlohmann::json;

namespace {

class Scripts : public testing_support::ScriptedSession {
 protected:
  testing_support::GameRun PlayLevel(int level, const std::string& script) {
    return RunScript(script, {"--scene", "GamePlay", "--level", std::to_string(level)});
  }
  // World position or rotation of the object at `path` in the dump written to `file`.
  Json Pose(const std::string& file, const std::string& path, const char* what) const {
    const Json dump = Read(file);
    const Json* o = Object(dump, path);
    return o ? (*o)[what] : Json();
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

// A report that comes after the level is decided changes neither the outcome nor the transcript.
TEST_F(Scripts, AReportAfterTheOutcomeChangesNothing) {
  const auto run = PlayLevel(2,
                             "wait 4.1\n"
                             "click /Canvas/StartingPanel/SkipBtn\n"
                             "send /Demo TaskComplete\n"
                             "send /Demo TaskComplete\n"
                             "wait 0.5   # inside the win's delay\n"
                             "send /Demo GameLoose 0\n"
                             "wait 4\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("Level 2 won"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Level 2 lost"), std::string::npos) << run.out;
  const Json dump = Dump();
  EXPECT_TRUE(dump["game"]["GameStatus"].is_null());
  EXPECT_TRUE(Shown(dump, "/Canvas/LevelComplete"));
  EXPECT_FALSE(Shown(dump, "/Canvas/LevelFailed"));
}

// Play from the menu shows a video, and the map that opens behind it asks for an ad of its own
// at once: that one is refused, so the player never gets a second ad straight after the first.
TEST_F(Scripts, AnAdAskedForWhileAnotherIsOnScreenIsNotShownAfterIt) {
  const std::string toTheMapAndBack = "click /Canvas/PlayBtn\nwait 6\nkey Escape down\nframes 1\nkey Escape up\nwait 3\n";
  const auto run = RunScript("frames 2\nclick /Canvas/GDPR/AcceptBtn\nwait 3\n" + toTheMapAndBack + toTheMapAndBack +
                                 "click /Canvas/PlayBtn\nwait 6\n",
                             {"--scene", "MainMenu", "--platform", "android", "--ads", "*:load=0.5,show=2"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const size_t lastPlay = run.out.rfind("script: click /Canvas/PlayBtn");
  ASSERT_NE(lastPlay, std::string::npos) << run.out;
  const std::string after = run.out.substr(lastPlay);
  EXPECT_NE(after.find("admob.interstitial is not shown: another ad is on screen"), std::string::npos) << after;
  EXPECT_EQ(after.find("HandleInterstitialOpened"), std::string::npos) << "the refused ad came up later:\n" << after;
  const Json dump = Dump();
  EXPECT_EQ(dump["scene"], "LevelSelection");
  EXPECT_FALSE(Shown(dump, "/AdOverlay/Panel"));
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

// The map's camera looks down on the map: a drag to the left moves it right, the wheel and a
// spreading pinch bring it closer, a closing pinch takes it away again.
TEST_F(Scripts, TheLevelMapPansAndZoomsByDragWheelAndPinch) {
  const std::string camera = "/Main Camera";
  std::string script = "frames 2\n";
  const char* gestures[] = {"drag 640 360 440 360 0.5", "wheel 2 640 360", "pinch 640 360 100 400 0.5",
                            "pinch 640 360 400 100 0.25"};
  for (int i = 0; i < 4; ++i)
    script += "dump " + File("before" + std::to_string(i) + ".json") + "\n" + gestures[i] + "\nframes 2\n";
  const auto run = RunScript(script, {"--scene", "LevelSelection"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<Json> at;
  for (int i = 0; i < 4; ++i) at.push_back(Pose("before" + std::to_string(i) + ".json", camera, "position"));
  at.push_back(Pose("dump.json", camera, "position"));
  ASSERT_TRUE(at[0].is_array());
  EXPECT_GT(at[1][0].get<float>(), at[0][0].get<float>() + 1.0f) << "the drag did not pan the map";
  EXPECT_FLOAT_EQ(at[1][2].get<float>(), at[0][2].get<float>());
  EXPECT_LT(at[2][1].get<float>(), at[1][1].get<float>()) << "the wheel did not zoom in";
  EXPECT_LT(at[3][1].get<float>(), at[2][1].get<float>()) << "spreading the fingers did not zoom in";
  EXPECT_GT(at[4][1].get<float>(), at[3][1].get<float>()) << "closing the fingers did not zoom out";
}

// Aiming, a drag over the right half of the screen and the look axes turn the robot and its view.
TEST_F(Scripts, TheLookAreaAndTheLookAxesTurnTheAimingRobot) {
  const auto run = PlayLevel(1,
                             "wait 4.1\n"
                             "click /Canvas/StartingPanel/SkipBtn\n"
                             "click /Canvas/RobotControls/FireModeBtn\n"
                             "wait 1.2   # the look is deaf for a second after aiming starts\n"
                             "dump " + File("aiming.json") + "\n"
                             "drag 900 400 1100 400 0.5\n"
                             "frames 5\n"
                             "dump " + File("dragged.json") + "\n"
                             "axis Mouse X 1\n"
                             "frames 10\n"
                             "axis Mouse X 0\n"
                             "frames 2\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string body = "/PlayerBody1";
  const float start = Pose("aiming.json", body, "rotation")[1].get<float>();
  const float dragged = Pose("dragged.json", body, "rotation")[1].get<float>();
  const float turned = Pose("dump.json", body, "rotation")[1].get<float>();
  EXPECT_GT(dragged, start + 10.0f) << "a drag to the right turns right";
  EXPECT_GT(turned, dragged + 10.0f) << "the look axis did not turn the robot";
  EXPECT_NEAR(Pose("dump.json", body + "/AimMount/PlayerCamera", "rotation")[1].get<float>(), turned, 5.0f)
      << "the view turns with the robot";
}

TEST_F(Scripts, ABadPointerOrAxisLineIsRefusedWithItsNumber) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"frames 1\naxis Mouse Z 1\n", "script:2: unknown axis 'Mouse Z' (Horizontal, Vertical, Mouse X or Mouse Y)"},
      {"axis Fire 1\n", "script:1: unknown axis 'Fire'"},
      {"axis Mouse X 2\n", "script:1: bad axis value '2' (from -1 to 1)"},
      {"drag 0 0 1281 0 1\n", "script:1: bad x '1281' (from 0 to 1280)"},
      {"drag 0 -1 10 10 1\n", "script:1: bad y '-1' (from 0 to 720)"},
      {"drag 0 0 10 10\n", "script:1: expected: drag X1 Y1 X2 Y2 SECONDS"},
      {"drag 0 0 10 10 nan\n", "script:1: bad number of seconds 'nan'"},
      {"wheel 1 200\n", "script:1: expected: wheel STEPS [X Y]"},
      {"wheel 1e9\n", "script:1: bad number of wheel steps"},
      {"pinch 640 360 0 100 1\n", "script:1: bad spread '0'"},
  };
  for (const Case& c : cases) {
    const auto run = PlayLevel(1, c.script);
    EXPECT_EQ(run.exitCode, 2) << c.script;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.script << " gave: " << run.err;
  }
}

}  // namespace
