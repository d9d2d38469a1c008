#include "platform/input/key_code.h"

#include <array>
#include <cctype>

namespace rg {
namespace {

constexpr std::array<std::string_view, kKeyCount> kNames = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "Space", "Return", "Escape", "Backspace", "Tab", "Delete", "Insert", "Home", "End", "PageUp", "PageDown",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "GamepadA", "GamepadB", "GamepadX", "GamepadY", "GamepadLeftShoulder", "GamepadRightShoulder",
    "GamepadLeftTrigger", "GamepadRightTrigger", "GamepadBack", "GamepadStart", "GamepadLeftStick", "GamepadRightStick",
    "GamepadDpadUp", "GamepadDpadDown", "GamepadDpadLeft", "GamepadDpadRight",
};

struct Alias {
  std::string_view name;
  KeyCode key;
};
// Accepted for look-up only: "esc" gives KeyCode::Escape, which KeyName writes as "Escape".
constexpr Alias kAliases[] = {
    {"Up", KeyCode::UpArrow},        {"Down", KeyCode::DownArrow}, {"Left", KeyCode::LeftArrow},
    {"Right", KeyCode::RightArrow},  {"Enter", KeyCode::Return},   {"Esc", KeyCode::Escape},
    {"Alpha0", KeyCode::Alpha0},     {"Alpha1", KeyCode::Alpha1},  {"Alpha2", KeyCode::Alpha2},
    {"Alpha3", KeyCode::Alpha3},     {"Alpha4", KeyCode::Alpha4},  {"Alpha5", KeyCode::Alpha5},
    {"Alpha6", KeyCode::Alpha6},     {"Alpha7", KeyCode::Alpha7},  {"Alpha8", KeyCode::Alpha8},
    {"Alpha9", KeyCode::Alpha9},
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts matter: tolower is undefined for a negative char value other than EOF.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

std::string_view KeyName(KeyCode key) {
  const int index = static_cast<int>(key);
  return index >= 0 && index < kKeyCount ? kNames[index] : kNames[0];
}

std::optional<KeyCode> KeyFromName(std::string_view name) {
  // Starts at 1, so "None" gives nullopt just as an unknown name does.
  for (int i = 1; i < kKeyCount; ++i)
    if (SameIgnoringCase(kNames[i], name)) return static_cast<KeyCode>(i);
  for (const Alias& alias : kAliases)
    if (SameIgnoringCase(alias.name, name)) return alias.key;
  return std::nullopt;
}

bool KeyFromName(std::string_view name, KeyCode& out) {
  const std::optional<KeyCode> key = KeyFromName(name);
  // An unknown name leaves out as it was, so a caller can preset a default.
  if (key) out = *key;
  return key.has_value();
}

}  // namespace rg
