/*
 * Runs the robot's fighting: an aim mode that mounts the camera rig on the character, a trigger,
 * and stomps that push and damage what stands near. In aim mode FixedUpdate casts the view ray and
 * stores what it struck in hit, Update reads that for damage, sparks and sounds, and LateUpdate
 * turns the body to the view. Two flags steer it: shootingMode selects the aiming work, and
 * transforming marks a stomp in progress, during which neither a mode change nor a new stomp is
 * accepted. A stomp is released by a delayed call that its damage method schedules.
 */
#include "game/characters/player_controller.h"

#include "game/characters/follow_camera.h"
#include "game/characters/third_person_character.h"
#include "game/world/enemies.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/input/virtual_input.h"
#include "platform/io/settings.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/particle_system.h"
#include "platform/ui/ui.h"

// The stomp's delayed end is scheduled by the strings "UnStomp" and "UnStomp2", so renaming either
// method has to change this list and those strings together.
RG_REGISTER(PlayerController, RG_METHOD(GroundShootingMode), RG_METHOD(Stomping), RG_METHOD(StompHit),
            RG_METHOD(Damage), RG_METHOD(StompHit2), RG_METHOD(Damage1), RG_METHOD(UnStomp), RG_METHOD(UnStomp2),
            RG_METHOD(LeftFoot), RG_METHOD(RightFoot), RG_METHOD(EnableAllControlles),
            RG_METHOD(DisableAllControlles))

namespace {
// Past this angle between the view and the muzzle's aim the target is too close to point at:
// the gun goes to its rest pose instead of twisting round.
constexpr float kMaxGunTurn = 80.0f;
const rg::Vec3 kGunRestPose{265.0f, 130.0f, -140.0f};
constexpr float kStompShake = 0.08f;
constexpr float kStompShakeTime = 0.2f;
constexpr float kStompEnd = 2.0f;
constexpr float kStomp2End = 1.5f;
constexpr float kStompPush = 1000.0f;

void Show(const rg::Ref<rg::GameObject>& object, bool shown) { rg::SetActive(object, shown); }
}  // namespace

// ---------------------------------------------------------------- lifecycle

void PlayerController::OnEnable() {
  // A stomp cut short by disabling the component could leave the flag set, which would block
  // aiming and stomping from then on.
  transforming = false;
  EnableAllControlles();
}

void PlayerController::Start() {
  tpu = GetComponent<ThirdPersonUserControlPell>();
  anime = GetComponent<rg::Animator>();
  myAudio = GetComponent<rg::AudioSource>();
  const rg::Transform* rig = mainCam.Get();
  const rg::Transform* holder = rig && rig->childCount() > 0 ? rig->GetChild(0) : nullptr;
  if (holder && holder->childCount() > 0) camComponent = holder->GetChild(0)->gameObject().GetComponent<rg::Camera>();
  if (!camComponent)
    rg::Log::Error("PlayerController on " + gameObject().Path() +
                   ": the camera rig has no camera two levels down; the crosshair will not follow the aim");
  // The rig goes under the aim mount each time the player aims.
  if (camTargetObject.size() >= 2)
    if (rg::Transform* mount = camTargetObject[1].Get()) mount->ReserveChildren(1);
}

void PlayerController::Update() {
  // Fire runs outside aim mode too, so a trigger let go after the mode has ended still stops the
  // stream, the flash and the animation.
  Fire();
  if (shootingMode) SettleCamera();
}

void PlayerController::FixedUpdate() {
  if (shootingMode) Aim();
}

void PlayerController::LateUpdate() {
  if (shootingMode) PoseUpperBody();
}

// ---------------------------------------------------------------- modes

bool PlayerController::RigReady() const {
  const rg::Transform* rig = mainCam.Get();
  const bool ready = rig && rig->gameObject().GetComponent<FollowCameraPell>() &&
                     rig->gameObject().GetComponent<SmoothMouseLook>() && camTargetObject.size() >= 2 &&
                     camTargetObject[1];
  if (!ready)
    rg::Log::Error("PlayerController on " + gameObject().Path() +
                   " cannot aim: it needs the camera rig (with its follow and look components) and an aim mount "
                   "as its second camera target");
  return ready;
}

void PlayerController::GroundShootingMode() {
  // The toggle is ignored in both directions during a stomp, so aim mode can neither begin nor end
  // until the stomp is released.
  if (transforming) return;
  if (!shootingMode)
    EnterAimMode();
  else
    LeaveAimMode();
}

