// The driver: reads the on-screen input layer every physics step and drives the CarController
// on the same object. "Horizontal" steers, "Vertical" throttles forward and, pulled back, brakes
// and then reverses; "Jump" pulls the handbrake. Switching the component off lets go of the
// controls, so a vehicle form that is left rolls to a stop instead of driving on by itself.
#pragma once

#include "platform/core/component.h"

#include <string>

namespace rg {

class CarUserControl final : public Component {
  RG_COMPONENT(CarUserControl, Component)

  std::string steeringAxis = "Horizontal";
  std::string throttleAxis = "Vertical";
  std::string handbrakeButton = "Jump";

 protected:
  void OnDisable() override;
  void FixedUpdate() override;
};

}  // namespace rg
