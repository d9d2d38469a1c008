/*
 * Carries the player's key bindings, volumes and look options between the stored settings and the
 * running engine. Bindings go both ways through LoadBindings and SaveBindings, which share the
 * setting names built by KeySetting; Apply only reads.
 */
#include "game/menus/player_settings.h"

#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input_system.h"
#include "platform/io/settings.h"

#include <algorithm>

namespace PlayerSettings {

// The action "Jump", for example, is stored under "Key.Jump".
std::string KeySetting(const std::string& action) { return "Key." + action; }

void LoadBindings(rg::InputBindings& bindings) {
  // Copied first: rebinding exchanges keys, which would otherwise move under the loop.
  const std::vector<rg::BoundAction> actions = bindings.actions();
  for (const rg::BoundAction& action : actions) {
    const std::string setting = KeySetting(action.name);
    // An action with no entry is not rebound, which matches SaveBindings writing entries only for
    // changed keys.
    if (!rg::Settings::HasKey(setting)) continue;
    const std::string name = rg::Settings::GetString(setting);
    const std::optional<rg::KeyCode> key = rg::KeyFromName(name);
    if (!key || !bindings.Rebind(action.name, *key))
      rg::Log::Warning("Setting " + setting + " names no key the keyboard has ('" + name + "'); " + action.label +
                       " keeps " + std::string(rg::KeyName(action.key)));
  }
}

void SaveBindings(const rg::InputBindings& bindings) {
  for (const rg::BoundAction& action : bindings.actions()) {
    const std::string setting = KeySetting(action.name);
    // A key back at its default loses its entry, so an old choice cannot return at the next load.
    if (action.key == action.defaultKey) {
      if (rg::Settings::HasKey(setting)) rg::Settings::DeleteKey(setting);
    } else {
      rg::Settings::SetString(setting, rg::KeyName(action.key));
    }
  }
}

void Apply(rg::Engine& engine) {
  // A missing volume counts as full, and stored values are held to 0 to 1: 1.7 becomes 1.
  auto volume = [](const char* key) { return std::clamp(rg::Settings::GetFloat(key, 1.0f), 0.0f, 1.0f); };
  rg::AudioSystem& audio = engine.System<rg::AudioSystem>();
  audio.masterVolume = volume(kMasterVolume);
  audio.musicVolume = volume(kMusicVolume);
  audio.effectsVolume = volume(kEffectsVolume);
  rg::InputSystem& input = engine.System<rg::InputSystem>();
  input.lookSensitivity = std::clamp(rg::Settings::GetFloat(kLookSensitivity, 1.0f), kMinSensitivity, kMaxSensitivity);
  input.invertLook = rg::Settings::GetInt(kInvertLook) != 0;
}

}  // namespace PlayerSettings
