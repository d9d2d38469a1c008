// How the window's devices read as the game's input.
#include "app/window/input_mapping.h"

#include <SDL_keyboard.h>
#include <SDL_mouse.h>
#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace {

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
  // The table samples each family of keys. Two SDL keys may share one game key: both Enter keys
  // give Return, and the Android back key gives Escape.
  for (const auto& c : cases) {
    const auto key = app::KeyFromSdl(c.sdl);
    ASSERT_TRUE(key.has_value()) << SDL_GetKeyName(c.sdl);
    EXPECT_EQ(*key, c.key) << SDL_GetKeyName(c.sdl);
  }
  // Every game key but None is reachable from some SDL key, so none is dead on the desktop.
  std::vector<bool> reached(rg::kKeyCount, false);
  // SDL gives keys that type a character their ASCII value as key code, so counting to 127 covers
  // letters, digits, Space, Return, Escape and Delete. Keys without a character have codes far
  // above that and are listed by name below.
  for (SDL_Keycode k = 0; k < 128; ++k)
    if (auto key = app::KeyFromSdl(k)) reached[static_cast<int>(*key)] = true;
  for (SDL_Keycode k : {SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4, SDLK_F5, SDLK_F6, SDLK_F7, SDLK_F8, SDLK_F9, SDLK_F10, SDLK_F11,
                        SDLK_F12, SDLK_INSERT, SDLK_HOME, SDLK_END, SDLK_PAGEUP, SDLK_PAGEDOWN, SDLK_UP, SDLK_DOWN, SDLK_LEFT,
                        SDLK_RIGHT, SDLK_LSHIFT, SDLK_RSHIFT, SDLK_LCTRL, SDLK_RCTRL, SDLK_LALT, SDLK_RALT})
    if (auto key = app::KeyFromSdl(k)) reached[static_cast<int>(*key)] = true;
  // Starts at 1 to leave out None. Gamepad buttons are skipped because they arrive through
  // GamepadMapping, not KeyFromSdl. A key newly added to KeyCode fails here until some SDL key in
  // the two loops above leads to it.
  for (int i = 1; i < rg::kKeyCount; ++i) {
    if (rg::IsGamepadButton(static_cast<rg::KeyCode>(i))) continue;
    EXPECT_TRUE(reached[i]) << rg::KeyName(static_cast<rg::KeyCode>(i)) << " cannot be typed";
  }
}

// An unknown key must give an empty result, not KeyCode::None. The keypad's 5 is dropped too: it
// does not stand in for Alpha5, although the keypad's Enter does count as Return.
TEST(SdlKeys, KeysTheGameDoesNotKnowAreDropped) {
  for (SDL_Keycode k : {SDLK_UNKNOWN, SDLK_CAPSLOCK, SDLK_PRINTSCREEN, SDLK_F13, SDLK_KP_5, SDLK_VOLUMEUP})
    EXPECT_FALSE(app::KeyFromSdl(k).has_value()) << SDL_GetKeyName(k);
}

// SDL numbers the buttons left 1, middle 2, right 3, while the game has right as 1 and middle as
// 2, so the mapping is not a plain subtraction of one.
TEST(SdlKeys, MouseButtons) {
  EXPECT_EQ(app::MouseButtonFromSdl(SDL_BUTTON_LEFT), 0);
  EXPECT_EQ(app::MouseButtonFromSdl(SDL_BUTTON_RIGHT), 1);
  EXPECT_EQ(app::MouseButtonFromSdl(SDL_BUTTON_MIDDLE), 2);
  EXPECT_FALSE(app::MouseButtonFromSdl(SDL_BUTTON_X1).has_value());
  EXPECT_FALSE(app::MouseButtonFromSdl(SDL_BUTTON_X2).has_value());
}

