#include "content/scenes/robot_rig.h"

#include "content/art/particle_effects.h"
#include "content/art/sounds.h"
#include "content/scenes/character_rigs.h"
#include "content/scenes/controls.h"
#include "content/scenes/looks.h"
#include "content/scenes/ui_kit.h"
#include "game/characters/aim_camera.h"
#include "game/characters/follow_camera.h"
#include "game/characters/player_controller.h"
#include "game/characters/third_person_character.h"
#include "game/gameplay/game_manager.h"
#include "game/world/damage.h"
#include "game/world/effects.h"
#include "game/world/movers.h"
#include "game/world/scene_props.h"
#include "game/world/spawn.h"
#include "game/world/weapons.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/input/input_system.h"
#include "platform/input/virtual_input.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/shortcut.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

RG_REGISTER(content::ActiveRobot, RG_METHOD(GroundShootingMode), RG_METHOD(Stomping), RG_METHOD(StompHit2),
            RG_METHOD(FireMissile))

namespace content {

// Searches in the order the robots were added and returns the first that still exists and is
// active and enabled. If only the second of three qualifies, it is the second; if none does, the
// result is null.
PlayerController* ActiveRobot::InPlay() const {
  for (const rg::Ref<PlayerController>& robot : Robots)
    if (PlayerController* r = robot.Get(); r && r->IsActiveAndEnabled()) return r;
  return nullptr;
}

// The robot is looked up on each press, not stored. With none in play the press does nothing, and
// the same holds for the two stomps below.
void ActiveRobot::GroundShootingMode() {
  if (PlayerController* robot = InPlay()) robot->GroundShootingMode();
}

void ActiveRobot::Stomping() {
  if (PlayerController* robot = InPlay()) robot->Stomping();
}

void ActiveRobot::StompHit2() {
  if (PlayerController* robot = InPlay()) robot->StompHit2();
}


void ActiveRobot::OnDisable() { engine().System<rg::InputSystem>().SetCursorLocked(false); }

namespace {
WeaponController* RackOf(const PlayerController& robot) {
  const rg::Transform* rack = robot.transform().Find("MissileRack");
  return rack ? rack->gameObject().GetComponent<WeaponController>() : nullptr;
}
}  // namespace

void ActiveRobot::FireMissile() {
  if (PlayerController* robot = InPlay())
    if (WeaponController* rack = RackOf(*robot)) rack->LaunchWeapon();
}

void ActiveRobot::LateUpdate() {
  PlayerController* robot = InPlay();
  engine().System<rg::InputSystem>().SetCursorLocked(robot && robot->shootingMode && rg::Time::timeScale() > 0.0f);
  WeaponController* rack = robot ? RackOf(*robot) : nullptr;
  if (!rack) return;
  const rg::GameObject* control = robot->missileButton.Get();
  const bool armed = control && control->activeInHierarchy();
  if (const rg::Camera* view = rg::Camera::Main(engine()); view && armed)
    rack->transform().SetRotation(view->transform().rotation());
  for (const rg::Ref<WeaponLauncher>& launcher : rack->WeaponLists)
    if (WeaponLauncher* l = launcher.Get()) l->ShowHUD = armed;
}

namespace {

constexpr rg::Vec4 kGunColor{0.25f, 0.27f, 0.3f, 1.0f};
constexpr float kTracerSpeed = 90.0f;
// Feeds both the controller's radius_ and the width of the shockwave rings, 2 * 5 = 10 units, so
// the picture and the radius change together.
constexpr float kStompRadius = 5.0f;
constexpr float kAimSettle = 6.0f;  // per second: how fast the aim view sits back after a shake

// A ring with four ticks pointing at its open centre, white (the image tints it) with a dark
// rim that keeps it readable over bright explosions and the sky.
constexpr int kCrosshairSide = 32;
std::shared_ptr<rg::Sprite> CrosshairSprite() {
  const float middle = static_cast<float>(kCrosshairSide) * 0.5f;
  // How far a pixel centre lies outside the mark, in pixels (0 or less: on it).
  const auto outside = [&](float x, float y) {
    const float dx = x - middle, dy = y - middle;
    const float ring = std::abs(std::sqrt(dx * dx + dy * dy) - 10.5f) - 1.0f;
    const float along = std::max(std::abs(dx), std::abs(dy)), across = std::min(std::abs(dx), std::abs(dy));
    const float tick = std::max({across - 1.0f, 4.0f - along, along - 14.5f});
    return std::min(ring, tick);
  };
  std::vector<uint8_t> rgba(static_cast<size_t>(kCrosshairSide) * kCrosshairSide * 4, 0);
  for (int y = 0; y < kCrosshairSide; ++y)
    for (int x = 0; x < kCrosshairSide; ++x) {
      const float d = outside(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      uint8_t* p = &rgba[(static_cast<size_t>(y) * kCrosshairSide + static_cast<size_t>(x)) * 4];
      if (d <= 0.0f) {
        p[0] = p[1] = p[2] = p[3] = 255;
      } else if (d <= 1.5f) {
        p[3] = 150;  // the rim, black
      }
    }
  return rg::Sprite::Create("Crosshair", kCrosshairSide, kCrosshairSide, std::move(rgba));
}

// The position is local to the parent, so the part follows the body or limb it hangs on.
rg::GameObject* Part(rg::Engine& engine, const char* name, rg::Transform& parent, const rg::Vec3& at) {
  rg::GameObject* part = engine.CreateObject(name, &parent);
  part->transform().SetLocalPosition(at);
  return part;
}

struct Controls {
  rg::GameObject* touch = nullptr;
  rg::GameObject* crossHair = nullptr;
  rg::Button* fireMode = nullptr;
  rg::GameObject* aim = nullptr;
  rg::GameObject* fire = nullptr;
  rg::GameObject* stomp = nullptr;
  rg::GameObject* stomp2 = nullptr;
  rg::GameObject* jump = nullptr;
  rg::GameObject* missile = nullptr;
  rg::Image* lockMark = nullptr;
  rg::Text* lockDistance = nullptr;
};

// A control that holds a virtual button while it is pressed.
rg::GameObject* HoldButton(rg::Engine& engine, const char* name, rg::Transform& parent, const char* caption,
                           const char* button, rg::Vec2 position) {
  rg::GameObject& object = kit::MakeButton(engine, name, parent, caption, {1.0f, 0.0f}, position, {120.0f, 120.0f})->gameObject();
  // The press reaches the game as the named virtual button, not as a call on a robot, so the name
  // must match the one that the input code reads.
  object.AddComponent<rg::VirtualButton>()->buttonName = button;
  return &object;
}

// Unlike HoldButton, this runs a named operation on the target when clicked and holds no virtual
// button.
rg::GameObject* CallButton(rg::Engine& engine, const char* name, rg::Transform& parent, const char* caption,
                           rg::Vec2 position, rg::Vec2 size, rg::Component& target, const char* operation) {
  rg::Button* button = kit::MakeButton(engine, name, parent, caption, {1.0f, 0.0f}, position, size);
  button->onClick.AddCall(target, operation);
  return &button->gameObject();
}

Controls BuildControls(rg::Engine& engine, rg::Transform& group, ActiveRobot& robots) {
  Controls c;
  // The look area covers the right half of the screen under the buttons; it is there only while
  // aiming, so that the pointer's left press fires then and walks otherwise. It stops short of
  // the top strip, whose pause and sound controls stay pressable while aiming.
  c.touch = kit::Box(engine, "TouchPanel", group, {0.75f, 0.5f}, {0.0f, -60.0f}, {640.0f, 600.0f});
  c.touch->AddComponent<rg::Image>()->SetColor({1.0f, 1.0f, 1.0f, 0.02f});
  c.touch->AddComponent<rg::TouchDragArea>();
  c.touch->SetActive(false);
  c.crossHair = kit::Box(engine, "CrossHair", group, {0.0f, 0.0f}, {640.0f, 360.0f},
                         {static_cast<float>(kCrosshairSide), static_cast<float>(kCrosshairSide)});
  // The aim moves the crosshair's pivot onto the hit point: its centre.
  c.crossHair->GetComponent<rg::RectTransform>()->pivot = {0.5f, 0.5f};
  auto* cross = c.crossHair->AddComponent<rg::Image>();
  cross->sprite = CrosshairSprite();
  cross->SetColor({1.0f, 0.25f, 0.2f, 0.95f});
  cross->raycastTarget = false;
  c.crossHair->SetActive(false);

  c.fireMode = Bind(kit::MakeButton(engine, "FireModeBtn", group, "Aim", {1.0f, 0.0f}, {-400.0f, 70.0f}, {140.0f, 64.0f}), "Aim");
  c.fireMode->onClick.AddCall(robots, "GroundShootingMode");
  c.aim = &Bind(kit::MakeButton(engine, "AimBtn", group, "View", {1.0f, 0.0f}, {-400.0f, 150.0f}, {140.0f, 64.0f}), "View")->gameObject();
  c.aim->AddComponent<rg::AimToggleButton>();
  c.fire = HoldButton(engine, "FireBtn", group, "Fire", "FireBullets", {-110.0f, 110.0f});
  c.fire->SetActive(false);
  c.stomp = CallButton(engine, "StompBtn", group, "Stomp", {-110.0f, 110.0f}, {120.0f, 120.0f}, robots, "Stomping");
  c.stomp->AddComponent<rg::Shortcut>()->action = "Stomp";
  c.stomp2 = CallButton(engine, "Stomp2Btn", group, "Quake", {-110.0f, 250.0f}, {120.0f, 120.0f}, robots, "StompHit2");
  c.stomp2->AddComponent<rg::Shortcut>()->action = "Quake";
  c.jump = HoldButton(engine, "JumpBtn", group, "Jump", "Jump", {-250.0f, 110.0f});
  // The in-level store's rocket pack turns the setting on that shows this control in aim mode.
  rg::Button* missile = Bind(kit::MakeButton(engine, "MissileBtn", group, "Missile", {1.0f, 0.0f}, {-250.0f, 250.0f}, {120.0f, 120.0f}), "Missile");
  missile->onClick.AddCall(robots, "FireMissile");
  c.missile = &missile->gameObject();
  c.missile->SetActive(false);
  // The rack's lock-on display: a mark over what it locks and how far that is.
  rg::GameObject* mark = kit::Box(engine, "LockMark", group, {0.0f, 0.0f}, {0.0f, 0.0f}, {56.0f, 56.0f});
  c.lockMark = mark->AddComponent<rg::Image>();
  c.lockMark->raycastTarget = false;
  mark->AddComponent<APECursor>();
  mark->SetActive(false);
  c.lockDistance = kit::Label(engine, "LockDistance", group, "", {0.0f, 0.0f}, {0.0f, 0.0f}, {120.0f, 30.0f}, 22);
  c.lockDistance->raycastTarget = false;
  c.lockDistance->gameObject().SetActive(false);
  return c;
}

// The robot's homing missile: it bursts on what it strikes and hurts the enemies around it,
// never the player who fired it.
rg::GameObject* PlayerMissile(rg::Engine& engine) {
  rg::GameObject* blast = engine.CreateObject("RocketBlast");
  blast->SetActive(false);
  art::ExplosionBurst(*blast, 1.2f);
  auto* push = blast->AddComponent<Explosion>();
  push->Force = 600;
  push->Radius = 5;
  push->Sounds = {art::Explosion()};
  rg::GameObject* rocket = engine.CreateObject("PlayerRocket");
  rocket->SetActive(false);
  rocket->AddComponent<rg::SphereCollider>()->SetRadius(0.2f);
  auto* body = rocket->AddComponent<rg::Rigidbody>();
  body->SetUseGravity(false);
  body->SetMass(1.0f);
  Look(*rocket, rg::Shape::Capsule, {0.25f, 0.25f, 0.8f}, rg::Vec3(0.0f), {0.9f, 0.35f, 0.2f, 1.0f});
  rg::GameObject* trail = engine.CreateObject("Trail", &rocket->transform());
  trail->transform().SetLocalPosition({0.0f, 0.0f, -0.4f});
  trail->transform().SetLocalEulerAngles({0.0f, 180.0f, 0.0f});
  art::SmokeTrail(*trail);
  world::MakeProjectile(*rocket);
  auto* warhead = rocket->AddComponent<Damage>();
  warhead->Explosive = true;
  warhead->ExplosionRadius = 4.0f;
  warhead->Effect = blast;
  auto* homing = rocket->AddComponent<MoverMissile>();
  homing->Speed = homing->SpeedMax = 2000.0f;  // times the physics step: 40 units a second
  homing->Noise = rg::Vec3(0.3f);
  homing->Damping = 4.0f;
  homing->LifeTime = 5.0f;
  return rocket;
}

// A rack of homing missiles on the robot's left shoulder: aimed through the screen, it locks on
// to the enemy the player keeps in view.
void RigMissiles(rg::Engine& engine, rg::GameObject& body, const Controls& c, rg::GameObject& missile) {
  rg::GameObject* rack = Part(engine, "MissileRack", body.transform(), {-0.6f, 2.2f, 0.3f});
  auto* launcher = rack->AddComponent<WeaponLauncher>();
  launcher->Missile = &missile;
  launcher->Owner = &body;
  launcher->IgnoreTag = {"Player"};
  launcher->Seeker = true;
  launcher->OnScreenAiming = true;
  launcher->DistanceLock = 120.0f;
  launcher->TimeToLock = 0.8f;
  launcher->AimDirection = 0.9f;
  launcher->FireRate = 0.6f;
  launcher->Spread = 0.0f;
  launcher->Ammo = launcher->AmmoMax = 4;
  launcher->ReloadTime = 3.0f;
  launcher->SoundGun = {art::MissileLaunch()};
  launcher->KeepShotsReady();  // it wakes when the rocket pack is bought
  launcher->TargetLockOnTexture = rg::Sprite::Create("LockingOn", 1, 1, {255, 210, 60, 200});
  launcher->TargetLockedTexture = rg::Sprite::Create("LockedOn", 1, 1, {255, 50, 40, 230});
  launcher->LockMark = c.lockMark;
  launcher->LockDistance = c.lockDistance;
  launcher->ShowHUD = false;
  auto* voice = rack->AddComponent<rg::AudioSource>();
  voice->playOnAwake = false;
  voice->spatialBlend = 1.0f;
  rack->AddComponent<WeaponController>()->TargetTag = {"Enemy"};
}

// The robot's own parts on `body` and its controller, driven by `c` and watching through `rig`.
// `weight` from 0 (the lightest of the roster) to 1 (the heaviest) sets how its steps sound.
PlayerController* RigRobot(rg::Engine& engine, rg::GameObject& body, const Controls& c, rg::GameObject& rig,
                           rg::Transform& view, float weight) {
  rg::Transform& b = body.transform();
  auto* voice = body.AddComponent<rg::AudioSource>();
  voice->playOnAwake = false;
  voice->spatialBlend = 1.0f;
  if (auto* input = body.GetComponent<ThirdPersonUserControlPell>()) input->m_Cam = &view;

  rg::GameObject* walkMount = Part(engine, "CamMount", b, {0.0f, 2.7f, -4.7f});
  // Over the right shoulder and clear of the head, whatever the robot's size: a view that sits
  // too close to the middle has the head fill a quarter of it.
  const rg::Transform* head = FindPart(b, "Head");
  const float headHeight = head ? std::max(1.2f, b.InverseTransformPoint(head->position()).y) : 2.0f;
  rg::GameObject* aimMount =
      Part(engine, "AimMount", b, {0.75f * headHeight, headHeight + 0.45f, -1.5f * headHeight});
  // The model's torso, gun arm and gun, when it has them. The torso's joint is turned a quarter
  // about the vertical so that its own z axis runs across the body: the aim pose writes the
  // view's pitch into that angle, and the torso leans with the view.
  rg::Transform* modelTorso = FindPart(b, "UpperBody");
  rg::Transform* modelArm = modelTorso ? FindPart(*modelTorso, "UpperArm") : nullptr;
  rg::Transform* modelGun = modelArm ? FindPart(*modelArm, "Gun") : nullptr;
  rg::GameObject* upperBody = modelTorso ? &modelTorso->gameObject() : Part(engine, "UpperBody", b, {0.0f, 1.3f, 0.0f});
  rg::GameObject* upperArm = modelArm ? &modelArm->gameObject() : Part(engine, "UpperArm", upperBody->transform(), {0.55f, 0.4f, 0.0f});
  rg::GameObject* pivot = Part(engine, "AimPivot", b, {0.0f, 1.6f, 0.0f});
  rg::GameObject* gun = modelGun ? &modelGun->gameObject() : Part(engine, "Gun", b, {0.6f, 1.5f, 0.3f});
  if (!modelGun) Look(*gun, rg::Shape::Box, {0.22f, 0.22f, 1.1f}, {0.0f, 0.0f, 0.4f}, kGunColor);
  gun->SetActive(false);
  // The muzzle rides on the gun arm, at the barrel's end, so that it stays where the shots
  // leave whether the gun shows or not.
  rg::GameObject* muzzlePoint = nullptr;
  if (rg::Transform* barrel = modelGun ? FindPart(*modelGun, "Barrel") : nullptr) {
    const rg::ShapeRenderer* tube = barrel->gameObject().GetComponent<rg::ShapeRenderer>();
    const float length = tube ? tube->size.z : 0.0f;
    const rg::Vec3 end = barrel->TransformPoint({0.0f, 0.0f, length});
    muzzlePoint = Part(engine, "BulletSpawnPoint", upperArm->transform(), upperArm->transform().InverseTransformPoint(end));
  } else {
    muzzlePoint = Part(engine, "BulletSpawnPoint", b, {0.6f, 1.5f, 1.0f});
  }
  rg::GameObject* flash = Part(engine, "Muzzle", muzzlePoint->transform(), {0.0f, 0.0f, 0.0f});
  rg::GameObject* tracers = Part(engine, "Bullets", muzzlePoint->transform(), {0.0f, 0.0f, 0.0f});
  // The sparks fly where the aim ray strikes, in the world rather than on the robot.
  rg::GameObject* sparks = engine.CreateObject(body.name() + "ImpactSparks");
  auto shockwave = [&](const char* name, float radius) {
    rg::GameObject* ring = Part(engine, name, b, {0.0f, 0.1f, 0.0f});
    ring->transform().SetLocalEulerAngles({-90.0f, 0.0f, 0.0f});  // its forward axis points up
    art::StompBlast(*ring, radius);
    ring->SetActive(false);
    return ring;
  };

  auto* robot = body.AddComponent<PlayerController>();
  robot->gunMesh = gun;
  robot->crossHair = c.crossHair;
  robot->muzzle = art::MuzzleFlash(*flash);
  robot->bullets = art::Tracers(*tracers, kTracerSpeed);
  robot->impactSparks = art::ImpactSparks(*sparks);
  robot->gunSound = art::Gunshot();
  robot->impactSound = art::BulletImpact();
  robot->bulletSpawnPoint = &muzzlePoint->transform();
  robot->fireButton = c.fire;
  robot->touchPannal = c.touch;
  robot->stompButton = c.stomp;
  robot->stompButton2 = c.stomp2;
  robot->fireModeBtn = c.fireMode;
  robot->overRideSprite = rg::Sprite::Create("AimingModeBtn", 1, 1, {90, 220, 120, 255});
  robot->missileButton = c.missile;
  robot->jumpBtn = c.jump;
  robot->disableControlles = {&c.fireMode->gameObject(), c.aim, c.stomp, c.stomp2, c.jump};
  robot->playerUperBody = &upperBody->transform();
  robot->playerUperArm = &upperArm->transform();
  // The model's own rest angles of the torso joint; the gun arm raised level to the front.
  robot->uperBodyRotation = modelTorso ? modelTorso->localEulerAngles() : rg::Vec3(0.0f);
  robot->uperArmRotation = modelArm ? rg::Vec3(-90.0f, 0.0f, 0.0f) : rg::Vec3(0.0f);
  robot->dumyUperRotation = &pivot->transform();
  robot->mainCam = &rig.transform();
  robot->camTargetObject = {&walkMount->transform(), &aimMount->transform()};
  robot->camShakeBackSpeed = kAimSettle;
  robot->stompSound = art::StompThud();
  robot->stompObj = shockwave("StompEffect", kStompRadius);
  robot->stompObj2 = shockwave("Stomp2Effect", kStompRadius);
  robot->radius_ = kStompRadius;
  // The crosshair stops at a wall: nothing behind a building is aimed at or hit.
  robot->layerMask = PlayerController::kDefaultAimLayers | rg::Physics::LayerBit(kBuildingLayer);
  robot->leftFootStep = art::FootStep(0, weight);
  robot->rightFootStep = art::FootStep(1, weight);
  return robot;
}

}  // namespace

rg::GameObject* BuildCameraRig(rg::Engine& engine, const std::vector<rg::GameObject*>& bodies) {
  rg::GameObject* rig = engine.CreateObject("PlayerCamera");
  auto* follow = rig->AddComponent<FollowCameraPell>();
  // A building between the character and the camera pulls the camera in, never into the wall.
  follow->lineOfSightMask = rg::Physics::LayerBit(kBuildingLayer);
  for (rg::GameObject* body : bodies) follow->Players.emplace_back(body);
  if (!bodies.empty()) follow->Target = bodies.front();
  auto* look = rig->AddComponent<SmoothMouseLook>();
  // The chosen character is known when the scene is built: the menus chose it before loading.
  const int chosen = GameManager::Instance().CurrentPlayer;
  if (chosen >= 1 && chosen <= static_cast<int>(bodies.size()))
    look->playerObj = &bodies[static_cast<size_t>(chosen - 1)]->transform();
  look->SetEnabled(false);
  rig->AddComponent<ShakeObject>();
  rig->AddComponent<FreeOrbitCamera>()->SetEnabled(false);
  rg::GameObject* holder = engine.CreateObject("CameraHolder", &rig->transform());
  rg::GameObject* view = engine.CreateObject("Main Camera", &holder->transform());
  view->SetTag("MainCamera");
  view->AddComponent<rg::Camera>();

  rg::GameObject* toggle = engine.CreateObject("AimCameraState");
  toggle->AddComponent<AimCameraState>()->PlayerCamera = rig;
  return rig;
}

void BuildRobots(rg::Engine& engine, rg::Transform& canvas, const rg::GameObject* coveredBy,
                 const std::vector<rg::GameObject*>& bodies, rg::GameObject& rig) {
  rg::GameObject* group = kit::Panel(engine, "RobotControls", canvas, true, false);
  if (coveredBy) group->transform().SetSiblingIndex(coveredBy->transform().GetSiblingIndex());
  auto* robots = group->AddComponent<ActiveRobot>();
  const Controls controls = BuildControls(engine, group->transform(), *robots);
  if (auto* aim = controls.aim->GetComponent<rg::AimToggleButton>())
    if (rg::GameObject* state = engine.FindByPath("/AimCameraState"))
      aim->onPressed.AddCall(*state->GetComponent<AimCameraState>(), "MyCameraState");
  rg::Transform* view = rig.transform().childCount() > 0 && rig.transform().GetChild(0)->childCount() > 0
                            ? rig.transform().GetChild(0)->GetChild(0)
                            : nullptr;
  rg::GameObject* missile = PlayerMissile(engine);
  // The roster runs from the lightest machine to the heaviest.
  for (size_t i = 0; i < bodies.size() && view; ++i) {
    const float weight = bodies.size() > 1 ? static_cast<float>(i) / static_cast<float>(bodies.size() - 1) : 0.5f;
    robots->Robots.emplace_back(RigRobot(engine, *bodies[i], controls, rig, *view, weight));
    RigMissiles(engine, *bodies[i], controls, *missile);
  }
}

}  // namespace content
