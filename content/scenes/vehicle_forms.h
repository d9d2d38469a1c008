// The gameplay scene's vehicle forms and wall-climber: the drivable cars of characters 1 to 3
// with their guns, the transformation models, the car camera rig, the player's health bar and
// refill, the change buttons and control sets, and the climber's web. Added on top of the
// characters and camera the scene already has.
#pragma once

#include "platform/core/component.h"

class Orv_GameController;

namespace rg {
class Engine;
}

// Keeps its object only when the chosen character is `player` (a control that belongs to that
// character alone, as the climber's web button), or, with `except`, only when it is not (the
// robots' controls, which the climber has no use for).
class PlayerOnlyControl : public rg::Component {
  RG_COMPONENT(PlayerOnlyControl, rg::Component)
  int player = 0;
  bool except = false;

 protected:
  void Start() override;
};

// Aims the climber's web from its place on the camera rig: along the view's heading, and up as
// far as the view looks up, but never below level. The follow camera looks down on the
// climber, and a web along that pitch would strike the ground a few units ahead.
class WebSight : public rg::Component {
  RG_COMPONENT(WebSight, rg::Component)

 protected:
  void LateUpdate() override;
};

namespace content {

// The climber is character 5: the robots with vehicles are 1 to 3, and 4 walks and fights as
// the other heavy robots do.
inline constexpr int kClimber = 5;

// Needs the controller's PlayerBody and PlayerCars, the scene's "Canvas" and its camera tagged
// "MainCamera" (the robots' rig); a missing one is logged and its part left out.
void BuildVehicleForms(rg::Engine& engine, Orv_GameController& controller);

}  // namespace content
