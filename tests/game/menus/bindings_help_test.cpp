/*
 * Checks that the help text names the current bindings of the device in use, and that kept sound
 * and look settings reach their systems within bounds. The help is tested first as plain text
 * built from the bindings, then through the component that rewrites its label as presses and a
 * rebinding come in. The settings are stored first and applied afterwards, since the apply step is
 * what carries them into the audio and input systems.
 */
#include "game/menus/bindings_help.h"
#include "game/menus/player_settings.h"
#include "platform/audio/audio_system.h"
#include "platform/io/settings.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

namespace {

using rg::InputDevice;
using rg::KeyCode;

// The bindings of a small game: the input's own moves, jump and fire, and a stomp.
rg::InputBindings& Game(testing_support::TestWorld& world) {
  // The result refers into the world's input system, so it must not outlive `world`, and a
  // rebinding through it changes what the help reads.
  rg::InputBindings& bindings = world.engine().System<rg::InputSystem>().bindings();
  // The trailing 1 is the mouse button, which the help lists as "right button" beside Q; Stomp has
  // no mouse button.
  bindings.Define("Aim", "Aim", KeyCode::Q, {KeyCode::GamepadLeftTrigger}, 1);
  bindings.Define("Stomp", "Stomp", KeyCode::E, {KeyCode::GamepadY});
  return bindings;
}

TEST(BindingsHelp, ListsTheKeysAsReboundOrThePadsButtons) {
  testing_support::TestWorld world;
  rg::InputBindings& bindings = Game(world);
  // Only the keyboard key moves, from E to K; the pad keeps Y, as the second half checks.
  ASSERT_TRUE(bindings.Rebind("Stomp", KeyCode::K));
  const std::string keyboard = BindingsText(bindings, InputDevice::KeyboardMouse);
  for (const char* entry : {"Keyboard and mouse\n", "Move W A S D", "Jump Space", "Fire F / left button", "Aim Q / right button",
                            "Stomp K"})
    EXPECT_NE(keyboard.find(entry), std::string::npos) << entry << " in\n" << keyboard;
  const std::string pad = BindingsText(bindings, InputDevice::Gamepad);
  for (const char* entry : {"Gamepad\n", "Move left stick", "Look right stick", "Jump A", "Fire X / RightTrigger",
                            "Aim LeftTrigger", "Stomp Y"})
    EXPECT_NE(pad.find(entry), std::string::npos) << entry << " in\n" << pad;
  EXPECT_EQ(pad.find("Stomp K"), std::string::npos) << "a keyboard's key is not the pad's";
}

TEST(BindingsHelp, FollowsTheDeviceOfTheLastPressAndARebinding) {
  testing_support::TestWorld world;
  rg::InputBindings& bindings = Game(world);
  rg::GameObject* panel = world.engine().CreateObject("Help");
  panel->AddComponent<rg::RectTransform>();
  auto* help = panel->AddComponent<BindingsHelp>();
  help->text = panel->AddComponent<rg::Text>();
  rg::InputSystem& input = world.engine().System<rg::InputSystem>();
  world.Frames(2);
  const std::string& shown = help->text->text();
  // rfind with position 0 can match only at the very start, so this tests for a prefix. With no
  // press yet, keyboard and mouse is the default.
  EXPECT_EQ(shown.rfind("Keyboard and mouse", 0), 0u) << shown;

  struct Case {
    rg::InputEvent press;
    const char* heading;
  };
  // The order matters: each press comes from a different device than the heading shown before it,
  // so no step can pass on a stale text.
  const Case cases[] = {
      {rg::InputEvent::Key(KeyCode::GamepadA, true), "Gamepad"},
      {rg::InputEvent::Mouse(0, true), "Keyboard and mouse"},
      {rg::InputEvent::TouchDown(0, {100.0f, 100.0f}), "Touch screen"},
      {rg::InputEvent::Key(KeyCode::Space, true), "Keyboard and mouse"},
  };
  for (const Case& c : cases) {
    input.Queue(c.press);
    world.Frames(2);
    EXPECT_EQ(help->text->text().rfind(c.heading, 0), 0u) << c.heading << ": " << help->text->text();
  }
  // The last press was Space, so the keyboard list is showing. No press accompanies the rebinding,
  // so the help must notice the changed binding by itself within one frame.
  bindings.Rebind("Stomp", KeyCode::K);
  world.Frames(1);
  EXPECT_NE(help->text->text().find("Stomp K"), std::string::npos) << help->text->text();
}

// The player's volumes and look, as the settings screen keeps them, reach the audio and the
// input at start; kept values out of range are held to it.
TEST(PlayerSettings, KeptVolumesAndLookAreAppliedWithinTheirRanges) {
  testing_support::TestWorld world;
  // 0.5 lies within the range and must arrive unchanged, while 7 comes down to 1 and -1 up to 0.
  rg::Settings::SetFloat(PlayerSettings::kMasterVolume, 0.5f);
  rg::Settings::SetFloat(PlayerSettings::kMusicVolume, 7.0f);
  rg::Settings::SetFloat(PlayerSettings::kEffectsVolume, -1.0f);
  rg::Settings::SetFloat(PlayerSettings::kLookSensitivity, 99.0f);
  rg::Settings::SetInt(PlayerSettings::kInvertLook, 1);
  PlayerSettings::Apply(world.engine());
  const rg::AudioSystem& audio = world.engine().System<rg::AudioSystem>();
  EXPECT_FLOAT_EQ(audio.masterVolume, 0.5f);
  EXPECT_FLOAT_EQ(audio.musicVolume, 1.0f);
  EXPECT_FLOAT_EQ(audio.effectsVolume, 0.0f);
  const rg::InputSystem& input = world.engine().System<rg::InputSystem>();
  // Compared with the constant, so the limit may change as long as it stays below the stored 99.
  EXPECT_FLOAT_EQ(input.lookSensitivity, PlayerSettings::kMaxSensitivity);
  EXPECT_TRUE(input.invertLook);
}

}  // namespace