void PlayerController::EnterAimMode() {
  // The lines below use the rig, its two camera components and the mount without checking them, so
  // this test must stay first. A refusal changes nothing.
  if (!RigReady()) return;
  rg::Transform& rig = *mainCam;
  shootingMode = true;
  if (ThirdPersonUserControlPell* input = tpu.Get()) input->takeHorizontalInput = false;
  // The follow camera goes off before the look comes on, because both write the rig's rotation.
  rig.gameObject().GetComponent<FollowCameraPell>()->SetEnabled(false);
  SmoothMouseLook* look = rig.gameObject().GetComponent<SmoothMouseLook>();
  // ResetCam must run while the rig still has its old orientation, which it records as the start
  // of the look. Enabling the look sets its dead time again, and the Smooth scheduled by ResetCam
  // is what ends it.
  look->ResetCam();
  look->SetEnabled(true);
  rig.SetParent(camTargetObject[1].Get(), true);
  // Zero offset from the mount is the resting place in aim mode; SettleCamera draws the rig back
  // to it after a shake.
  rig.SetLocalPosition(rg::Vectors::zero);
  rig.SetLocalRotation(rg::QuatIdentity());
  SetAnimatorBool("Aim", true);
  Show(touchPannal, true);
  Show(crossHair, true);
  Show(TransformBtn, false);
  Show(jumpBtn, false);
  Show(fireButton, true);
  Show(stompButton, false);
  Show(stompButton2, false);
  if (rg::Button* toggle = fireModeBtn.Get())
    if (rg::Image* picture = toggle->gameObject().GetComponent<rg::Image>()) picture->overrideSprite = overRideSprite;
  if (rg::Settings::GetInt("bazokaActivated") == 1) Show(missileButton, true);
  Show(gunMesh, true);
}

void PlayerController::LeaveAimMode() {
  shootingMode = false;
  if (ThirdPersonUserControlPell* input = tpu.Get()) input->takeHorizontalInput = true;
  // The rig and its components are checked again here, since they may have gone since the mode was
  // entered; the rest of the mode is still undone without them.
  if (rg::Transform* rig = mainCam.Get()) {
    rig->SetParent(nullptr, true);
    if (auto* look = rig->gameObject().GetComponent<SmoothMouseLook>()) look->SetEnabled(false);
    // The follow camera comes on whichever camera was in use before aiming. AimCameraState allows
    // for this: both of its cameras may then be enabled, and its next press returns to following.
    if (auto* follow = rig->gameObject().GetComponent<FollowCameraPell>()) follow->SetEnabled(true);
  }
  SetAnimatorBool("Aim", false);
  Show(touchPannal, false);
  Show(crossHair, false);
  Show(fireButton, false);
  Show(stompButton, true);
  Show(stompButton2, true);
  if (rg::Button* toggle = fireModeBtn.Get())
    if (rg::Image* picture = toggle->gameObject().GetComponent<rg::Image>()) picture->overrideSprite.reset();
  Show(missileButton, false);
  Show(gunMesh, false);
  Show(jumpBtn, true);
  Show(TransformBtn, true);
  // Aim and PoseUpperBody stop with the mode, so without these resets the crosshair and the pivot
  // would keep the pose of the last aim.
  if (rg::GameObject* cross = crossHair.Get()) cross->transform().SetLocalPosition(rg::Vectors::zero);
  if (rg::Transform* pivot = dumyUperRotation.Get()) pivot->SetLocalRotation(rg::QuatIdentity());
  if (rg::ParticleSystem* stream = bullets.Get()) stream->transform().SetLocalRotation(rg::QuatIdentity());
}

// ---------------------------------------------------------------- the gun

void PlayerController::Aim() {
  const rg::Transform* rig = mainCam.Get();
  if (!rig) return;
  const rg::Vec3 forward = rig->forward();
  const bool struck = rg::Physics::Raycast(rig->position(), forward, hit, kAimRayLength, layerMask);
  // Fire and SoundAndSparks read hit later, so a miss has to empty it; otherwise a shot into the
  // open could still damage something struck earlier.
  if (!struck) hit = {};
  // With nothing in the way (the open sky, the far end of a level) the gun still points where
  // the view looks, so that its shots fly that way and not wherever the arm's pose left it.
  const rg::Vec3 aimPoint = struck ? hit.point : rig->position() + forward * kAimRayLength;
  if (const rg::Camera* view = camComponent.Get())
    if (rg::GameObject* cross = crossHair.Get()) {
      const auto* ui = engine().FindSystem<rg::UISystem>();
      const rg::Vec2 screen = ui ? ui->screenSize() : rg::UISystem::kDefaultScreenSize;
      cross->transform().SetPosition(view->WorldToScreenPoint(aimPoint, screen));
    }
  rg::Transform* muzzlePoint = bulletSpawnPoint.Get();
  if (muzzlePoint) muzzlePoint->LookAt(aimPoint, rg::Vectors::up);
  if (rg::GameObject* gun = gunMesh.Get()) gun->transform().LookAt(aimPoint, rg::Vectors::up);
  // The test needs the LookAt above, as it measures the muzzle's new direction. With the view
  // looking along +z from the origin, a muzzle at (0.5, 0, 1.5) and an aim point at (0, 0, 1), the
  // muzzle would point 135 degrees away from the view, so both it and the gun take their rest
  // poses.
  if (muzzlePoint && rg::Angle(forward, muzzlePoint->forward()) > kMaxGunTurn) {
    muzzlePoint->SetLocalRotation(rg::QuatIdentity());
    if (rg::GameObject* gun = gunMesh.Get()) gun->transform().SetLocalEulerAngles(kGunRestPose);
  }
}

