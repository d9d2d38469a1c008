// The level's actions on the keyboard, the mouse and a gamepad: each names the on-screen
// control(s) it presses, so every control of a level has a key, and a key does just what its
// control does. The player may rebind the keys (the settings screen); the pad's layout is fixed.
#pragma once

#include "platform/core/component.h"

#include <string_view>

namespace rg {
class Button;
class InputBindings;
}  // namespace rg

namespace content {

// Adds the level's actions (and their default keys) to the bindings, beside the on-screen input
// layer's own moves, jump and fire.
void DefineLevelControls(rg::InputBindings& bindings);

// Makes `action` press `control`.
rg::Button* Bind(rg::Button* control, std::string_view action);

// On the pause button: a level that loses the window's focus pauses, as the player would
// pause it before turning to another window.
class PauseOnFocusLoss : public rg::Component {
  RG_COMPONENT(PauseOnFocusLoss, rg::Component)

 protected:
  void Update() override;

 private:
  bool wasFocused_ = true;
};

}  // namespace content
