// Lets the keyboard, a gamepad or a mouse button press an on-screen control: the control on this
// object is pressed as a pointer would press it at its centre whenever the input bindings'
// action `action` goes down (see InputBindings in platform/input). So a key does exactly what
// the control does, and only when a player could press the control: shown, interactable and not
// covered. Several controls may share an action (the Pause and Resume buttons share "Pause"):
// one press presses the first of them that can take it, in the order they came on.
#pragma once

#include "platform/core/component.h"

#include <string>

namespace rg {

class Shortcut final : public Component {
  RG_COMPONENT(Shortcut, Component)

  std::string action;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace rg
