// What the player's keys, gamepad buttons and mouse buttons do: a table of named actions, each
// with a keyboard key, a gamepad button and optionally a mouse button. The game defines its
// actions once (with their defaults); the player may rebind an action's key, and the game keeps
// the table in its settings. Whatever reads an action (the on-screen input layer's moves, jump
// and fire; the interface's shortcuts) asks the table, so a rebinding reaches all of it at once.
#pragma once

#include "platform/input/key_code.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace rg {

class InputSystem;

struct BoundAction {
  std::string name;   // "Stomp"
  std::string label;  // what the settings and help screens show: "Stomp"
  KeyCode key = KeyCode::None;
  KeyCode defaultKey = KeyCode::None;
  std::array<KeyCode, 2> pads{KeyCode::None, KeyCode::None};  // gamepad buttons
  int mouseButton = -1;  // 0 left, 1 right, 2 middle; -1 none
};

class InputBindings {
 public:
  // Adds an action, or gives an existing one new defaults (its key returns to the default).
  void Define(std::string_view name, std::string_view label, KeyCode key, std::array<KeyCode, 2> pads = {},
              int mouseButton = -1);
  const BoundAction* Find(std::string_view name) const;
  const std::vector<BoundAction>& actions() const { return actions_; }

  // Gives `action` the key `key`. A key belongs to one action: the action that had it takes the
  // rebound action's old key in exchange, so that no action is left without one. False for an
  // unknown action, no key, or a gamepad button (the pad's layout is fixed).
  bool Rebind(std::string_view action, KeyCode key);
  void ResetToDefaults();

  // ---- readings, through the input's keys and buttons of this frame
  bool Held(const InputSystem& input, std::string_view action) const;
  bool Down(const InputSystem& input, std::string_view action) const;
  bool Held(const InputSystem& input, const BoundAction& action) const;
  bool Down(const InputSystem& input, const BoundAction& action) const;

  // Counts every change of the table, so a reader can tell when to read it again.
  int version() const { return version_; }

 private:
  BoundAction* FindMutable(std::string_view name);
  std::vector<BoundAction> actions_;
  int version_ = 0;
};

}  // namespace rg