TEST(WindowPoints, LandOnTheScreenWithYUpInDrawablePixels) {
  const struct {
    rg::Vec2 point, window, drawable, expected;
  } cases[] = {
      {{0.0f, 0.0f}, {1280.0f, 720.0f}, {1280.0f, 720.0f}, {0.0f, 720.0f}},      // top-left corner
      {{1280.0f, 720.0f}, {1280.0f, 720.0f}, {1280.0f, 720.0f}, {1280.0f, 0.0f}}, // bottom-right
      {{640.0f, 210.0f}, {1280.0f, 720.0f}, {1280.0f, 720.0f}, {640.0f, 510.0f}},
      {{100.0f, 50.0f}, {640.0f, 360.0f}, {1280.0f, 720.0f}, {200.0f, 620.0f}},   // a high-density display
      {{10.0f, 10.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {10.0f, -9.0f}},               // a window of no size divides by 1
  };
  // The point is scaled by drawable over window, then y is flipped. On the high-density row x is
  // 100 * 1280 / 640 = 200 and y is 720 - 50 * 720 / 360 = 620. With a window of no size the
  // divisor is 1, so y is 1 - 10 = -9.
  for (const auto& c : cases) {
    const rg::Vec2 got = app::WindowToScreen(c.point, c.window, c.drawable);
    EXPECT_FLOAT_EQ(got.x, c.expected.x) << c.point.x << "," << c.point.y;
    EXPECT_FLOAT_EQ(got.y, c.expected.y) << c.point.x << "," << c.point.y;
  }
  // Touches come as fractions of the window, so they need no window size: x is 0.25 * 1280 = 320
  // and y is 720 - 0.25 * 720 = 540.
  const rg::Vec2 touch = app::TouchToScreen({0.25f, 0.25f}, {1280.0f, 720.0f});
  EXPECT_FLOAT_EQ(touch.x, 320.0f);
  EXPECT_FLOAT_EQ(touch.y, 540.0f);
}

TEST(Sticks, ReadStillNearTheCentreAndFullAtTheEnds) {
  const struct {
    Sint16 raw;
    float expected;
  } cases[] = {{0, 0.0f}, {3000, 0.0f}, {-6000, 0.0f}, {32767, 1.0f}, {-32768, -1.0f}, {-32767, -1.0f}};
  // The raw range is one longer on the negative side, so both -32768 and -32767 have to read as -1
  // within the tolerance. A raw value of 6000 still lies in the dead zone.
  for (const auto& c : cases) EXPECT_NEAR(app::StickValue(c.raw), c.expected, 1e-4f) << c.raw;
  // Outside the dead zone only the trend is fixed: more push gives a larger value. The loose bound
  // of 0.3 leaves the exact curve free to change.
  EXPECT_GT(app::StickValue(20000), 0.3f);
  EXPECT_LT(app::StickValue(20000), app::StickValue(30000));
}

// What the pad told the input layer, as text: "Vertical=1", "+GamepadA", "-GamepadA".
struct Record final : app::GamepadMapping::Sink {
  // Kept in the order of the calls, so the tests check the sequence of events as well as their
  // content.
  std::vector<std::string> said;
  void Axis(std::string_view name, float value) override {
    // Rounded to a whole number so that a full push reads "1" and not "1.000000". A half-pushed
    // stick cannot be told apart from a full or a still one here, so the tests use the ends and
    // the dead zone.
    said.push_back(std::string(name) + "=" + std::to_string(static_cast<int>(std::round(value))));
  }
  void Key(rg::KeyCode key, bool down) override { said.push_back((down ? "+" : "-") + std::string(rg::KeyName(key))); }
};

// SDL counts a stick's y as positive when pulled back, so both y axes have to change sign: -32768
// on the left stick becomes Vertical=1, and 32767 on the right one becomes Mouse Y=-1.
TEST(Gamepad, SticksMoveAndLookWithUpAndRightPositive) {
  Record record;
  app::GamepadMapping pad(record);
  pad.OnAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed away: forward
  pad.OnAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
  pad.OnAxis(SDL_CONTROLLER_AXIS_RIGHTX, -32768);
  pad.OnAxis(SDL_CONTROLLER_AXIS_RIGHTY, 32767);  // pulled back: look down
  pad.OnAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767);   // no change, nothing said
  pad.OnAxis(SDL_CONTROLLER_AXIS_LEFTX, 1000);    // back in the dead zone
  // Six axis events give five entries, since the repeated 32767 is not reported again. The return
  // to the dead zone must be reported, or the game would go on moving sideways.
  EXPECT_EQ(record.said, (std::vector<std::string>{"Vertical=1", "Horizontal=1", "Mouse X=-1", "Mouse Y=-1", "Horizontal=0"}));
}

