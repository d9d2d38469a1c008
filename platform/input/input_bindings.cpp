#include "platform/input/input_bindings.h"

#include "platform/input/input_system.h"

namespace rg {

void InputBindings::Define(std::string_view name, std::string_view label, KeyCode key, std::array<KeyCode, 2> pads,
                           int mouseButton) {
  BoundAction* action = FindMutable(name);
  if (!action) action = &actions_.emplace_back();
  action->name = name;
  action->label = label;
  action->key = action->defaultKey = key;
  action->pads = pads;
  action->mouseButton = mouseButton;
  ++version_;
}

const BoundAction* InputBindings::Find(std::string_view name) const {
  for (const BoundAction& action : actions_)
    if (action.name == name) return &action;
  return nullptr;
}

BoundAction* InputBindings::FindMutable(std::string_view name) {
  return const_cast<BoundAction*>(static_cast<const InputBindings*>(this)->Find(name));
}

bool InputBindings::Rebind(std::string_view name, KeyCode key) {
  BoundAction* action = FindMutable(name);
  if (!action || key == KeyCode::None || IsGamepadButton(key)) return false;
  if (action->key == key) return true;
  for (BoundAction& other : actions_)
    if (&other != action && other.key == key) other.key = action->key;
  action->key = key;
  ++version_;
  return true;
}

void InputBindings::ResetToDefaults() {
  for (BoundAction& action : actions_) action.key = action.defaultKey;
  ++version_;
}

bool InputBindings::Held(const InputSystem& input, const BoundAction& action) const {
  for (KeyCode key : {action.key, action.pads[0], action.pads[1]})
    if (key != KeyCode::None && input.GetKey(key)) return true;
  return action.mouseButton >= 0 && input.GetMouseButton(action.mouseButton);
}

bool InputBindings::Down(const InputSystem& input, const BoundAction& action) const {
  for (KeyCode key : {action.key, action.pads[0], action.pads[1]})
    if (key != KeyCode::None && input.GetKeyDown(key)) return true;
  return action.mouseButton >= 0 && input.GetMouseButtonDown(action.mouseButton);
}

bool InputBindings::Held(const InputSystem& input, std::string_view name) const {
  const BoundAction* action = Find(name);
  return action && Held(input, *action);
}

bool InputBindings::Down(const InputSystem& input, std::string_view name) const {
  const BoundAction* action = Find(name);
  return action && Down(input, *action);
}

}  // namespace rg
