// The window's keys and mouse buttons as the game's input names them. Pure tables: no display
// is needed to use (or test) them.
#pragma once

#include "platform/input/key_code.h"

#include <SDL_keycode.h>

#include <optional>

namespace app {

// Empty for a key the game does not know.
std::optional<rg::KeyCode> KeyFromSdl(SDL_Keycode key);
// 0 left, 1 right, 2 middle; empty for the side buttons.
std::optional<int> MouseButtonFromSdl(int button);

}  // namespace app
