// How the window's devices read as the game's input: keys, mouse buttons, window points and
// the gamepad. Pure: no display is needed to use (or test) any of it.
#pragma once

#include "platform/core/math.h"
#include "platform/input/key_code.h"

#include <SDL_gamecontroller.h>
#include <SDL_keycode.h>

#include <optional>
#include <string_view>

namespace app {

// Empty for a key the game does not know.
std::optional<rg::KeyCode> KeyFromSdl(SDL_Keycode key);
// 0 left, 1 right, 2 middle; empty for the side buttons.
std::optional<int> MouseButtonFromSdl(int button);

// A point of the window (window units, y down from the top) as the game's screen point (pixels
// of the drawable, y up from the bottom); the two sizes differ on a high-density display.
rg::Vec2 WindowToScreen(rg::Vec2 point, rg::Vec2 windowSize, rg::Vec2 drawableSize);
// A touch's normalised window point (0 to 1, y down) as a screen point.
rg::Vec2 TouchToScreen(rg::Vec2 normalised, rg::Vec2 drawableSize);

// A stick's raw reading as -1 to 1, still within the dead zone around its centre.
float StickValue(Sint16 raw);

// The gamepads: the left stick moves ("Horizontal", "Vertical"), the right stick looks
// ("Mouse X", "Mouse Y"), both as the on-screen input layer's axes; every button, and each
// trigger once pulled past half way, reads as its gamepad key (KeyCode::GamepadA...), which the
// input's bindings give their actions (A jumps, X or the right trigger fires...). Only changes
// are passed on, so a still pad never overrides a script's or the keyboard's values.
class GamepadMapping {
 public:
  struct Sink {
    virtual ~Sink() = default;
    virtual void Axis(std::string_view name, float value) = 0;
    virtual void Key(rg::KeyCode key, bool down) = 0;
  };
  explicit GamepadMapping(Sink& sink) : sink_(sink) {}

  void OnAxis(SDL_GameControllerAxis axis, Sint16 raw);
  void OnButton(SDL_GameControllerButton button, bool down);
  // A pad pulled out mid-press lets go of everything it held.
  void OnRemoved();

  // The left stick's position, for moving the interface's focus while the game stands still.
  rg::Vec2 leftStick() const { return {axes_[0], axes_[1]}; }

  static constexpr float kTriggerPressed = 0.5f;
  // The gamepad key of an SDL button; empty for buttons the game does not use.
  static std::optional<rg::KeyCode> KeyOf(SDL_GameControllerButton button);

 private:
  void SetAxis(int index, std::string_view name, float value);
  void Hold(rg::KeyCode key, bool held);

  Sink& sink_;
  float axes_[4] = {};
  bool held_[rg::kKeyCount] = {};
};

}  // namespace app
