/*
 * Turns one command line into player input: a click is resolved to a point on the screen and
 * queued on the input system, while axis and button commands change the virtual input at once.
 * GiveInput parses the line and hands a click to PressControl, which stops at the first check that
 * fails and leaves the reason in `error`. Neither steps the engine, so the caller has to run
 * frames before a queued click can land.
 */
#include "app/player_input.h"

#include "app/script.h"
#include "platform/core/engine.h"
#include "platform/input/virtual_input.h"
#include "platform/input/input_system.h"
#include "platform/ui/ui.h"

namespace app {

bool PressControl(rg::Engine& engine, const std::string& path, bool toggle, std::string& error) {
  rg::GameObject* target = engine.FindByPath(path);
  if (!target) {
    error = "no object at " + path;
    return false;
  }
  rg::Selectable* control = toggle ? static_cast<rg::Selectable*>(target->GetComponent<rg::Toggle>())
                                   : static_cast<rg::Selectable*>(target->GetComponent<rg::Button>());
  if (!control) {
    error = std::string("no ") + (toggle ? "toggle" : "button") + " at " + path;
    return false;
  }
  if (!target->activeInHierarchy()) {
    error = path + " is not active";
    return false;
  }
  if (!control->IsInteractable()) {
    error = path + " is not interactable";
    return false;
  }
  rg::UISystem& ui = engine.System<rg::UISystem>();
  // Layout comes before the centre and the raycast, so that both work from the current rectangles.
  ui.Layout();
  const std::optional<rg::Vec2> at = ui.ScreenCenter(*target);
  if (!at) {
    error = path + " is not on a canvas";
    return false;
  }
  const rg::Vec2 centre = *at;
  rg::GameObject* top = ui.Raycast(centre);
  // A hit on a descendant counts as well: a label lying over its own button does not cover it.
  if (!top || !top->transform().IsChildOf(target->transform())) {
    error = path + " is covered by " + (top ? top->Path() : std::string("nothing that takes the pointer"));
    return false;
  }
  engine.System<rg::InputSystem>().QueueClick(centre);
  return true;
}

Input GiveInput(rg::Engine& engine, const std::string& line, std::string& error) {
  ScriptError parseError{};
  const std::optional<ScriptCommand> command = ParseLine(line, 1, parseError);
  if (!command) {
    error = parseError.reason;
    return Input::NotInput;
  }
  switch (command->kind) {
    case CommandKind::Click:
      return PressControl(engine, command->path, false, error) ? Input::Given : Input::Refused;
    case CommandKind::Axis:
      rg::VirtualInput::SetAxis(command->path, static_cast<float>(command->number));
      return Input::Given;
    case CommandKind::Press:
      rg::VirtualInput::PressButton(command->path);
      return Input::Given;
    case CommandKind::Release:
      rg::VirtualInput::ReleaseButton(command->path);
      return Input::Given;
    // A line can parse and still end here: `toggle` and `wait` are script commands but not
    // accepted as input.
    default:
      error = "not a player's input";
      return Input::NotInput;
  }
}

}  // namespace app
