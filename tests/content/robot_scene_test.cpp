// The robots of the real gameplay scene: its camera rig, the robot controls and the aim camera,
// pressed as a player presses them.
#include "content/scenes/gameplay_scene.h"
#include "game/characters/aim_camera.h"
#include "game/characters/follow_camera.h"
#include "game/characters/player_controller.h"
#include "game/gameplay/game_manager.h"
#include "game/persistence/save_data.h"
#include "platform/input/virtual_input.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "tests/support/gameplay_world.h"

#include <gtest/gtest.h>

using namespace rg;

namespace {

// A gameplay world fixed to level 1, with the robot as the only choice and the parts of the scene
// addressed by path. Click invokes the button's onClick directly, so no pointer position or layout
// takes part in a press. Shown and Click dereference what At returns, so a path given to them must
// exist in the scene.
struct RobotScene : testing_support::GameplayWorld {
  explicit RobotScene(int player, bool aimCameraChosen = false) : GameplayWorld(1, player, aimCameraChosen) {}
  GameObject* At(const std::string& path) { return engine().FindByPath(path); }
  bool Shown(const std::string& path) { return At(path)->activeInHierarchy(); }
  void Click(const std::string& path) { At(path)->GetComponent<Button>()->onClick.Invoke(); }
};

TEST(RobotScene, TheCameraRigHasItsPartsAndStartsFollowing) {
  RobotScene world(1);
  GameObject* rig = world.At("/PlayerCamera");
  ASSERT_TRUE(rig);
  EXPECT_TRUE(rig->GetComponent<FollowCameraPell>()->enabled());
  EXPECT_FALSE(rig->GetComponent<SmoothMouseLook>()->enabled());
  EXPECT_FALSE(rig->GetComponent<FreeOrbitCamera>()->enabled());
  EXPECT_TRUE(rig->GetComponent<ShakeObject>());
  // A null parent means the rig stands at the scene's root while it follows; aiming hangs it under
  // the robot, as the next test checks.
  EXPECT_EQ(rig->transform().parent(), nullptr);
  Camera* main = Camera::Main(world.engine());
  ASSERT_TRUE(main);
  EXPECT_EQ(main->gameObject().Path(), "/PlayerCamera/CameraHolder/Main Camera");
  EXPECT_TRUE(main->gameObject().CompareTag("MainCamera"));
  EXPECT_EQ(world.log().CountLevel(LogLevel::Error), 0) << world.log().Joined();
}

TEST(RobotScene, TheControlsDriveTheChosenRobotOnly) {
  // Neither pass chooses robot 2, so its body serves as the control that must stay out of aim
  // mode. Each pass builds its own world.
  for (int player : {1, 3}) {
    RobotScene world(player);
    const std::string chosen = "/PlayerBody" + std::to_string(player);
    PlayerController* robot = world.At(chosen)->GetComponent<PlayerController>();
    PlayerController* other = world.At("/PlayerBody2")->GetComponent<PlayerController>();
    GameObject* rig = world.At("/PlayerCamera");
    ASSERT_TRUE(robot && other && rig);
    EXPECT_TRUE(world.Shown("/Canvas/RobotControls/StompBtn"));
    EXPECT_FALSE(world.Shown("/Canvas/RobotControls/FireBtn"));

    // The same button toggles the mode: this click enters aiming and the second one leaves it. The
    // frames run after each let the switch take effect before the flags are read.
    world.Click("/Canvas/RobotControls/FireModeBtn");
    world.Frames(3);
    EXPECT_TRUE(robot->shootingMode) << player;
    EXPECT_FALSE(other->shootingMode);
    // The addresses are compared, so the rig has to hang on this very robot's mount; a mount of
    // the same name on another body would fail.
    EXPECT_EQ(rig->transform().parent(), &world.At(chosen + "/AimMount")->transform());
    EXPECT_TRUE(world.Shown("/Canvas/RobotControls/FireBtn"));
    EXPECT_TRUE(world.Shown("/Canvas/RobotControls/TouchPanel"));
    EXPECT_TRUE(world.Shown("/Canvas/RobotControls/CrossHair"));
    EXPECT_FALSE(world.Shown("/Canvas/RobotControls/StompBtn"));
    EXPECT_FALSE(world.Shown("/Canvas/RobotControls/JumpBtn"));

    world.Click("/Canvas/RobotControls/FireModeBtn");
    world.Frames(3);
    EXPECT_FALSE(robot->shootingMode);
    EXPECT_EQ(rig->transform().parent(), nullptr);
    EXPECT_TRUE(world.Shown("/Canvas/RobotControls/StompBtn"));

    // A stomp runs through the robot's own animation: it lands, shakes and ends by itself.
    world.Click("/Canvas/RobotControls/StompBtn");
    // The stomp is sampled twice: still running 1 s after the click, and over by 3.5 s (1.0 + 2.5)
    // with no further input. An animation shorter or longer than that window breaks the test.
    world.Seconds(1.0);
    EXPECT_TRUE(robot->transforming);
    EXPECT_TRUE(world.Shown(chosen + "/StompEffect"));
    world.Seconds(2.5);
    EXPECT_FALSE(robot->transforming);
    EXPECT_FALSE(world.Shown(chosen + "/StompEffect"));
    EXPECT_EQ(world.log().CountLevel(LogLevel::Error), 0) << world.log().Joined();
  }
}

TEST(RobotScene, ThePanelsOpenedOverTheLevelCoverTheRobotControls) {
  RobotScene world(1);
  const Transform& canvas = world.At("/Canvas")->transform();
  // The indices can be compared because the controls and the panels are all direct children of the
  // canvas; a later sibling covers an earlier one.
  const int controls = world.At("/Canvas/RobotControls")->transform().GetSiblingIndex();
  for (const char* panel : {"StartingPanel", "PauseMenu", "LevelComplete", "LevelFailed"})
    EXPECT_LT(controls, canvas.Find(panel)->GetSiblingIndex()) << panel;
}

TEST(RobotScene, TheAimCameraChoiceOutlivesARetry) {
  {
    // The inner scope destroys this world before the retry is built, so the choice can only travel
    // through GameManager.
    RobotScene world(1);
    world.At("/Canvas/RobotControls/AimBtn")->GetComponent<AimToggleButton>()->onPressed.Invoke(true);
    EXPECT_TRUE(world.At("/PlayerCamera")->GetComponent<FreeOrbitCamera>()->enabled());
    EXPECT_TRUE(GameManager::Instance().FollowCameraStart);
  }
  // The stored choice is read here, before the new scene is built, and handed in as the starting
  // camera.
  RobotScene retried(1, GameManager::Instance().FollowCameraStart);
  GameObject* rig = retried.At("/PlayerCamera");
  EXPECT_TRUE(rig->GetComponent<FreeOrbitCamera>()->enabled());
  EXPECT_FALSE(rig->GetComponent<FollowCameraPell>()->enabled());
  EXPECT_TRUE(retried.At("/Canvas/RobotControls/AimBtn")->GetComponent<AimToggleButton>()->isInUse);
  // It was true when the first world ended and must be false once the second stands: the choice is
  // used up by the retry it was kept for.
  EXPECT_FALSE(GameManager::Instance().FollowCameraStart);
  // The orbit camera circles the robot in play.
  retried.Seconds(0.5);
  // The orbit's centre lies 1.5 above the body's origin and its radius is 6. Only the distance is
  // checked, so the camera may be at any angle around the robot.
  const Vec3 body = retried.At("/PlayerBody1")->transform().position();
  EXPECT_NEAR(Distance(rig->transform().position(), body + Vec3(0.0f, 1.5f, 0.0f)), 6.0f, 0.05f);
}

}  // namespace
