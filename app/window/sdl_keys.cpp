/*
 * Translates SDL key codes and mouse buttons into the game's own numbering, without keeping any
 * state. Letters, digits and function keys are worked out by offset; other keys are looked up in a
 * table, and unknown ones come back empty.
 */
#include "app/window/sdl_keys.h"

#include <SDL_mouse.h>

namespace app {
namespace {

struct KeyPair {
  SDL_Keycode sdl;
  rg::KeyCode key;
};

// Searched from the top by SDL code. Several SDL codes may share one game key, as both Enter keys
// do.
constexpr KeyPair kKeys[] = {
    {SDLK_SPACE, rg::KeyCode::Space},         {SDLK_RETURN, rg::KeyCode::Return},
    {SDLK_KP_ENTER, rg::KeyCode::Return},     {SDLK_ESCAPE, rg::KeyCode::Escape},
    {SDLK_BACKSPACE, rg::KeyCode::Backspace}, {SDLK_TAB, rg::KeyCode::Tab},
    {SDLK_DELETE, rg::KeyCode::Delete},       {SDLK_INSERT, rg::KeyCode::Insert},
    {SDLK_HOME, rg::KeyCode::Home},           {SDLK_END, rg::KeyCode::End},
    {SDLK_PAGEUP, rg::KeyCode::PageUp},       {SDLK_PAGEDOWN, rg::KeyCode::PageDown},
    {SDLK_UP, rg::KeyCode::UpArrow},          {SDLK_DOWN, rg::KeyCode::DownArrow},
    {SDLK_LEFT, rg::KeyCode::LeftArrow},      {SDLK_RIGHT, rg::KeyCode::RightArrow},
    {SDLK_LSHIFT, rg::KeyCode::LeftShift},    {SDLK_RSHIFT, rg::KeyCode::RightShift},
    {SDLK_LCTRL, rg::KeyCode::LeftControl},   {SDLK_RCTRL, rg::KeyCode::RightControl},
    {SDLK_LALT, rg::KeyCode::LeftAlt},        {SDLK_RALT, rg::KeyCode::RightAlt},
    // Android's back key arrives as AC Back; the game reads it as Escape.
    {SDLK_AC_BACK, rg::KeyCode::Escape},
};

}  // namespace

// The offsets need rg::KeyCode to keep A to Z, Alpha0 to Alpha9 and F1 to F12 consecutive and in
// order. SDLK_d is 3 past SDLK_a, so it gives the key 3 past A.
std::optional<rg::KeyCode> KeyFromSdl(SDL_Keycode key) {
  // SDL names letters by their lower-case character and digits by theirs.
  if (key >= SDLK_a && key <= SDLK_z)
    return static_cast<rg::KeyCode>(static_cast<int>(rg::KeyCode::A) + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9)
    return static_cast<rg::KeyCode>(static_cast<int>(rg::KeyCode::Alpha0) + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12)
    return static_cast<rg::KeyCode>(static_cast<int>(rg::KeyCode::F1) + (key - SDLK_F1));
  for (const KeyPair& pair : kKeys)
    if (pair.sdl == key) return pair.key;
  return std::nullopt;
}

// A plain subtraction would not do: SDL numbers the middle button 2 and the right one 3.
std::optional<int> MouseButtonFromSdl(int button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return std::nullopt;
  }
}

}  // namespace app
