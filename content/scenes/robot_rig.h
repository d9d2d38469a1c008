// The gameplay scene's robots: the camera rig that watches them, the robot's own parts (gun,
// muzzle, mounts, stomp effects) and its on-screen controls, shared by every robot body.
#pragma once

#include "platform/core/component.h"

#include <vector>

namespace rg {
class Engine;
class GameObject;
class Transform;
}  // namespace rg

class PlayerController;

namespace content {

// The robot controls call the robot in play: the bodies of every character carry a controller,
// and only the chosen one is active.
class ActiveRobot : public rg::Component {
  RG_COMPONENT(ActiveRobot, rg::Component)
  std::vector<rg::Ref<PlayerController>> Robots;

  void GroundShootingMode();
  void Stomping();
  void StompHit2();
  // The missile control: the robot in play fires its rack of homing missiles.
  void FireMissile();

 protected:
  // An aiming robot wants the mouse to turn its view: the pointer is captured while the robot
  // aims and the level runs, and let go in menus, on pause, and when the robot is gone. The
  // rack looks where the view looks, and its lock-on display shows only while the missile
  // control does.
  void LateUpdate() override;
  void OnDisable() override;

 private:
  PlayerController* InPlay() const;
};

// The camera rig "PlayerCamera" (follow, look, shake and the free orbit camera, with the
// camera tagged "MainCamera" two levels down) and the aim-camera toggle that switches it,
// following `bodies` (character k is element k - 1).
rg::GameObject* BuildCameraRig(rg::Engine& engine, const std::vector<rg::GameObject*>& bodies);

// The robot controls on `canvas`, placed just below `coveredBy` so that panels opened over the
// level cover them, and every body in `bodies` made a robot driven by them and watched by `rig`.
void BuildRobots(rg::Engine& engine, rg::Transform& canvas, const rg::GameObject* coveredBy,
                 const std::vector<rg::GameObject*>& bodies, rg::GameObject& rig);

}  // namespace content
