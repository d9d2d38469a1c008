// The vehicle forms and the climber in the built game: the buttons, the change and its hand-over
// as a player meets them, read through the dump.
#include "platform/io/files.h"
#include "tests/support/run_game.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using Json = nlohmann::json;
using testing_support::RunGame;

namespace {

// Each test gets its own directory for the script, the dumps and the game's data. A test plays a
// whole script first and only then reads the dumps it left, so a moment can be checked only if the
// script dumps it.
class Forms : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testing_support::MakeTempDir("rg-forms"); }
  // GoogleTest calls this even when a fatal assertion ended the test early, so the directory goes
  // either way; copy dumps out before here to look at them.
  void TearDown() override { testing_support::RemoveTree(dir_); }

  std::string File(const std::string& name) const { return dir_ + "/" + name; }
  // Every script starts with the starting panel already skipped. A second call in one test
  // overwrites script.txt but uses the same data directory, so what the first run kept there is
  // still present.
  testing_support::GameRun Play(int player, const std::string& script) {
    const std::string path = File("script.txt");
    rg::WriteFileAtomic(path, "wait 4.1\nclick /Canvas/StartingPanel/SkipBtn\n" + script);
    return RunGame({"--headless", "--scene", "GamePlay", "--level", "1", "--player", std::to_string(player), "--data-dir",
                    File("data"), "--script", path});
  }
  // A file that can't be read becomes JSON null rather than a parse error, so tests assert the
  // exit code before they read a dump.
  Json Dump(const std::string& name) const { return Json::parse(rg::ReadTextFile(File(name)).value_or("null")); }
  static const Json& Object(const Json& dump, const std::string& path) {
    for (const Json& o : dump["objects"])
      if (o["path"] == path) return o;
    static const Json none = {{"activeInHierarchy", false}, {"missing", true}};
    return none;
  }
  static bool Shown(const Json& dump, const std::string& path) {
    return Object(dump, path)["activeInHierarchy"].get<bool>();
  }

  std::string dir_;
};

TEST_F(Forms, TheRobotDrivesAwayAsACarFiresAndComesBackAsARobot) {
  const std::string hud = "/Canvas/VehicleHud/";
  // The first dump directly follows the click, to catch the change under way; the 2.1 second wait
  // then lets it finish. The 40 damage is dealt before the change so that the car's health bar can
  // show it: 1 - 0.4 = 0.6.
  const auto run = Play(2, "send /PlayerBody2 DamageGot 40\n"
                           "click " + hud + "CarButton\n"
                           "dump " + File("changing.json") + "\n"
                           "wait 2.1\n"
                           "dump " + File("car.json") + "\n"
                           "axis Vertical 1\nwait 1.5\naxis Vertical 0\n"
                           "click " + hud + "CarControls/FireBtn\n"
                           "frames 1\n"
                           "dump " + File("fired.json") + "\n"
                           "click " + hud + "RebotButton\n"
                           "wait 2.1\n"
                           "dump " + File("robot.json") + "\n"
                           "click /Canvas/RobotControls/FireModeBtn\n"
                           "dump " + File("aiming.json") + "\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;

  const Json changing = Dump("changing.json");
  EXPECT_TRUE(Shown(changing, "/Transformation2"));
  EXPECT_FALSE(Shown(changing, "/PlayerBody2") || Shown(changing, "/PlayerCar2"));
  EXPECT_FALSE(Shown(changing, hud + "CarButton") || Shown(changing, hud + "RebotButton"));
  EXPECT_EQ(changing["game"]["Jet"], true);

  const Json car = Dump("car.json");
  EXPECT_TRUE(Shown(car, "/PlayerCar2"));
  EXPECT_TRUE(Shown(car, "/CarCamera"));
  EXPECT_TRUE(Shown(car, hud + "RebotButton"));
  EXPECT_EQ(Object(car, hud + "CarControls")["ui"]["alpha"], 1.0);
  EXPECT_EQ(Object(car, "/Canvas/RobotControls")["ui"]["alpha"], 0.0) << "the robot's stomps and aim are gone";
  EXPECT_NEAR(Object(car, hud + "HealthBar/PlayerSlider")["ui"]["fillAmount"].get<double>(), 0.6, 1e-4)
      << "the robot's damage stays with the car";

  const Json fired = Dump("fired.json");
  EXPECT_GT(Object(fired, "/PlayerCar2")["position"][2].get<double>(), 1.0) << "it drove forward";
  int shells = 0;
  // The bool adds 0 or 1, so this counts the active shells; inactive objects of the same name are
  // left out.
  for (const Json& o : fired["objects"]) shells += o["name"] == "CarShell" && o["activeSelf"].get<bool>();
  EXPECT_EQ(shells, 1);

  const Json robot = Dump("robot.json");
  EXPECT_TRUE(Shown(robot, "/PlayerBody2"));
  EXPECT_FALSE(Shown(robot, "/PlayerCar2") || Shown(robot, "/CarCamera"));
  EXPECT_TRUE(Shown(robot, hud + "CarButton"));
  EXPECT_EQ(robot["game"]["Jet"], false);
  EXPECT_EQ(Object(robot, "/Canvas/RobotControls")["ui"]["alpha"], 1.0);
  EXPECT_FALSE(Shown(Dump("aiming.json"), hud + "CarButton")) << "an aiming robot does not change";
  // The car's position comes from fired.json, dumped before the change back, so half a unit is
  // allowed for movement in between.
  EXPECT_NEAR(Object(robot, "/PlayerBody2")["position"][2].get<double>(),
              Object(fired, "/PlayerCar2")["position"][2].get<double>(), 0.5)
      << "the robot stands where the car stopped";
}

TEST_F(Forms, OnlyTheClimberHasTheWebAndNoVehicle) {
  const std::string hud = "/Canvas/VehicleHud/";
  // Player 5 is the climber and player 1 stands for the robots with a vehicle: 1 must show
  // CarButton without WebBtn, 5 the reverse.
  for (int player : {1, 5}) {
    SCOPED_TRACE(player);
    const auto run = Play(player, "dump " + File("hud.json") + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Json hudDump = Dump("hud.json");
    EXPECT_EQ(Shown(hudDump, hud + "WebBtn"), player == 5);
    EXPECT_EQ(Shown(hudDump, hud + "CarButton"), player != 5);
  }
}

TEST_F(Forms, TheClimberZipsToTheBuildingItFacesAndClingsThere) {
  // Level 1 has a building 12 units to the right of the start, its face at x = 9, an obstacle
  // before it: the stick turns the climber to the right, the view follows it round, and the web
  // goes out over the obstacle to the wall.
  const auto run = Play(5, "axis Horizontal 1\nwait 0.35\naxis Horizontal 0\nwait 1.5\n"
                           "click /Canvas/VehicleHud/WebBtn\nwait 3\n"
                           "dump " + File("stuck.json") + "\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Json stuck = Dump("stuck.json");
  const Json& body = Object(stuck, "/PlayerBody5");
  // With the face at x = 9, this asks for the body to be less than one unit short of it or beyond.
  EXPECT_GT(body["position"][0].get<double>(), 8.0) << "at the building's face";
  EXPECT_GT(body["position"][1].get<double>(), 1.0) << "off the ground, on the wall";
  const Json& camera = Object(stuck, "/PlayerCamera");
  EXPECT_LT(camera["position"][0].get<double>(), 8.5) << "the view stays outside the wall, looking at it";
  // Index 1 is the turn about the vertical axis; 90 degrees looks along +x, towards the building.
  EXPECT_NEAR(camera["rotation"][1].get<double>(), 90.0, 10.0);
}

}  // namespace
