// The help screen's list of controls, for the device the player uses: the keys (as rebound)
// and mouse buttons, the gamepad's buttons and sticks, or the on-screen controls of a touch
// screen. It follows the player: a press on another device shows that device's list.
#pragma once

#include "platform/core/component.h"
#include "platform/input/input_system.h"
#include "platform/ui/ui.h"

#include <string>

// A few lines, a heading first: "Keyboard and mouse\nMove W A S D · Jump Space · ...".
std::string BindingsText(const rg::InputBindings& bindings, rg::InputDevice device);

// Keeps its text showing the list for the device in use.
class BindingsHelp : public rg::Component {
  RG_COMPONENT(BindingsHelp, rg::Component)
  rg::Ref<rg::Text> text;

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void Show();
  int shownVersion_ = -1;
  rg::InputDevice shownDevice_ = rg::InputDevice::KeyboardMouse;
};
