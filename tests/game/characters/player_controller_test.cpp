// The robot's controller: its two modes with their controls and camera, the gun, the stomps and
// the foot steps, driven through frames and animation events as the game drives them.
#include "game/characters/follow_camera.h"
#include "game/characters/player_controller.h"
#include "game/characters/third_person_character.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/input/virtual_input.h"
#include "platform/io/settings.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

using namespace rg;
using testing_support::TestWorld;

// Counts what reaches an object as "ApplyDamage".
class DamageProbe : public Component {
  RG_COMPONENT(DamageProbe, Component)
  float total = 0.0f;
  int messages = 0;
  void ApplyDamage(float damage) {
    total += damage;
    ++messages;
  }
};
// Makes ApplyDamage reachable by its name, which is how the damage arrives.
RG_REGISTER(DamageProbe, RG_METHOD(ApplyDamage))

namespace {

// A stomp that lands at 0.3 of its clip and deals its damage at 0.5, then walks on.
std::shared_ptr<AnimatorController> StompingController() {
  auto stomp = std::make_shared<AnimationClip>();
  stomp->name = "Stomp";
  stomp->length = 1.0f;
  stomp->loop = false;
  // The clip lasts one second, so these are also its seconds. The 25 travels with the event and is
  // the damage a target near the stomp receives.
  stomp->events = {{0.3f, "StompHit", {}}, {0.5f, "Damage", Arg(25.0f)}};
  auto idle = std::make_shared<AnimationClip>();
  idle->name = "Idle";
  auto c = std::make_shared<AnimatorController>();
  // Stomp2 is a parameter without a transition: its trigger can be set, but the second stomp never
  // plays a clip here, so no damage event ends it.
  c->parameters = {{"Aim", ParameterType::Bool}, {"Shoot", ParameterType::Bool}, {"Stomp", ParameterType::Trigger},
                   {"Stomp2", ParameterType::Trigger}};
  AnimatorLayer layer{"Base", {}, "Grounded", {}};
  layer.states.push_back({"Grounded", Motion::Clip(idle)});
  layer.states.push_back({"Stomp", Motion::Clip(stomp)});
  layer.transitions = {{"", "Stomp", {{"Stomp", ConditionMode::If}}, false, 1.0f, 0.0f},
                       {"Stomp", "Grounded", {}, true, 1.0f, 0.1f}};
  c->layers.push_back(layer);
  return c;
}

// A scene with the player's robot at the origin, a camera rig and the controls it switches, wired
// up by the constructor and left in walking mode. Each test makes its own.
struct Robot : TestWorld {
  Robot() {
    Engine& e = engine();
    // The settings could still hold the bazooka from an earlier test; one that wants it must set
    // the key after building the Robot.
    Settings::DeleteKey("bazokaActivated");
    body = e.CreateObject("PlayerBody1");
    // Kinematic, so gravity and pushes do not move the robot and the positions in the tests, which
    // are measured from the origin, hold.
    body->AddComponent<Rigidbody>()->SetIsKinematic(true);
    body->AddComponent<Animator>()->SetController(StompingController());
    body->AddComponent<AudioSource>()->playOnAwake = false;
    input = body->AddComponent<ThirdPersonUserControlPell>();
    GameObject* walkMount = e.CreateObject("WalkMount", &body->transform());
    aimMount = e.CreateObject("AimMount", &body->transform());
    aimMount->transform().SetLocalPosition({0.5f, 2.0f, -1.0f});
    GameObject* gunPoint = e.CreateObject("BulletSpawnPoint", &body->transform());
    // The muzzle sits 1.5 in front of the aim mount and 0.5 below it, so the view and the gun need
    // different directions to meet at one point.
    gunPoint->transform().SetLocalPosition({0.5f, 1.5f, 0.5f});
    // Must stay the first child of the gun point, since the muzzle effect below is fetched with
    // GetChild(0).
    e.CreateObject("Flash", &gunPoint->transform());
    GameObject* stream = e.CreateObject("Bullets", &gunPoint->transform());
    stream->AddComponent<ShapeRenderer>();
    GameObject* gun = e.CreateObject("Gun", &body->transform());

    rig = e.CreateObject("PlayerCamera");
    follow = rig->AddComponent<FollowCameraPell>();
    follow->Target = body;
    look = rig->AddComponent<SmoothMouseLook>();
    look->playerObj = &body->transform();
    // The walking state: the rig follows the body and the mouse look is off until aim mode swaps
    // the two.
    look->SetEnabled(false);
    rig->AddComponent<ShakeObject>();
    GameObject* holder = e.CreateObject("Holder", &rig->transform());
    e.CreateObject("View", &holder->transform())->AddComponent<Camera>();

    robot = body->AddComponent<PlayerController>();
    robot->mainCam = &rig->transform();
    // Index 0 is the mount for walking and index 1 the one for aiming.
    robot->camTargetObject = {&walkMount->transform(), &aimMount->transform()};
    robot->bulletSpawnPoint = &gunPoint->transform();
    robot->muzzle = gunPoint->transform().GetChild(0)->gameObject().AddComponent<rg::ParticleSystem>();
    robot->bullets = stream->AddComponent<rg::ParticleSystem>();
    robot->gunMesh = gun;
    robot->camShakeBackSpeed = 5.0f;
    robot->radius_ = 4.0f;
    robot->stompObj = Control("StompEffect", false);
    robot->stompObj2 = Control("Stomp2Effect", false);
    robot->crossHair = Control("CrossHair", false);
    robot->fireButton = Control("FireBtn", false);
    robot->touchPannal = Control("TouchPanel", false);
    robot->missileButton = Control("MissileBtn", false);
    robot->stompButton = Control("StompBtn", true);
    robot->stompButton2 = Control("Stomp2Btn", true);
    robot->jumpBtn = Control("JumpBtn", true);
    robot->TransformBtn = Control("TransformBtn", true);
    GameObject* toggle = Control("FireModeBtn", true);
    toggle->AddComponent<Image>();
    robot->fireModeBtn = toggle->AddComponent<Button>();
    robot->overRideSprite = Sprite::Create("Aiming", 1, 1, {255, 0, 0, 255});
    // Only these two are listed, so they are the ones DisableAllControlles hides and enabling the
    // body shows again.
    robot->disableControlles = {robot->stompButton, robot->jumpBtn};
    gun->SetActive(false);
    Frames(2);
  }
  GameObject* Control(const std::string& name, bool shown) {
    GameObject* control = engine().CreateObject(name);
    control->SetActive(shown);
    return control;
  }
  // The path starts at the root, where Control puts its objects, and must name an object that
  // exists, as the result is used without a check. It reads the object's own flag; a hidden parent
  // doesn't count.
  bool Shown(const char* name) { return engine().FindByPath(std::string("/") + name)->activeSelf(); }
  // A target the gun's ray meets straight ahead of the aim mount.
  DamageProbe* Target(const char* name, const Vec3& position) {
    GameObject* target = engine().CreateObject(name);
    target->transform().SetPosition(position);
    target->AddComponent<BoxCollider>()->SetSize({3.0f, 3.0f, 1.0f});
    return target->AddComponent<DamageProbe>();
  }
  void Press() {
    VirtualInput::PressButton("FireBullets");
    Frames(5);
  }
  void Release() {
    VirtualInput::ReleaseButton("FireBullets");
    Frames(5);
  }

