/*
 * Translates SDL key codes, buttons, points and stick readings into the game's own input values.
 * The free functions keep no state. GamepadMapping remembers the last value of four axes and the
 * held state of each key, and OnAxis, OnButton and OnRemoved all pass through SetAxis or Hold,
 * which tell the sink about changes only.
 */
#include "app/window/input_mapping.h"

#include <SDL_mouse.h>

#include <algorithm>
#include <cmath>

namespace app {
namespace {

struct KeyPair {
  SDL_Keycode sdl;
  rg::KeyCode key;
};

// Keys outside the letter, digit and function-key runs. Several SDL keys may share one game key,
// as both Enter keys do.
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

// Sticks rest a little off centre; within this share of their travel they read as still.
constexpr float kStickDeadZone = 0.2f;

}  // namespace

// The three ranges are mapped by offset, so the KeyCode entries must run in the same unbroken
// order as SDL's: SDLK_c is SDLK_a + 2 and becomes A + 2.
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

std::optional<int> MouseButtonFromSdl(int button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return std::nullopt;
  }
}

rg::Vec2 WindowToScreen(rg::Vec2 point, rg::Vec2 windowSize, rg::Vec2 drawableSize) {
  // The floor of 1 avoids a division by zero when the window reports no size. With a 800x600
  // window and a 1600x1200 drawable, the scale is 2 and point (100, 50) becomes (200, 1100).
  const rg::Vec2 scale = drawableSize / glm::max(windowSize, rg::Vec2(1.0f));
  return {point.x * scale.x, drawableSize.y - point.y * scale.y};
}

rg::Vec2 TouchToScreen(rg::Vec2 normalised, rg::Vec2 drawableSize) {
  return {normalised.x * drawableSize.x, (1.0f - normalised.y) * drawableSize.y};
}

float StickValue(Sint16 raw) {
  // Sint16 reaches -32768, which would come out just below -1 without the clamp.
  const float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
  if (std::abs(v) < kStickDeadZone) return 0.0f;
  // The travel left outside the dead zone is stretched over 0 to 1, so the value climbs from 0 at
  // its edge instead of jumping to 0.2. A reading of 0.5 gives (0.5 - 0.2) / 0.8 = 0.375, with the
  // sign put back.
  return std::copysign((std::abs(v) - kStickDeadZone) / (1.0f - kStickDeadZone), v);
}

void GamepadMapping::SetAxis(int index, std::string_view name, float value) {
  // Exact comparison is enough for a resting stick: StickValue returns exactly zero throughout the
  // dead zone, and a negated zero still compares equal.
  if (axes_[index] == value) return;
  axes_[index] = value;
  sink_.Axis(name, value);
}

void GamepadMapping::Hold(rg::KeyCode key, bool held) {
  // The key's numeric value is the index, so it must lie below rg::kKeyCount.
  bool& state = held_[static_cast<int>(key)];
  if (state == held) return;
  state = held;
  sink_.Key(key, held);
}

std::optional<rg::KeyCode> GamepadMapping::KeyOf(SDL_GameControllerButton button) {
  using K = rg::KeyCode;
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return K::GamepadA;
    case SDL_CONTROLLER_BUTTON_B: return K::GamepadB;
    case SDL_CONTROLLER_BUTTON_X: return K::GamepadX;
    case SDL_CONTROLLER_BUTTON_Y: return K::GamepadY;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return K::GamepadLeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return K::GamepadRightShoulder;
    case SDL_CONTROLLER_BUTTON_BACK: return K::GamepadBack;
    case SDL_CONTROLLER_BUTTON_START: return K::GamepadStart;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return K::GamepadLeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return K::GamepadRightStick;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return K::GamepadDpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return K::GamepadDpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return K::GamepadDpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return K::GamepadDpadRight;
    default: return std::nullopt;  // the guide button belongs to the system
  }
}

void GamepadMapping::OnAxis(SDL_GameControllerAxis axis, Sint16 raw) {
  // SDL's stick y grows downwards; the game's axes grow up (forward, looking up) and right.
  const float v = StickValue(raw);
  // Taken from the raw reading, not from v: the dead zone's stretching would move the half-way
  // point, as v passes 0.5 only at 0.6 of the travel.
  const bool pulled = static_cast<float>(raw) / 32767.0f > kTriggerPressed;
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: SetAxis(0, "Horizontal", v); break;
    case SDL_CONTROLLER_AXIS_LEFTY: SetAxis(1, "Vertical", -v); break;
    case SDL_CONTROLLER_AXIS_RIGHTX: SetAxis(2, "Mouse X", v); break;
    case SDL_CONTROLLER_AXIS_RIGHTY: SetAxis(3, "Mouse Y", -v); break;
    // A trigger reports many readings during one pull; Hold reduces them to one press and one
    // release.
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: Hold(rg::KeyCode::GamepadLeftTrigger, pulled); break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: Hold(rg::KeyCode::GamepadRightTrigger, pulled); break;
    default: break;
  }
}

void GamepadMapping::OnButton(SDL_GameControllerButton button, bool down) {
  if (const auto key = KeyOf(button)) Hold(*key, down);
}

void GamepadMapping::OnRemoved() {
  SetAxis(0, "Horizontal", 0.0f);
  SetAxis(1, "Vertical", 0.0f);
  SetAxis(2, "Mouse X", 0.0f);
  SetAxis(3, "Mouse Y", 0.0f);
  // Releases go through Hold, so held_ is cleared along with the sink being told, and a second
  // call sends nothing.
  for (int k = 0; k < rg::kKeyCount; ++k)
    if (held_[k]) Hold(static_cast<rg::KeyCode>(k), false);
}

}  // namespace app
