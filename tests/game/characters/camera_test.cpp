// The camera rig: following the chosen character, the touch look, the shake and the aim-camera
// toggle, each driven through frames as the game drives them.
#include "game/characters/aim_camera.h"
#include "game/characters/follow_camera.h"
#include "game/gameplay/game_manager.h"
#include "platform/core/engine.h"
#include "platform/input/virtual_input.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace rg;
using testing_support::TestWorld;

namespace {

// A character and the rig: root with the three components, the camera two levels down.
struct Rig : TestWorld {
  // The game state outlives scenes: a reloaded level keeps it.
  explicit Rig(bool freshGame = true) {
    Engine& e = engine();
    // The manager is a singleton, so a character chosen by an earlier test would still be chosen
    // here.
    GameManager::Instance().CurrentPlayer = 1;
    if (freshGame) GameManager::Instance().FollowCameraStart = false;
    for (int i = 1; i <= 2; ++i) {
      GameObject* body = e.CreateObject("Body" + std::to_string(i));
      body->SetTag("Player");
      bodies.push_back(body);
    }
    root = e.CreateObject("PlayerCamera");
    follow = root->AddComponent<FollowCameraPell>();
    // Slot 0 holds Body1 and slot 1 holds Body2, while CurrentPlayer counts from 1.
    follow->Players = {bodies[0], bodies[1]};
    look = root->AddComponent<SmoothMouseLook>();
    look->playerObj = &bodies[0]->transform();
    // The follow camera and the look both turn the root, so only one may run at a time. Tests of
    // the look switch the follow camera off first.
    look->SetEnabled(false);
    shake = root->AddComponent<ShakeObject>();
    GameObject* holder = e.CreateObject("Holder", &root->transform());
    camera = e.CreateObject("View", &holder->transform())->AddComponent<Camera>();
    // Deliberately different from the 60 degrees the follow camera sets, so a test can tell that
    // the value was written.
    camera->fieldOfView = 90.0f;
  }
  Transform& rig() { return root->transform(); }
  float Yaw() { return rig().eulerAngles().y; }

