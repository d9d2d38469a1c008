// The aiming view of the robot form: the character package's free orbit camera, which circles
// the character from the look axes, and the aim-camera toggle that switches the camera rig
// between it and the follow camera, remembering the choice across level reloads.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

class FollowCameraPell;

namespace rg {
class AimToggleButton;
}

// Orbits `target` at `distance`, turned by "Mouse X" (yaw) and "Mouse Y" (pitch) and looking at
// a point `height` above the target's origin. Init re-targets it to the active player and
// starts the orbit from the rig's current heading. A rig mounted on something (the robot's
// aim mount) is not its to move.
class FreeOrbitCamera : public rg::Component {
  RG_COMPONENT(FreeOrbitCamera, rg::Component)

  rg::Ref<rg::Transform> target;
  float distance = 6.0f;
  float height = 1.5f;
  float xSpeed = 4.0f;  // degrees per unit of axis
  float ySpeed = 2.0f;
  float yMinLimit = -20.0f;
  float yMaxLimit = 70.0f;
  float yaw = 0.0f;
  float pitch = 15.0f;

  void Init();

 protected:
  void LateUpdate() override;
};

class AimCameraState : public rg::Component {
  RG_COMPONENT(AimCameraState, rg::Component)

  rg::Ref<rg::GameObject> PlayerCamera;  // the rig that carries both camera behaviours
  rg::Ref<FollowCameraPell> Follow;
  rg::Ref<FreeOrbitCamera> FreeCam;
  rg::Ref<rg::AimToggleButton> aimButton;
  bool konSa = false;  // the free (aim) camera is the chosen one

  void MainStartIt();
  void MyCameraState();
  void Kuta();
  void MyCameraStateUp();

 protected:
  void Start() override;

 private:
  bool Ready() const;
  void BackToFollow(bool forget);
};