void PlayerController::Fire() {
  // groundShooting holds the trigger state acted on last, so the branches run only on a change:
  // ten held frames enter the first branch once, and the first released frame enters the second.
  const bool held = rg::VirtualInput::GetButton("FireBullets");
  if (held && !groundShooting) {
    groundShooting = true;
    SetAnimatorBool("Shoot", true);
    // One hit per press: holding the trigger keeps the stream going without more damage.
    if (rg::Collider* target = hit.collider())
      target->gameObject().SendMessage("ApplyDamage", kGunDamage, rg::SendMessageOptions::DontRequireReceiver);
    if (rg::ParticleSystem* stream = bullets.Get()) stream->Play();
    if (rg::ParticleSystem* flash = muzzle.Get()) flash->Play();
  } else if (!held && groundShooting) {
    groundShooting = false;
    SetAnimatorBool("Shoot", false);
    if (rg::ParticleSystem* stream = bullets.Get()) stream->Stop();
    if (rg::ParticleSystem* flash = muzzle.Get()) flash->Stop();
    if (const rg::Transform* muzzlePoint = bulletSpawnPoint.Get(); muzzlePoint && muzzlePoint->childCount() > 0)
      muzzlePoint->GetChild(0)->SetLocalPosition(rg::Vectors::zero);
  }
  SoundAndSparks();
}

// Feedback only: the shots' damage stays one hit per press.
void PlayerController::SoundAndSparks() {
  // A released trigger counts as striking nothing, so the sparks stop the same way as when the aim
  // leaves a target.
  rg::Collider* struck = groundShooting ? hit.collider() : nullptr;
  if (rg::ParticleSystem* sparks = impactSparks.Get()) {
    if (struck) sparks->transform().SetPosition(hit.point);
    if (struck && !sparks->isPlaying()) sparks->Play();
    if (!struck && sparks->isPlaying()) sparks->Stop();
  }
  if (!groundShooting) return;
  const float now = rg::Time::time();
  if (now < nextGunSound) return;
  // The next sound is timed from this frame, not from the moment it was due. With an interval of
  // 0.1 s and frames at 1.00, 1.06 and 1.12, it plays at 1.00 and 1.12 and is next due at 1.22.
  // The impact sound shares this pace.
  nextGunSound = now + gunSoundInterval;
  PlayOnce(gunSound);
  if (struck && impactSound) rg::AudioSource::PlayClipAtPoint(impactSound, hit.point, 0.7f, 160);
}

void PlayerController::SettleCamera() {
  rg::Transform* rig = mainCam.Get();
  if (!rig) return;
  // A frame of 0.02 s at a speed of 5 removes a tenth of the offset; the clamp keeps a long frame
  // from carrying the rig past the mount.
  const float t = rg::Clamp01(rg::Time::deltaTime() * camShakeBackSpeed);
  const rg::Vec3 offset = rig->localPosition();
  rig->SetLocalPosition(offset + (rg::Vectors::zero - offset) * t);
}

void PlayerController::PoseUpperBody() {
  rg::Transform* pivot = dumyUperRotation.Get();
  if (pivot) uperBodyRotation.z = pivot->eulerAngles().x;
  if (rg::Transform* body = playerUperBody.Get()) body->SetLocalEulerAngles(uperBodyRotation);
  if (rg::Transform* arm = playerUperArm.Get()) arm->SetLocalEulerAngles(uperArmRotation);
  const rg::Transform* rig = mainCam.Get();
  if (!rig) return;
  // The angles are copied before the character turns: the rig is mounted on it and turns along, so
  // reading them afterwards would give a different view.
  const rg::Vec3 view = rig->eulerAngles();
  transform().SetEulerAngles({0.0f, view.y, 0.0f});
  if (pivot) {
    const rg::Vec3 own = pivot->eulerAngles();
    pivot->SetEulerAngles({view.x, own.y, own.z});
  }
}

// ---------------------------------------------------------------- stomps

void PlayerController::Stomping() {
  if (transforming) return;
  // The flag stays set until UnStomp or UnStomp2 runs. Damage and Damage1 schedule those; StompHit
  // and StompHit2 do not.
  transforming = true;
  if (rg::Animator* animator = anime.Get()) animator->SetTrigger("Stomp");
}

