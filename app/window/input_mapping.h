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

// The gamepads as the on-screen input layer's axes and buttons: the left stick moves
// ("Horizontal", "Vertical"), the right stick looks ("Mouse X", "Mouse Y"), A holds "Jump",
// X or the right trigger hold "FireBullets". Only changes are passed on, so a still pad never
// overrides a script's or the keyboard's values.
class GamepadMapping {
 public:
  struct Sink {
    virtual ~Sink() = default;
    virtual void Axis(std::string_view name, float value) = 0;
    virtual void Press(std::string_view name) = 0;
    virtual void Release(std::string_view name) = 0;
  };
  explicit GamepadMapping(Sink& sink) : sink_(sink) {}

  void OnAxis(SDL_GameControllerAxis axis, Sint16 raw);
  void OnButton(SDL_GameControllerButton button, bool down);
  // A pad pulled out mid-press lets go of everything it held.
  void OnRemoved();

  static constexpr float kTriggerPressed = 0.5f;

 private:
  void SetAxis(int index, std::string_view name, float value);
  void Hold(bool& state, bool held, std::string_view name);
  void UpdateFire() { Hold(firing_, fireButton_ || fireTrigger_, "FireBullets"); }

  Sink& sink_;
  float axes_[4] = {};
  bool jump_ = false, fireButton_ = false, fireTrigger_ = false, firing_ = false;
};

}  // namespace app