  // The engine owns these objects; the pointers are valid only while the world and the object
  // itself live.
  std::vector<GameObject*> bodies;
  GameObject* root;
  FollowCameraPell* follow;
  SmoothMouseLook* look;
  ShakeObject* shake;
  Camera* camera;
};

TEST(FollowCamera, FollowsTheChosenCharacterOrKeepsTheContentsTarget) {
  // CurrentPlayer is 1-based and the rig has two characters, so 1 and 2 pick a body. Both 0 and 6
  // are outside that range and must leave the Target set by the content in place.
  const struct {
    int player;
    const char* followed;
  } cases[] = {{1, "Body1"}, {2, "Body2"}, {0, "Content"}, {6, "Content"}};
  for (const auto& c : cases) {
    Rig world;
    GameObject* content = world.engine().CreateObject("Content");
    world.follow->Target = content;
    // Set after the Rig is built, because its constructor puts the choice back to 1.
    GameManager::Instance().CurrentPlayer = c.player;
    world.Frame();
    ASSERT_TRUE(world.follow->target) << c.player;
    EXPECT_EQ(world.follow->target->gameObject().name(), c.followed) << "character " << c.player;
  }
  // Puts the shared choice back for tests that run later in the same process.
  GameManager::Instance().CurrentPlayer = 1;
}

TEST(FollowCamera, StandsBehindAndAboveAtItsPitchAndSetsTheFieldOfView) {
  Rig world;
  world.bodies[0]->transform().SetPosition({3.0f, 0.0f, 4.0f});
  world.Seconds(2.0);
  // The camera aims at a point one unit above the character's feet, not at its origin.
  const Vec3 pivot(3.0f, 1.0f, 4.0f);
  // At distance 5 and pitch 20 the camera is 5 x sin 20 = 1.71 above the pivot and 5 x cos 20 =
  // 4.70 behind it, so it ends near (3, 2.71, -0.70).
  EXPECT_NEAR(Distance(world.rig().position(), pivot), 5.0f, 1e-3f);
  EXPECT_NEAR(world.rig().eulerAngles().x, 20.0f, 1e-2f);
  // A dot product above 0.9999 allows less than one degree between the view direction and the line
  // to the pivot.
  EXPECT_GT(glm::dot(Normalized(pivot - world.rig().position()), world.rig().forward()), 0.9999f);
  EXPECT_LT(world.rig().position().z, pivot.z);
  EXPECT_FLOAT_EQ(world.camera->fieldOfView, 60.0f);
}

TEST(FollowCamera, TurnsWithTheCharacterTheShortWayRound) {
  Rig world;
  Transform& body = world.bodies[0]->transform();
  // The rig first settles at 350 degrees, so the next turn has to cross zero: 20 degrees forward
  // the short way, 340 degrees back the long way.
  body.SetEulerAngles({0.0f, 350.0f, 0.0f});
  world.Seconds(3.0);
  ASSERT_NEAR(DeltaAngle(world.Yaw(), 350.0f), 0.0f, 0.05f);

  body.SetEulerAngles({0.0f, 10.0f, 0.0f});
  // Signed steps are summed because the final heading alone proves nothing: both ways round end at
  // 10 degrees. The sum must be +20, and no single step may go backwards.
  float turned = 0.0f;
  float previous = world.Yaw();
  for (int i = 0; i < 150; ++i) {
    world.Frame();
    const float step = DeltaAngle(previous, world.Yaw());
    EXPECT_GE(step, -1e-3f) << "the rig turned back at frame " << i;
    turned += step;
    previous = world.Yaw();
  }
  EXPECT_NEAR(turned, 20.0f, 0.05f);
  EXPECT_NEAR(DeltaAngle(world.Yaw(), 10.0f), 0.0f, 0.05f);
}

TEST(FollowCamera, PullsInOnlyForTheLayersOfItsMask) {
  constexpr int kWallLayer = 12;
  // The wall is on layer 12. An empty mask and a mask for layer 3 both ignore it and leave the
  // camera at its full distance of 5.
  const struct {
    uint32_t mask;
    bool pullsIn;
  } cases[] = {{0u, false}, {Physics::LayerBit(kWallLayer), true}, {Physics::LayerBit(3), false}};
  // The camera line slopes by 20 degrees, so 2 units along it cover only 2 x cos 20 = 1.88 units
  // horizontally.
  const float level = 2.0f * std::cos(20.0f * kDeg2Rad);  // the wall's distance straight back
  for (const auto& c : cases) {
    Rig world;
    world.follow->lineOfSightMask = c.mask;
    // A wall whose face crosses the line from the pivot back to the camera 2 units out.
    const Vec3 pivot(0.0f, 1.0f, 0.0f);
    GameObject* wall = world.engine().CreateObject("Wall");
    wall->SetLayer(kWallLayer);
    // The box is 1 unit deep, so its centre sits half a unit beyond the face; the face itself lies
    // at z = -1.88.
    wall->transform().SetPosition({0.0f, 0.0f, pivot.z - level - 0.5f});
    wall->AddComponent<BoxCollider>()->SetSize({40.0f, 40.0f, 1.0f});
    world.Seconds(0.5);
    EXPECT_NEAR(Distance(world.rig().position(), pivot), c.pullsIn ? 2.0f : 5.0f, 1e-3f) << "mask " << c.mask;
    // The same wall gives two distances. Cast level, the ray meets it at 1.88, while the sloping
    // camera line above meets it at 2.
    EXPECT_NEAR(world.follow->AdjustLineOfSight(pivot, Vectors::back), c.pullsIn ? level : 5.0f, 1e-3f);
  }
}

TEST(SmoothMouseLook, ClampAngleKeepsTheSignOfTheRemainder) {
  // Whole turns are taken off first and the limits applied afterwards: 400 becomes 40, 725 becomes
  // 5 and -370 becomes -10. Had -10 been wrapped to 350 instead, it would clamp to 85 and the view
  // would flip from slightly down to fully up.
  const struct {
    float angle, expected;
  } cases[] = {{30.0f, 30.0f}, {100.0f, 85.0f}, {-100.0f, -85.0f}, {400.0f, 40.0f}, {-370.0f, -10.0f}, {725.0f, 5.0f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(SmoothMouseLook::ClampAngle(c.angle, -85.0f, 85.0f), c.expected) << c.angle;
}

TEST(SmoothMouseLook, IgnoresInputUntilTheResetsDeadTimeEnds) {
  Rig world;
  world.follow->SetEnabled(false);
  // Enabled without a reset: deaf for good.
  world.look->SetEnabled(true);
  // The axis keeps its value until it is set again, so the input is held through all the waits
  // below.
  VirtualInput::SetAxis("Mouse X", 1.0f);
  world.Seconds(2.0);
  EXPECT_TRUE(world.look->dzAiming);
  EXPECT_FLOAT_EQ(world.look->rotationX, 0.0f);

  // A reset before enabling, as the robot does when it starts aiming: a second of dead time.
  world.look->SetEnabled(false);
  world.look->ResetCam();
  world.look->SetEnabled(true);
  // 0.9 seconds is still inside the dead time; the further 0.3 brings the total to 1.2 and past
  // its end.
  world.Seconds(0.9);
  EXPECT_FLOAT_EQ(world.look->rotationX, 0.0f);
  world.Seconds(0.3);
  EXPECT_FALSE(world.look->dzAiming);
  EXPECT_GT(world.look->rotationX, 0.0f);
  VirtualInput::SetAxis("Mouse X", 0.0f);
}

TEST(SmoothMouseLook, PitchStopsAtItsLimitsWhileYawHasNone) {
  Rig world;
  world.follow->SetEnabled(false);
  world.look->SetEnabled(true);
  // Enabling alone leaves the look deaf, as the test above shows. Smooth is what makes it listen
  // here, with no ResetCam before it.
  world.look->Smooth();
  VirtualInput::SetAxis("Mouse X", 5.0f);
  VirtualInput::SetAxis("Mouse Y", 5.0f);
  world.Seconds(2.0);
  EXPECT_FLOAT_EQ(world.look->rotationY, 85.0f);
  // The yaw is a running total that is not wrapped at 360, so code reading rotationX must not take
  // it for a heading between 0 and 360.
  EXPECT_GT(world.look->rotationX, 360.0f);
  EXPECT_GT(world.rig().forward().y, 0.9f) << "positive pitch looks up";
  VirtualInput::SetAxis("Mouse Y", -5.0f);
  world.Seconds(2.0);
  EXPECT_FLOAT_EQ(world.look->rotationY, -85.0f);
  VirtualInput::SetAxis("Mouse X", 0.0f);
  VirtualInput::SetAxis("Mouse Y", 0.0f);
}

TEST(SmoothMouseLook, APausedGameNeitherReadsInputNorTurns) {
  Rig world;
  world.follow->SetEnabled(false);
  world.look->SetEnabled(true);
  world.look->Smooth();
  VirtualInput::SetAxis("Mouse X", 2.0f);
  world.Seconds(0.5);
  // The axis stays at 2 during the pause, so an unchanged angle means that input was ignored, not
  // that there was none.
  Time::SetTimeScale(0.0f);
  const float yaw = world.look->rotationX;
  const Quat turned = world.rig().rotation();
  world.Seconds(1.0);
  EXPECT_FLOAT_EQ(world.look->rotationX, yaw);
  EXPECT_NEAR(Angle(world.rig().rotation(), turned), 0.0f, 1e-3f);
  // The time scale is global. Restoring it checks that the look resumes and also keeps later tests
  // from running frozen.
  Time::SetTimeScale(1.0f);
  world.Seconds(0.2);
  EXPECT_GT(world.look->rotationX, yaw);
  VirtualInput::SetAxis("Mouse X", 0.0f);
}

TEST(ShakeObject, ShakesSidewaysAndUpForItsTimeOnly) {
  Rig world;
  world.follow->SetEnabled(false);
  const Vec3 start(1.0f, 2.0f, 3.0f);
  world.rig().SetPosition(start);
  world.Frames(3);  // the idle shake of the first frame has no amount
  EXPECT_EQ(world.rig().position(), start);

  world.shake->ShakeCamera(0.5f, 0.2f);
  Vec3 before = world.rig().position();
  int moved = 0;
  for (int i = 0; i < 11; ++i) {
    world.Frame();
    const Vec3 now = world.rig().position();
    EXPECT_FLOAT_EQ(now.z, start.z);
    // The limit of 0.5 applies to the step from the previous frame, not to the distance from the
    // start, so the rig may wander further than that over a whole shake.
    EXPECT_LE(glm::length(Vec2(now - before)), 0.5f + 1e-4f);
    moved += now != before;
    before = now;
  }
  // Two of the eleven frames may stand still, which leaves room for the shake to begin or end at
  // the edge of the window.
  EXPECT_GE(moved, 9);
  world.Frames(5);
  // The rig stays where the last shake step put it; the shake does not return it to its start.
  EXPECT_EQ(world.rig().position(), before) << "the shake is over";
}

// ---------------------------------------------------------------- the aim camera toggle

struct AimRig : Rig {
  // Adds the orbit camera to the same root, switched off, so the rig begins with only the follow
  // camera running.
  explicit AimRig(bool freshGame = true) : Rig(freshGame) {
    free = root->AddComponent<FreeOrbitCamera>();
    free->SetEnabled(false);
    GameObject* button = engine().CreateObject("AimBtn");
    aimButton = button->AddComponent<AimToggleButton>();
    state = engine().CreateObject("CameraState")->AddComponent<AimCameraState>();
    state->PlayerCamera = root;
  }
  // Aiming and Following are not opposites. A rig with both cameras on, or with a flag that
  // disagrees with them, is neither, so both helpers check the flag and both cameras.
  bool Aiming() const { return state->konSa && free->enabled() && !follow->enabled(); }
  bool Following() const { return !state->konSa && !free->enabled() && follow->enabled(); }
  FreeOrbitCamera* free;
  AimToggleButton* aimButton;
  AimCameraState* state;
};

TEST(AimCamera, TheToggleSwitchesCamerasAndRemembersTheChoice) {
  AimRig world;
  world.Frame();
  ASSERT_TRUE(world.Following());
  world.state->Kuta();  // nothing to leave
  EXPECT_TRUE(world.Following());

  world.state->MyCameraState();
  EXPECT_TRUE(world.Aiming());
  EXPECT_TRUE(GameManager::Instance().FollowCameraStart);
  ASSERT_TRUE(world.free->target);
  EXPECT_EQ(world.free->target->gameObject().name(), "Body1");

  world.state->MyCameraStateUp();  // leaves, but the choice stays for the next level
  EXPECT_TRUE(world.Following());
  EXPECT_TRUE(GameManager::Instance().FollowCameraStart);

  // From the follow camera the first call enters the aim camera and the second leaves it. Unlike
  // MyCameraStateUp, leaving by the toggle also clears the remembered choice.
  world.state->MyCameraState();
  world.state->MyCameraState();
  EXPECT_TRUE(world.Following());
  EXPECT_FALSE(GameManager::Instance().FollowCameraStart);
}

TEST(AimCamera, AReloadedLevelStartsInTheChosenCamera) {
  {
    // The block destroys the first world before the second is built. Only the GameManager
    // singleton carries the choice across, as in a level reload.
    AimRig first;
    first.Frame();
    first.state->MyCameraState();
    first.Frames(3);
  }
  AimRig reloaded(false);
  reloaded.Frame();
  EXPECT_TRUE(reloaded.Aiming());
  EXPECT_TRUE(reloaded.aimButton->isInUse);
  // Starting up uses the remembered choice and clears it, although the rig is now aiming.
  EXPECT_FALSE(GameManager::Instance().FollowCameraStart);
  // The orbit camera finds the character by itself and circles it.
  reloaded.Frames(2);
  // The body stands at the origin, so the centre of the orbit is 1.5 units above its feet.
  EXPECT_NEAR(Distance(reloaded.rig().position(), Vec3(0.0f, 1.5f, 0.0f)), reloaded.free->distance, 1e-3f);
  // The remembered choice is already false here while the rig is aiming. The toggle must go by the
  // actual state, as flipping that flag would turn it on again.
  reloaded.state->MyCameraState();
  EXPECT_TRUE(reloaded.Following());
  EXPECT_FALSE(GameManager::Instance().FollowCameraStart);
}

TEST(AimCamera, TheToggleStillLeavesTheAimCameraAfterTheFollowCameraWasTurnedBackOn) {
  AimRig world;
  world.Frame();
  world.state->MyCameraState();
  // Now both cameras are enabled while konSa is still set, a mixture that is neither Aiming nor
  // Following.
  world.follow->SetEnabled(true);  // as the robot does when it stops aiming
  world.state->Kuta();
  EXPECT_TRUE(world.state->konSa) << "Kuta leaves only a cleanly aiming rig";
  world.state->MyCameraState();
  EXPECT_TRUE(world.Following());
  EXPECT_FALSE(GameManager::Instance().FollowCameraStart);
}

TEST(AimCamera, ARigWithoutItsCamerasIsReportedAndLeftAlone) {
  AimRig world;
  // From here on root, follow and free point to destroyed objects, so the Aiming and Following
  // helpers cannot be used; the test reads only the state object and the manager.
  world.engine().DestroyImmediate(world.root);
  world.Frame();
  world.state->MyCameraState();
  EXPECT_FALSE(world.state->konSa);
  EXPECT_FALSE(GameManager::Instance().FollowCameraStart);
  EXPECT_NE(world.log().Joined().find("needs both a follow camera and a free orbit camera"), std::string::npos);
}

}  // namespace
