#include "content/scenes/controls.h"

#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/input/input_bindings.h"
#include "platform/ui/selectable.h"
#include "platform/ui/shortcut.h"
#include "platform/ui/ui_system.h"

RG_REGISTER(content::PauseOnFocusLoss)

namespace content {

void DefineLevelControls(rg::InputBindings& bindings) {
  using K = rg::KeyCode;
  // While the game runs the D-pad belongs to these actions; it moves the focus only while the
  // game stands still (a pause, a result screen) or in the menus.
  bindings.Define("Aim", "Aim", K::Q, {K::GamepadLeftTrigger}, 1);
  bindings.Define("View", "Camera view", K::V, {K::GamepadLeftShoulder});
  bindings.Define("Stomp", "Stomp", K::E, {K::GamepadY});
  bindings.Define("Quake", "Quake", K::R, {K::GamepadRightShoulder});
  bindings.Define("Missile", "Missile", K::G, {K::GamepadY});  // shown only while aiming, when Stomp is not
  bindings.Define("Car", "Car / robot", K::T, {K::GamepadDpadUp});
  bindings.Define("Web", "Web", K::X, {K::GamepadDpadLeft});
  bindings.Define("Refill", "Refill health", K::H, {K::GamepadDpadDown});
  bindings.Define("Store", "Coin store", K::B, {K::GamepadDpadRight});
  // On a phone Escape is the system's back key, and the level's exit question owns it.
  const bool phone = rg::Application::platform() == rg::RuntimePlatform::Android;
  bindings.Define("Pause", "Pause / resume", phone ? K::None : K::Escape, {K::GamepadStart});
  bindings.Define("Confirm", "Confirm", K::Return, {K::GamepadA});
  // Closes the screen on top (the settings), as a phone's back button would.
  bindings.Define("Back", "Back", K::Backspace, {K::GamepadB});
}

rg::Button* Bind(rg::Button* control, std::string_view action) {
  control->gameObject().AddComponent<rg::Shortcut>()->action = action;
  return control;
}

void PauseOnFocusLoss::Update() {
  const bool focused = rg::Application::isFocused();
  // Only a running level pauses: a paused one, a briefing or a result panel already waits.
  if (wasFocused_ && !focused && rg::Time::timeScale() > 0.0f) engine().System<rg::UISystem>().Press(gameObject());
  wasFocused_ = focused;
}

}  // namespace content
