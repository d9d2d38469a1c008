// The player's own settings: the volumes, the look's sensitivity and direction, and the keys of
// the level's actions. Kept in the settings store, restored when the game starts and applied at
// once when the settings screen changes them. (The window remembers its own size, place and
// mode; the settings screen asks for those through rg::Screen.)
#pragma once

#include <string>

namespace rg {
class Engine;
class InputBindings;
struct BoundAction;
}  // namespace rg

namespace PlayerSettings {

inline constexpr const char* kMasterVolume = "MasterVolume";
inline constexpr const char* kMusicVolume = "MusicVolume";
inline constexpr const char* kEffectsVolume = "EffectsVolume";
inline constexpr const char* kLookSensitivity = "MouseSensitivity";
inline constexpr const char* kInvertLook = "InvertLook";
inline constexpr float kMinSensitivity = 0.2f;
inline constexpr float kMaxSensitivity = 3.0f;

// The setting that keeps an action's key: "Key.Stomp".
std::string KeySetting(const std::string& action);
// Gives each action the key its setting names; a setting that names no key, a gamepad button,
// or an action that is not there is reported and left out.
void LoadBindings(rg::InputBindings& bindings);
// Keeps every action's key (a rebinding changes two when keys are exchanged).
void SaveBindings(const rg::InputBindings& bindings);

// Reads the volumes and the look's settings into the engine's audio and input.
void Apply(rg::Engine& engine);

}  // namespace PlayerSettings
