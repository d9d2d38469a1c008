// Keys of the keyboard and a gamepad's buttons by name, as the window reports them and as
// scripts name them ("Escape", "C", "Space", "Return", "LeftShift", "UpArrow", "7", "GamepadA").
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace rg {

enum class KeyCode : uint8_t {
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Space, Return, Escape, Backspace, Tab, Delete, Insert, Home, End, PageUp, PageDown,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  // A gamepad's buttons, read like keys (the triggers are buttons once pulled past half way), so
  // that bindings, scripts and recordings name them the same way.
  GamepadA, GamepadB, GamepadX, GamepadY, GamepadLeftShoulder, GamepadRightShoulder,
  GamepadLeftTrigger, GamepadRightTrigger, GamepadBack, GamepadStart, GamepadLeftStick, GamepadRightStick,
  GamepadDpadUp, GamepadDpadDown, GamepadDpadLeft, GamepadDpadRight,
  Count
};

inline constexpr int kKeyCount = static_cast<int>(KeyCode::Count);

constexpr bool IsGamepadButton(KeyCode key) { return key >= KeyCode::GamepadA && key < KeyCode::Count; }

// The key's name: letters as "A", digits as "0".."9", the others as listed in the enum.
std::string_view KeyName(KeyCode key);
// Any case; digits also as "Alpha7", arrows also as "Up", "Enter" for Return, "Esc" for Escape.
// Empty for a name that is no key.
std::optional<KeyCode> KeyFromName(std::string_view name);
// The same, as the command line reads it: false (and `out` untouched) for no key.
bool KeyFromName(std::string_view name, KeyCode& out);

}  // namespace rg
