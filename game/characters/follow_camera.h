// The gameplay view's camera rig: a root object carrying the three components below, with the
// rendering camera as the first child of the root's first child.
//
// FollowCameraPell trails the chosen character in walking mode; SmoothMouseLook turns the rig
// from the look axes while the robot aims (the robot then mounts the rig on itself and switches
// the two); ShakeObject jolts the rig for a moment when a stomp lands. At most one of the two
// placement components is enabled at a time.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

#include <vector>

class FollowCameraPell : public rg::Component {
  RG_COMPONENT(FollowCameraPell, rg::Component)

  // ---- content
  std::vector<rg::Ref<rg::GameObject>> Players;  // character k is element k - 1
  rg::Ref<rg::GameObject> Target;
  rg::Ref<rg::Transform> target;
  float smooth = 0.3f;    // seconds to catch up with the character's heading
  float distance = 5.0f;  // from the pivot when nothing stands in the way
  float height = 1.0f;    // of the pivot above the character's origin
  float Angle = 20.0f;    // fixed downward pitch
  uint32_t lineOfSightMask = 0;  // layers that pull the camera in; none by default

  // ---- working state
  float yVelocity = 0.0f;

  static constexpr float kUpright = 0.5f;  // cosine of the tilt past which a character stands on a wall

  void abcd();
  // The heading the camera turns to: the character's own, or for a character clinging to a
  // wall, the heading that faces the wall.
  static float Heading(const rg::Transform& character);
  // How far from `target` along `direction` the camera may stand: up to the first collider of
  // the mask, exactly on its surface, else the full distance.
  float AdjustLineOfSight(const rg::Vec3& target, const rg::Vec3& direction) const;

 protected:
  void Start() override;
  void LateUpdate() override;
};

class SmoothMouseLook : public rg::Component {
  RG_COMPONENT(SmoothMouseLook, rg::Component)

  rg::Ref<rg::Transform> playerObj;  // the character whose heading the look starts from
  float sensitivity = 3.5f;
  float sensitivityAmt = 3.5f;
  float minimumY = -85.0f;
  float maximumY = 85.0f;
  float rotationX = 0.0f;  // yaw offset, no limit
  float rotationY = 0.0f;  // pitch offset, positive looks up
  rg::Quat xQuaternion = rg::QuatIdentity();
  rg::Quat yQuaternion = rg::QuatIdentity();
  float smoothSpeed = 0.35f;  // share of the remaining turn made per sixtieth of a second
  float playerMovedTime = 0.0f;
  rg::Quat originalRotation = rg::QuatIdentity();
  rg::Ref<rg::Transform> myTransform;
  bool dzAiming = false;  // look input ignored while set
  bool invertVerticalLook = false;
  bool thirdPerson = false;  // compute the look but leave the rig alone

  // Restarts the look from the rig's current orientation, deaf to input for a second.
  void ResetCam();
  void Smooth();
  // The angle reduced modulo 360 keeping its sign, then limited to [min, max].
  static float ClampAngle(float angle, float min, float max);

 protected:
  void OnEnable() override;
  void Update() override;
};

class ShakeObject : public rg::Component {
  RG_COMPONENT(ShakeObject, rg::Component)

  float shakeTimer = 0.0f;   // the shake runs while this is 0 or more
  float shakeAmount = 0.0f;  // radius of each frame's jolt

  void ShakeCamera(float shakePower, float shakeDuration);

 protected:
  void Update() override;
};