  GameObject* body;
  GameObject* aimMount;
  GameObject* rig;
  ThirdPersonUserControlPell* input;
  FollowCameraPell* follow;
  SmoothMouseLook* look;
  PlayerController* robot;
};

TEST(PlayerController, AimModeMountsTheRigAndSwapsTheControlsAndBack) {
  Robot world;
  const char* aimControls[] = {"TouchPanel", "CrossHair", "FireBtn"};
  const char* walkControls[] = {"StompBtn", "Stomp2Btn", "JumpBtn", "TransformBtn"};
  Image* toggle = world.robot->fireModeBtn->gameObject().GetComponent<Image>();

  // The same call enters and leaves aim mode; the second one below must undo what is checked here.
  world.robot->GroundShootingMode();
  world.Frames(3);
  EXPECT_TRUE(world.robot->shootingMode);
  EXPECT_FALSE(world.input->takeHorizontalInput);
  EXPECT_FALSE(world.follow->enabled());
  EXPECT_TRUE(world.look->enabled());
  EXPECT_EQ(world.rig->transform().parent(), &world.aimMount->transform());
  EXPECT_TRUE(world.body->GetComponent<Animator>()->GetBool("Aim"));
  EXPECT_EQ(toggle->overrideSprite, world.robot->overRideSprite);
  for (const char* name : aimControls) EXPECT_TRUE(world.Shown(name)) << name;
  for (const char* name : walkControls) EXPECT_FALSE(world.Shown(name)) << name;
  EXPECT_TRUE(world.Shown("PlayerBody1/Gun"));
  EXPECT_FALSE(world.Shown("MissileBtn")) << "no bazooka bought";

  world.robot->GroundShootingMode();
  world.Frames(3);
  EXPECT_FALSE(world.robot->shootingMode);
  EXPECT_TRUE(world.input->takeHorizontalInput);
  EXPECT_TRUE(world.follow->enabled());
  EXPECT_FALSE(world.look->enabled());
  EXPECT_EQ(world.rig->transform().parent(), nullptr);
  EXPECT_FALSE(world.body->GetComponent<Animator>()->GetBool("Aim"));
  EXPECT_EQ(toggle->overrideSprite, nullptr);
  for (const char* name : aimControls) EXPECT_FALSE(world.Shown(name)) << name;
  for (const char* name : walkControls) EXPECT_TRUE(world.Shown(name)) << name;
  EXPECT_FALSE(world.Shown("PlayerBody1/Gun"));
  EXPECT_EQ(world.engine().FindByPath("/CrossHair")->transform().localPosition(), Vectors::zero);
}

TEST(PlayerController, TheMissileControlNeedsTheBazookaSetting) {
  // Only the value 1 counts as bought: 2 keeps the control hidden, so a plain non-zero check would
  // fail the third row.
  const struct {
    bool set;
    int value;
    bool shown;
  } cases[] = {{false, 0, false}, {true, 1, true}, {true, 2, false}};
  for (const auto& c : cases) {
    Robot world;
    if (c.set) Settings::SetInt("bazokaActivated", c.value);
    world.robot->GroundShootingMode();
    EXPECT_EQ(world.Shown("MissileBtn"), c.shown) << c.value;
    world.robot->GroundShootingMode();
    EXPECT_FALSE(world.Shown("MissileBtn"));
  }
  Settings::DeleteKey("bazokaActivated");
}

TEST(PlayerController, TheGunHitsWhatTheCrosshairCoversOncePerPress) {
  Robot world;
  // The box is one unit deep, so the ray from the aim mount, at the same x and y, meets its face
  // at z 14.5.
  DamageProbe* enemy = world.Target("Enemy", {0.5f, 2.0f, 15.0f});
  world.robot->GroundShootingMode();
  world.Frames(5);
  ASSERT_EQ(world.robot->hit.collider() ? world.robot->hit.collider()->gameObject().name() : "", "Enemy");

  world.Press();
  EXPECT_TRUE(world.robot->groundShooting);
  EXPECT_TRUE(world.robot->bullets->isPlaying() && world.robot->muzzle->isPlaying());
  EXPECT_TRUE(world.body->GetComponent<Animator>()->GetBool("Shoot"));
  world.Frames(60);  // held: the stream goes on, the damage does not
  EXPECT_FLOAT_EQ(enemy->total, 20.0f);
  world.Release();
  EXPECT_FALSE(world.robot->bullets->isPlaying() || world.robot->muzzle->isPlaying());
  EXPECT_FALSE(world.body->GetComponent<Animator>()->GetBool("Shoot"));
  world.Press();
  world.Release();
  EXPECT_EQ(enemy->messages, 2);
  EXPECT_FLOAT_EQ(enemy->total, 40.0f);

  // The crosshair sits on the enemy on screen, and the gun points at it.
  const Vec3 cross = world.engine().FindByPath("/CrossHair")->transform().position();
  EXPECT_NEAR(cross.x, 640.0f, 2.0f);
  EXPECT_NEAR(cross.y, 360.0f, 2.0f);
  // From the muzzle at (0.5, 1.5, 0.5) to the enemy's centre at (0.5, 2, 15) is (0, 0.5, 14.5).
  // The ray stops at the front face, half a unit nearer, which changes the angle by less than a
  // tenth of a degree.
  EXPECT_GT(glm::dot(world.robot->bulletSpawnPoint->forward(), Normalized(Vec3(0.0f, 0.5f, 14.5f))), 0.999f);
}

TEST(PlayerController, FiringWithNothingInSightOrAfterLeavingAimModeDealsNoDamage) {
  Robot world;
  // Ten units to the side, out of the line ahead: damage here would mean the shot reached
  // something not aimed at.
  DamageProbe* bystander = world.Target("Bystander", {10.0f, 2.0f, 0.0f});
  world.robot->GroundShootingMode();
  world.Frames(5);
  world.Press();
  EXPECT_TRUE(world.robot->bullets->isPlaying());
  // Back to walking with the trigger still held: the stream plays on until it is let go.
  world.robot->GroundShootingMode();
  world.Frames(5);
  EXPECT_TRUE(world.robot->bullets->isPlaying());
  // The release must still be noticed while walking, or the stream would never stop.
  world.Release();
  EXPECT_FALSE(world.robot->bullets->isPlaying());
  EXPECT_EQ(bystander->messages, 0);
}

// Aimed at the open sky the gun still points where the view looks: its stream flies that way,
// not where the arm's pose had left the muzzle.
TEST(PlayerController, WithNothingInSightTheGunPointsAlongTheView) {
  Robot world;
  world.robot->bulletSpawnPoint->SetLocalEulerAngles({-90.0f, 0.0f, 0.0f});  // pointing at the sky
  world.robot->GroundShootingMode();
  world.Frames(5);
  ASSERT_FALSE(world.robot->hit.collider());
  const Vec3 view = world.robot->mainCam->forward();
  EXPECT_GT(glm::dot(world.robot->bulletSpawnPoint->forward(), view), 0.99f);
  const Vec3 cross = world.engine().FindByPath("/CrossHair")->transform().position();
  EXPECT_NEAR(cross.x, 640.0f, 2.0f) << "the crosshair stays on the middle of the view";
  EXPECT_NEAR(cross.y, 360.0f, 2.0f);
}

TEST(PlayerController, AClosePointPutsTheGunAtRest) {
  Robot world;
  // Straight ahead of the rig but behind the muzzle: the muzzle would have to turn round.
  world.Target("Wall", {0.5f, 2.0f, 0.2f});
  world.robot->GroundShootingMode();
  world.Frames(5);
  // The wall runs from z -0.3 to 0.7 and the ray from z -1 meets it at -0.3, while the muzzle is
  // at 0.5: the point lies 0.8 behind it.
  ASSERT_TRUE(world.robot->hit.collider());
  EXPECT_EQ(world.robot->bulletSpawnPoint->localRotation(), QuatIdentity());
  const Vec3 rest = world.robot->gunMesh->transform().localEulerAngles();
  // Compared as rotations, since one rotation has many angle triples: -140 may come back as 220.
  EXPECT_NEAR(Angle(Euler(rest), Euler(265.0f, 130.0f, -140.0f)), 0.0f, 0.1f);
}

TEST(PlayerController, AStompHurtsTheRobotsAroundItOnceAndEndsLater) {
  Robot world;
  auto enemy = [&](const char* name, const Vec3& at, bool body, int colliders) {
    GameObject* o = world.engine().CreateObject(name);
    o->transform().SetPosition(at);
    for (int i = 0; i < colliders; ++i) o->AddComponent<SphereCollider>()->SetRadius(0.5f);
    if (body) o->AddComponent<Rigidbody>()->SetUseGravity(false);
    return o->AddComponent<DamageProbe>();
  };
  // After the plain case come a robot with two colliders, one out of reach, one without a rigid
  // body and an object with another name; only the first two may be hurt.
  DamageProbe* near = enemy("Robot", {2.0f, 0.0f, 0.0f}, true, 1);
  DamageProbe* twoColliders = enemy("Robot", {0.0f, 0.0f, -2.0f}, true, 2);
  DamageProbe* far = enemy("Robot", {8.0f, 0.0f, 0.0f}, true, 1);
  DamageProbe* bodiless = enemy("Robot", {-2.0f, 0.0f, 0.0f}, false, 1);
  DamageProbe* crate = enemy("Crate", {0.0f, 0.0f, 2.0f}, true, 1);

  world.robot->Stomping();
  EXPECT_TRUE(world.robot->transforming);
  world.Seconds(1.0);  // the clip lands and deals its damage
  EXPECT_TRUE(world.Shown("StompEffect"));
  EXPECT_EQ(near->messages, 1);
  EXPECT_FLOAT_EQ(near->total, 25.0f);
  // Damage is sent once per collider in reach, so two colliders on one robot mean two messages
  // from a single stomp.
  EXPECT_EQ(twoColliders->messages, 2);
  EXPECT_EQ(far->messages + bodiless->messages + crate->messages, 0);
  EXPECT_GT(near->GetComponent<Rigidbody>()->velocity().x, 0.0f) << "pushed away from the robot";

  // Busy until two seconds after the damage: no second stomp, no mode change.
  world.robot->Stomping();
  world.robot->GroundShootingMode();
  EXPECT_FALSE(world.robot->shootingMode);
  // Now two seconds after the stomp began; its damage came at 0.5, so the robot is busy until
  // about 2.5 and free at the next check, at 3.
  world.Seconds(1.0);
  EXPECT_EQ(near->messages, 1);
  EXPECT_TRUE(world.robot->transforming);
  world.Seconds(1.0);
  EXPECT_FALSE(world.robot->transforming);
  EXPECT_FALSE(world.Shown("StompEffect"));
}

TEST(PlayerController, AStompWithoutARadiusReachesOnlyWhatHoldsTheRobotsCentre) {
  Robot world;
  world.robot->radius_ = 0.0f;
  auto enemy = [&](const Vec3& at) {
    GameObject* o = world.engine().CreateObject("Robot");
    o->transform().SetPosition(at);
    o->AddComponent<SphereCollider>()->SetRadius(0.5f);
    o->AddComponent<Rigidbody>()->SetUseGravity(false);
    return o->AddComponent<DamageProbe>();
  };
  // This sphere spans x from 0.7 to 1.7 and leaves the origin out; the next spans -0.2 to 0.8 and
  // holds it.
  DamageProbe* beside = enemy({1.2f, 0.0f, 0.0f});
  DamageProbe* around = enemy({0.3f, 0.0f, 0.0f});
  world.robot->Damage(10.0f);
  world.Frame();
  EXPECT_EQ(beside->messages, 0);
  EXPECT_EQ(around->messages, 1);
}

TEST(PlayerController, AnInterruptedStompBlocksUntilTheRobotIsEnabledAgain) {
  Robot world;
  world.robot->StompHit2();  // starts the second stomp, whose damage moment never comes
  // A full stomp is over after about 2.5 seconds, so still being busy at 3 shows that the
  // countdown to the end has not started.
  world.Seconds(3.0);
  EXPECT_TRUE(world.robot->transforming);
  EXPECT_TRUE(world.Shown("Stomp2Effect"));
  world.robot->GroundShootingMode();
  EXPECT_FALSE(world.robot->shootingMode);

  world.robot->DisableAllControlles();
  EXPECT_FALSE(world.Shown("JumpBtn"));
  // Switching the body off and on is what clears the busy state, and it also brings back the
  // controls hidden just above.
  world.body->SetActive(false);
  world.body->SetActive(true);
  EXPECT_FALSE(world.robot->transforming);
  EXPECT_TRUE(world.Shown("JumpBtn") && world.Shown("StompBtn")) << "enabling shows every listed control";
  world.robot->GroundShootingMode();
  EXPECT_TRUE(world.robot->shootingMode);
}

TEST(PlayerController, AimingTurnsTheBodyWithTheViewAndSettlesTheShake) {
  Robot world;
  world.robot->GroundShootingMode();
  world.Seconds(1.2);  // past the look's dead time
  VirtualInput::SetAxis("Mouse X", 1.0f);
  world.Seconds(1.0);
  VirtualInput::SetAxis("Mouse X", 0.0f);
  world.Seconds(1.0);
  const float yaw = world.body->transform().eulerAngles().y;
  EXPECT_GT(yaw, 10.0f);
  // DeltaAngle takes the short way round, so 359 and 1 count as 2 degrees apart.
  EXPECT_NEAR(DeltaAngle(yaw, world.rig->transform().eulerAngles().y), 0.0f, 0.5f);

  world.rig->GetComponent<ShakeObject>()->ShakeCamera(0.3f, 0.2f);
  world.Seconds(2.0);
  // Local, because the rig hangs on the aim mount: zero is the mount itself, wherever the body has
  // turned.
  EXPECT_LT(Magnitude(world.rig->transform().localPosition()), 0.01f) << "back on its mount";
}

TEST(PlayerController, FootStepsPlayTheirSounds) {
  Robot world;
  // 2205 samples at 22050 a second make a sound of a tenth of a second; the check for it follows
  // without a frame in between.
  world.robot->leftFootStep = AudioClip::Create("Left", 22050, 1, std::vector<float>(2205, 0.1f));
  world.robot->RightFoot();  // no sound set: nothing
  EXPECT_FALSE(world.body->GetComponent<AudioSource>()->isPlaying());
  world.body->SendMessage("LeftFoot");
  EXPECT_TRUE(world.body->GetComponent<AudioSource>()->isPlaying());
}

TEST(PlayerController, ARobotWithoutItsCameraMountIsReportedAndStaysOnFoot) {
  Robot world;
  // Leaves only the walking mount, so there is no index 1 to move the rig to. The change must be
  // refused with the follow camera still on.
  world.robot->camTargetObject.resize(1);
  world.robot->GroundShootingMode();
  EXPECT_FALSE(world.robot->shootingMode);
  EXPECT_TRUE(world.log().Contains("cannot aim"));
  EXPECT_TRUE(world.follow->enabled());
}

}  // namespace