// A trigger is an axis in SDL but a key to the game, so the mapping has to remember whether it is
// down and speak only when that changes: 10000 is too little, 30000 presses, 31000 adds nothing
// and 0 releases.
TEST(Gamepad, ButtonsAndPulledTriggersReadAsTheirGamepadKeys) {
  Record record;
  app::GamepadMapping pad(record);
  pad.OnAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 10000);  // lightly touched: not a press
  pad.OnAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000);
  pad.OnAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 31000);  // still pulled: nothing new
  pad.OnAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
  pad.OnAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
  pad.OnButton(SDL_CONTROLLER_BUTTON_A, true);
  pad.OnButton(SDL_CONTROLLER_BUTTON_A, true);          // a repeat is no second press
  pad.OnButton(SDL_CONTROLLER_BUTTON_GUIDE, true);      // the system's, not the game's
  pad.OnButton(SDL_CONTROLLER_BUTTON_A, false);
  EXPECT_EQ(record.said, (std::vector<std::string>{"+GamepadRightTrigger", "-GamepadRightTrigger", "+GamepadLeftTrigger",
                                                   "+GamepadA", "-GamepadA"}));
  const struct {
    SDL_GameControllerButton button;
    rg::KeyCode key;
  } buttons[] = {{SDL_CONTROLLER_BUTTON_B, rg::KeyCode::GamepadB},
                 {SDL_CONTROLLER_BUTTON_X, rg::KeyCode::GamepadX},
                 {SDL_CONTROLLER_BUTTON_Y, rg::KeyCode::GamepadY},
                 {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, rg::KeyCode::GamepadLeftShoulder},
                 {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, rg::KeyCode::GamepadRightShoulder},
                 {SDL_CONTROLLER_BUTTON_BACK, rg::KeyCode::GamepadBack},
                 {SDL_CONTROLLER_BUTTON_START, rg::KeyCode::GamepadStart},
                 {SDL_CONTROLLER_BUTTON_LEFTSTICK, rg::KeyCode::GamepadLeftStick},
                 {SDL_CONTROLLER_BUTTON_RIGHTSTICK, rg::KeyCode::GamepadRightStick},
                 {SDL_CONTROLLER_BUTTON_DPAD_UP, rg::KeyCode::GamepadDpadUp},
                 {SDL_CONTROLLER_BUTTON_DPAD_DOWN, rg::KeyCode::GamepadDpadDown},
                 {SDL_CONTROLLER_BUTTON_DPAD_LEFT, rg::KeyCode::GamepadDpadLeft},
                 {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, rg::KeyCode::GamepadDpadRight}};
  // KeyOf needs no pad or record, so the other buttons are checked directly; A has already gone
  // through OnButton above.
  for (const auto& b : buttons) EXPECT_EQ(app::GamepadMapping::KeyOf(b.button), b.key) << rg::KeyName(b.key);
}

TEST(Gamepad, APadPulledOutLetsGoOfWhatItHeld) {
  Record record;
  app::GamepadMapping pad(record);
  pad.OnAxis(SDL_CONTROLLER_AXIS_LEFTY, 32767);
  pad.OnButton(SDL_CONTROLLER_BUTTON_A, true);
  pad.OnButton(SDL_CONTROLLER_BUTTON_X, true);
  // Drops the entries of the presses, leaving only what the removal itself reports.
  record.said.clear();
  pad.OnRemoved();
  // The moved axis goes back to 0 and each held button is released, the axis first. Horizontal
  // never moved, so it is not mentioned. Without these reports the game would keep walking and
  // pressing after the pad is gone.
  EXPECT_EQ(record.said, (std::vector<std::string>{"Vertical=0", "-GamepadA", "-GamepadX"}));
  record.said.clear();
  // The first removal also has to clear the remembered state, or this one would release the same
  // keys twice.
  pad.OnRemoved();
  EXPECT_TRUE(record.said.empty()) << "nothing left to let go";
}

}  // namespace