void PlayerController::Impact(const char* trigger, const rg::Ref<rg::GameObject>& effect) {
  // A hit that arrives without Stomping starts the stomp itself; within a running stomp the
  // trigger is not set again, and only the sound, effect and shake follow.
  if (!transforming) {
    transforming = true;
    if (rg::Animator* animator = anime.Get()) animator->SetTrigger(trigger);
  }
  PlayOnce(stompSound);
  Show(effect, true);
  if (rg::Transform* rig = mainCam.Get())
    if (auto* shake = rig->gameObject().GetComponent<ShakeObject>()) shake->ShakeCamera(kStompShake, kStompShakeTime);
}

void PlayerController::StompHit() { Impact("Stomp", stompObj); }
void PlayerController::StompHit2() { Impact("Stomp2", stompObj2); }

// The blast lands at once, but the effect stays visible and the robot stays locked for kStompEnd
// seconds more, even if nothing was reached.
void PlayerController::Damage(float damage) {
  AreaDamage(damage);
  Invoke("UnStomp", kStompEnd);
}

void PlayerController::Damage1(float damage) {
  AreaDamage(damage);
  Invoke("UnStomp2", kStomp2End);
}

void PlayerController::UnStomp() {
  transforming = false;
  Show(stompObj, false);
}

void PlayerController::UnStomp2() {
  transforming = false;
  Show(stompObj2, false);
}

void PlayerController::AreaDamage(float damage) {
  const rg::Vec3 centre = transform().position();
  // Held weakly: a receiver may destroy what the blast reached.
  rg::Physics::OverlapSphere(centre, radius_, stompFound_, rg::Physics::kAllLayers);
  // The found colliders are copied into weak references before the first message goes out, so one
  // destroyed along the way reads as null and is skipped.
  stompReached_.assign(stompFound_.begin(), stompFound_.end());
  for (const rg::Ref<rg::Collider>& ref : stompReached_) {
    rg::Collider* collider = ref.Get();
    if (!collider) continue;
    rg::GameObject& object = collider->gameObject();
    // The sphere covers all layers, so the name does the filtering. The Rigidbody must sit on the
    // same object as the collider; a parent's body is not looked for.
    if (object.name() != "Robot") continue;
    rg::Rigidbody* body = object.GetComponent<rg::Rigidbody>();
    if (!body) continue;
    if (body->isKinematic())
      PushKinematic(object, *body, centre);
    else
      body->AddExplosionForce(kStompPush, centre, radius_, 0.0f, rg::ForceMode::Force);
    // The message goes last because its receiver may destroy the object, which the push above
    // still needs.
    object.SendMessage("ApplyDamage", damage, rg::SendMessageOptions::DontRequireReceiver);
  }
}

// Physics leaves a kinematic body where it is: it gets the same change of speed that the push
// would give a free body of its mass in one step, as a slide along the ground.
void PlayerController::PushKinematic(rg::GameObject& object, const rg::Rigidbody& body, const rg::Vec3& centre) const {
  const rg::Vec3 away = body.worldCenterOfMass() - centre;
  const float distance = glm::length(away);
  // The sphere can touch a collider whose centre of mass lies outside it; the share below would
  // then be negative and pull the body inwards.
  if (radius_ > 0.0f && distance > radius_) return;
  const float share = radius_ > 0.0f ? 1.0f - distance / radius_ : 1.0f;
  rg::Vec3 direction(away.x, 0.0f, away.z);
  // A body straight above or below the centre has no horizontal direction to normalize, so it
  // slides backwards from its own facing.
  direction = glm::length(direction) > 0.0f ? glm::normalize(direction) : object.transform().forward() * -1.0f;
  // With a radius of 10, a distance of 4, a step of 0.02 s and a mass of 2, the share is 0.6 and
  // the speed 1000 * 0.6 * 0.02 / 2 = 6.
  Shove::Push(object, direction * (kStompPush * share * rg::Time::fixedDeltaTime() / body.mass()));
}

// ---------------------------------------------------------------- sounds and controls

void PlayerController::PlayOnce(const std::shared_ptr<rg::AudioClip>& sound) const {
  if (rg::AudioSource* source = myAudio.Get(); source && sound) source->PlayOneShot(sound);
}

void PlayerController::LeftFoot() { PlayOnce(leftFootStep); }
void PlayerController::RightFoot() { PlayOnce(rightFootStep); }

void PlayerController::SetAnimatorBool(const char* name, bool value) const {
  if (rg::Animator* animator = anime.Get()) animator->SetBool(name, value);
}

void PlayerController::EnableAllControlles() {
  for (const rg::Ref<rg::GameObject>& control : disableControlles) Show(control, true);
}

void PlayerController::DisableAllControlles() {
  for (const rg::Ref<rg::GameObject>& control : disableControlles) Show(control, false);
}
