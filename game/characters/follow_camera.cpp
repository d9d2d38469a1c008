/*
 * Places and turns a camera rig whose transform three behaviours share. The trailing view rebuilds
 * the rig's pose from the character in LateUpdate and carries over only the yaw, which it damps.
 * The look gathers axis input into two angles in Update and eases the rig's rotation towards them.
 * The jolt adds an offset to whatever position the rig has and does not take it back, so the next
 * placement of the rig has to absorb it.
 */
#include "game/characters/follow_camera.h"

#include "game/gameplay/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/input/virtual_input.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"

#include <cmath>

RG_REGISTER(FollowCameraPell, RG_METHOD(abcd))
RG_REGISTER(SmoothMouseLook, RG_METHOD(ResetCam), RG_METHOD(Smooth))
RG_REGISTER(ShakeObject)

namespace {
constexpr float kFieldOfView = 60.0f;
constexpr float kDeadTime = 1.0f;          // seconds the look stays deaf after a reset
constexpr float kHeldAfterMove = 0.1f;     // seconds the rig stays level after the character moved
constexpr float kFramesPerSecond = 60.0f;  // the look's smoothing is tuned per sixtieth of a second
}  // namespace

// ---------------------------------------------------------------- follow

void FollowCameraPell::Start() {
  const int k = GameManager::Instance().CurrentPlayer;
  // CurrentPlayer 3 picks Players[2]; zero, a number above 5 or one past the end of the list keeps
  // the Target already set.
  if (k >= 1 && k <= 5 && k <= static_cast<int>(Players.size())) Target = Players[static_cast<size_t>(k - 1)];
  abcd();
}

// Resolves Target, an object, into target, the transform that LateUpdate reads, so a change of
// Target takes effect only after another call. With no character, target is cleared and the rig
// stays where it is.
void FollowCameraPell::abcd() {
  rg::GameObject* chosen = Target.Get();
  if (!chosen) {
    rg::Log::Warning("FollowCameraPell on " + gameObject().Path() + " has no character to follow");
    target.Reset();
    return;
  }
  target = &chosen->transform();
}

float FollowCameraPell::Heading(const rg::Transform& character) {
  // A character clinging to a wall has its up along the wall's normal and faces the wall; its
  // own heading then says nothing of where the open side is. The camera looks at the wall from
  // the open side, behind the character.
  if (glm::dot(character.up(), rg::Vectors::up) >= kUpright) return character.eulerAngles().y;
  // The up of a clinging character points out of the wall, so its opposite points into it: up (1,
  // 0, 0) gives facing (-1, 0, 0) and a heading of -90 degrees.
  const rg::Vec3 facing = -character.up();
  // Hanging upside down leaves no horizontal part to take a heading from.
  if (std::abs(facing.x) + std::abs(facing.z) <= 0.0f) return character.eulerAngles().y;
  return std::atan2(facing.x, facing.z) * rg::kRad2Deg;
}

float FollowCameraPell::AdjustLineOfSight(const rg::Vec3& pivot, const rg::Vec3& direction) const {
  rg::RaycastHit hit;
  if (lineOfSightMask != 0 && rg::Physics::Raycast(pivot, direction, hit, distance, lineOfSightMask))
    return hit.distance;
  return distance;
}

void FollowCameraPell::LateUpdate() {
  if (rg::Camera* view = gameObject().GetComponentInChildren<rg::Camera>()) view->fieldOfView = kFieldOfView;
  const rg::Transform* followed = target.Get();
  if (!followed) return;
  rg::Transform& rig = transform();
  const float yaw = rg::SmoothDampAngle(rig.eulerAngles().y, Heading(*followed), yVelocity, smooth, rg::Time::deltaTime());
  // The rotation is set before it is read back: the arm to the camera must follow the new yaw, or
  // the view would miss the pivot.
  rig.SetEulerAngles({Angle, yaw, 0.0f});
  const rg::Vec3 back = rig.rotation() * rg::Vectors::back;
  const rg::Vec3 pivot = followed->position() + rg::Vec3(0.0f, height, 0.0f);
  rig.SetPosition(pivot + back * AdjustLineOfSight(pivot, back));
}

// ---------------------------------------------------------------- look

void SmoothMouseLook::OnEnable() {
  if (rg::Rigidbody* body = GetComponent<rg::Rigidbody>()) body->SetFreezeRotation(true);
  myTransform = &transform();
  if (const rg::Transform* player = playerObj.Get()) {
    const rg::Vec3 heading = player->eulerAngles();
    originalRotation = rg::Euler(heading.x, heading.y, 0.0f);
  }
  sensitivityAmt = sensitivity;
  rotationX = rotationY = 0.0f;
  xQuaternion = yQuaternion = rg::QuatIdentity();
  // The dead time ends only through the Smooth that a reset schedules.
  dzAiming = true;
}

void SmoothMouseLook::ResetCam() {
  originalRotation = transform().rotation();
  rotationX = rotationY = 0.0f;
  dzAiming = true;
  Invoke("Smooth", kDeadTime);
}

void SmoothMouseLook::Smooth() { dzAiming = false; }

// With limits of -85 and 85, 370 becomes 10, and -450 becomes -90 and then -85.
float SmoothMouseLook::ClampAngle(float angle, float min, float max) {
  return rg::Clamp(std::fmod(angle, 360.0f), min, max);
}

void SmoothMouseLook::Update() {
  const float scale = rg::Time::timeScale();
  const float smoothDt = rg::Time::smoothDeltaTime();
  // This also keeps the division by scale below away from zero.
  if (scale <= 0.0f || smoothDt <= 0.0f) return;  // paused
  if (!dzAiming) {
    rotationX += rg::VirtualInput::GetAxis("Mouse X") * sensitivityAmt * scale;
    const float pitch = rg::VirtualInput::GetAxis("Mouse Y") * sensitivityAmt * scale;
    rotationY += invertVerticalLook ? -pitch : pitch;
  }
  // The limited angle is stored back, so input past the limit does not pile up and a reversed look
  // responds at once.
  rotationY = ClampAngle(rotationY, minimumY, maximumY);
  xQuaternion = rg::AngleAxis(rotationX, rg::Vectors::up);
  yQuaternion = rg::AngleAxis(rotationY, rg::Vectors::left);
  if (thirdPerson) return;
  rg::Transform* rig = myTransform.Get();
  if (!rig) return;
  if (rg::Time::time() > playerMovedTime + kHeldAfterMove) {
    // At normal speed a frame of 1/60 s gives 0.35 and one of 1/30 s gives 0.7; the clamp keeps
    // long frames from turning past the goal.
    const float t = rg::Clamp01(smoothSpeed * smoothDt * kFramesPerSecond / scale);
    rig->SetRotation(rg::Slerp(rig->rotation(), originalRotation * xQuaternion * yQuaternion, t));
  } else if (const rg::Transform* player = playerObj.Get()) {
    rig->SetEulerAngles({0.0f, player->eulerAngles().y, 0.0f});
  }
}

// ---------------------------------------------------------------- shake

void ShakeObject::ShakeCamera(float shakePower, float shakeDuration) {
  // A new shake replaces the power and time left of a running one; they do not add up.
  shakeAmount = shakePower;
  shakeTimer = shakeDuration;
}

void ShakeObject::Update() {
  if (shakeTimer < 0.0f) return;
  const rg::Vec2 jolt = rg::Random::InsideUnitCircle() * shakeAmount;
  rg::Transform& rig = transform();
  rig.SetPosition(rig.position() + rg::Vec3(jolt.x, jolt.y, 0.0f));
  shakeTimer -= rg::Time::deltaTime();
}
