// The window's tables from SDL's keys and buttons to the game's.
#include "app/window/sdl_keys.h"

#include <SDL_keyboard.h>
#include <SDL_mouse.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the lookups from SDL key codes to game keys and from SDL mouse buttons to button numbers,
// from both ends: chosen codes give the expected key, and each game key above value 0 is reached
// from some code. Codes without a counterpart give an empty optional. The tests share no state and
// can run in any order.
TEST(SdlKeys, EveryKeyTheGameReadsHasItsSdlKey) {
  const struct {
    SDL_Keycode sdl;
    rg::KeyCode key;
  } cases[] = {
      {SDLK_a, rg::KeyCode::A},           {SDLK_m, rg::KeyCode::M},           {SDLK_z, rg::KeyCode::Z},
      {SDLK_0, rg::KeyCode::Alpha0},      {SDLK_7, rg::KeyCode::Alpha7},      {SDLK_9, rg::KeyCode::Alpha9},
      {SDLK_F1, rg::KeyCode::F1},         {SDLK_F12, rg::KeyCode::F12},       {SDLK_SPACE, rg::KeyCode::Space},
      {SDLK_RETURN, rg::KeyCode::Return}, {SDLK_KP_ENTER, rg::KeyCode::Return}, {SDLK_ESCAPE, rg::KeyCode::Escape},
      {SDLK_AC_BACK, rg::KeyCode::Escape}, {SDLK_UP, rg::KeyCode::UpArrow},   {SDLK_LEFT, rg::KeyCode::LeftArrow},
      {SDLK_LSHIFT, rg::KeyCode::LeftShift}, {SDLK_RCTRL, rg::KeyCode::RightControl}, {SDLK_PAGEDOWN, rg::KeyCode::PageDown},
  };
  // Several SDL keys may land on one game key, as Return and keypad Enter do, or Escape and the
  // back key, so the table cannot be read backwards.
  for (const auto& c : cases) {
    const auto key = app::KeyFromSdl(c.sdl);
    ASSERT_TRUE(key.has_value()) << SDL_GetKeyName(c.sdl);
    EXPECT_EQ(*key, c.key) << SDL_GetKeyName(c.sdl);
  }
  // Every game key but None is reachable from some SDL key, so none is dead on the desktop.
  std::vector<bool> reached(rg::kKeyCount, false);
  // Casting the key to an index relies on the game's key values lying between 0 and kKeyCount - 1.
  for (SDL_Keycode k = 0; k < 128; ++k)
    if (auto key = app::KeyFromSdl(k)) reached[static_cast<int>(*key)] = true;
  for (SDL_Keycode k : {SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4, SDLK_F5, SDLK_F6, SDLK_F7, SDLK_F8, SDLK_F9, SDLK_F10, SDLK_F11,
                        SDLK_F12, SDLK_INSERT, SDLK_HOME, SDLK_END, SDLK_PAGEUP, SDLK_PAGEDOWN, SDLK_UP, SDLK_DOWN, SDLK_LEFT,
                        SDLK_RIGHT, SDLK_LSHIFT, SDLK_RSHIFT, SDLK_LCTRL, SDLK_RCTRL, SDLK_LALT, SDLK_RALT})
    if (auto key = app::KeyFromSdl(k)) reached[static_cast<int>(*key)] = true;
  // Starts at 1 because value 0 is None, which no key has to produce.
  for (int i = 1; i < rg::kKeyCount; ++i)
    EXPECT_TRUE(reached[i]) << rg::KeyName(static_cast<rg::KeyCode>(i)) << " cannot be typed";
}

TEST(SdlKeys, KeysTheGameDoesNotKnowAreDropped) {
  for (SDL_Keycode k : {SDLK_UNKNOWN, SDLK_CAPSLOCK, SDLK_PRINTSCREEN, SDLK_F13, SDLK_KP_5, SDLK_VOLUMEUP})
    EXPECT_FALSE(app::KeyFromSdl(k).has_value()) << SDL_GetKeyName(k);
}

// The right button is 1 and the middle 2, the reverse of SDL's own order. The two side buttons
// have no number and must come back empty.
TEST(SdlKeys, MouseButtons) {
  EXPECT_EQ(app::MouseButtonFromSdl(SDL_BUTTON_LEFT), 0);
  EXPECT_EQ(app::MouseButtonFromSdl(SDL_BUTTON_RIGHT), 1);
  EXPECT_EQ(app::MouseButtonFromSdl(SDL_BUTTON_MIDDLE), 2);
  EXPECT_FALSE(app::MouseButtonFromSdl(SDL_BUTTON_X1).has_value());
  EXPECT_FALSE(app::MouseButtonFromSdl(SDL_BUTTON_X2).has_value());
}

}  // namespace
