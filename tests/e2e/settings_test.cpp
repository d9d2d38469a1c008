// The settings screen and the gamepad, as a player meets them: the built game driven by
// scripts through the pointer, the keys and the pad's buttons, read through its dumps and the
// settings file it leaves for the next start.
#include "tests/support/scripted_session.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::json;

class Settings : public testing_support::ScriptedSession {
 protected:
  Json SettingsFile() const { return Read("data/settings.json"); }
  static std::string Text(const Json& dump, const std::string& path) {
    const Json* o = Object(dump, path);
    return o ? (*o)["ui"].value("text", "") : "(no " + path + ")";
  }
  static Json Ui(const Json& dump, const std::string& path) {
    const Json* o = Object(dump, path);
    return o ? (*o)["ui"] : Json(nullptr);
  }
};

// A key or pad button pressed and let go, as a player taps it.
std::string Tap(const std::string& key) { return "key " + key + " down\nframes 1\nkey " + key + " up\nframes 2\n"; }

constexpr const char* kPanel = "/Canvas/SettingsPanel";

TEST_F(Settings, WhatThePlayerSetsInTheMainMenuIsKeptAndInForceInTheNextSessionsLevel) {
  // Points are of the 1280 x 720 screen from its top-left corner: the sliders run from x 310
  // to 550, the master volume's at y 130 and the mouse sensitivity's at y 340.
  auto run = RunScript("frames 2\nclick /Canvas/SettingsBtn\nframes 2\n"
                       "drag 400 130 370 130 0.1\n"       // master volume to a quarter
                       "drag 430 340 550 340 0.1\n"       // the most sensitive mouse
                       "toggle /Canvas/SettingsPanel/InvertLook on\n"
                       "click /Canvas/SettingsPanel/Key_Pause\nframes 1\n" + Tap("P") +
                       "click /Canvas/SettingsPanel/BackBtn\nframes 2\n",
                       {"--scene", "MainMenu"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(Shown(Dump(), kPanel));
  const Json kept = SettingsFile();
  EXPECT_FLOAT_EQ(kept["MasterVolume"].get<float>(), 0.25f);
  EXPECT_FLOAT_EQ(kept["MouseSensitivity"].get<float>(), 3.0f);
  EXPECT_EQ(kept["InvertLook"], 1);
  EXPECT_EQ(kept["Key.Pause"], "P");

  // A new process: Escape no longer pauses, P does, and the pause panel's settings show it all.
  run = RunScript("wait 4.1\nclick /Canvas/StartingPanel/SkipBtn\nframes 2\n" + Tap("Escape") +
                      "dump " + File("escape.json") + "\n" + Tap("P") + "click /Canvas/PauseMenu/SettingsBtn\nframes 2\n"
                      "dump " + File("open.json") + "\n" + Tap("Backspace"),
                  {"--scene", "GamePlay", "--level", "1"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Json escape = Read("escape.json");
  EXPECT_FALSE(Shown(escape, "/Canvas/PauseMenu"));
  EXPECT_EQ(escape["timeScale"], 1.0);
  const Json open = Read("open.json");
  EXPECT_TRUE(Shown(open, kPanel));
  EXPECT_FLOAT_EQ(Ui(open, "/Canvas/SettingsPanel/MasterVolume")["value"].get<float>(), 0.25f);
  EXPECT_FLOAT_EQ(Ui(open, "/Canvas/SettingsPanel/LookSensitivity")["value"].get<float>(), 3.0f);
  EXPECT_EQ(Ui(open, "/Canvas/SettingsPanel/InvertLook")["isOn"], true);
  EXPECT_EQ(Text(open, "/Canvas/SettingsPanel/Key_Pause/Text"), "P");
  // Back closes the settings and leaves the level paused under them.
  const Json back = Dump();
  EXPECT_FALSE(Shown(back, kPanel));
  EXPECT_TRUE(Shown(back, "/Canvas/PauseMenu"));
  EXPECT_EQ(back["timeScale"], 0.0);
}

TEST_F(Settings, ARebindingTakesAnotherActionsKeyInExchangeAndEscapeLeavesTheKeyAsItWas) {
  const auto run = RunScript("frames 2\nclick /Canvas/SettingsBtn\nframes 2\n"
                             // R is the quake's: the stomp takes it and the quake gets E
                             "click /Canvas/SettingsPanel/Key_Stomp\nframes 1\n" + Tap("R") +
                             "dump " + File("exchanged.json") + "\n"
                             // waiting for a key, Escape is no key to take and closes nothing
                             "click /Canvas/SettingsPanel/Key_Jump\nframes 1\n" + Tap("Escape") +
                             "dump " + File("cancelled.json") + "\n" +
                             // the pad's layout stays
                             "click /Canvas/SettingsPanel/Key_Fire\nframes 1\n" + Tap("GamepadY") +
                             "dump " + File("pad.json") + "\n" +
                             // and F12 stays the window's picture key
                             "click /Canvas/SettingsPanel/Key_Fire\nframes 1\n" + Tap("F12") +
                             "dump " + File("f12.json") + "\n",
                             {"--scene", "MainMenu"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Json exchanged = Read("exchanged.json");
  EXPECT_EQ(Text(exchanged, "/Canvas/SettingsPanel/Key_Stomp/Text"), "R");
  EXPECT_EQ(Text(exchanged, "/Canvas/SettingsPanel/Key_Quake/Text"), "E");
  const Json cancelled = Read("cancelled.json");
  EXPECT_TRUE(Shown(cancelled, kPanel));
  EXPECT_EQ(Text(cancelled, "/Canvas/SettingsPanel/Key_Jump/Text"), "Space");
  EXPECT_EQ(Text(cancelled, "/Canvas/SettingsPanel/PromptTxt"), "Unchanged");
  EXPECT_EQ(Text(Read("pad.json"), "/Canvas/SettingsPanel/Key_Fire/Text"), "F");
  EXPECT_EQ(Text(Read("f12.json"), "/Canvas/SettingsPanel/Key_Fire/Text"), "F");
  const Json kept = SettingsFile();
  EXPECT_EQ(kept["Key.Stomp"], "R");
  EXPECT_EQ(kept["Key.Quake"], "E");
  EXPECT_FALSE(kept.contains("Key.Jump"));
  EXPECT_FALSE(kept.contains("Key.Fire"));

  // Default keys puts every key back and keeps nothing of the rebinding.
  const auto reset = RunScript("frames 2\nclick /Canvas/SettingsBtn\nframes 2\nclick /Canvas/SettingsPanel/DefaultKeysBtn\nframes 2\n",
                               {"--scene", "MainMenu"});
  ASSERT_EQ(reset.exitCode, 0) << reset.err;
  EXPECT_EQ(Text(Dump(), "/Canvas/SettingsPanel/Key_Stomp/Text"), "E");
  EXPECT_FALSE(SettingsFile().contains("Key.Stomp"));
}

TEST_F(Settings, AKeptKeyThatNamesNoKeyIsReportedAndTheActionKeepsItsDefault) {
  rg::MakeDirectories(File("data"));
  rg::WriteFileAtomic(File("data/settings.json"), R"({"Key.Stomp": "Banana", "Key.Quake": 7})");
  const auto run = RunScript("frames 2\nclick /Canvas/SettingsBtn\nframes 2\n", {"--scene", "MainMenu"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("Setting Key.Stomp names no key"), std::string::npos) << run.out;
  EXPECT_EQ(Text(Dump(), "/Canvas/SettingsPanel/Key_Stomp/Text"), "E");
  EXPECT_EQ(Text(Dump(), "/Canvas/SettingsPanel/Key_Quake/Text"), "R");
}

// From the splash screen into a level and back to the map, by the pad's D-pad, A, Start and B
// alone: each step is checked where it lands, with the control the focus is on.
TEST_F(Settings, APadAlonePlaysFromTheSplashIntoALevelAndBack) {
  struct Step {
    std::string input;  // a pad button, or a wait
    std::string scene;  // where the step lands, or "" while a scene loads
    std::string focus;  // the focused control after it, or "" for none checked
    std::string shown = {};   // a panel it opens
    std::string hidden = {};  // a panel it closes
  };
  const Step steps[] = {
      {"wait 8", "MainMenu", ""},
      {"GamepadDpadUp", "MainMenu", "/Canvas/RateBtn"},  // the first move takes the control nearest the middle
      {"GamepadDpadUp", "MainMenu", "/Canvas/PlayBtn"},
      {"GamepadA", "", ""},
      {"wait 3", "LevelSelection", ""},
      {"GamepadDpadUp", "LevelSelection", "/Canvas/LevelsPanel/1"},
      {"GamepadA", "", ""},  // the map's own press
      {"wait 5", "PlayerSelection", ""},
      {"GamepadDpadDown", "PlayerSelection", "/Canvas/PlayBtn"},
      {"GamepadA", "", ""},
      {"wait 5", "GamePlay", ""},
      {"GamepadA", "GamePlay", "", "", "/Canvas/StartingPanel"},  // the briefing's Skip
      {"GamepadStart", "GamePlay", "", "/Canvas/PauseMenu"},
      {"GamepadDpadDown", "GamePlay", "/Canvas/PauseMenu/ResumeBtn"},
      {"GamepadDpadDown", "GamePlay", "/Canvas/PauseMenu/RetryBtn"},
      {"GamepadDpadDown", "GamePlay", "/Canvas/PauseMenu/MenuBtn"},
      {"GamepadDpadDown", "GamePlay", "/Canvas/PauseMenu/SettingsBtn"},
      {"GamepadA", "GamePlay", "", kPanel},                   // the settings open over the pause panel
      {"GamepadB", "GamePlay", "", "/Canvas/PauseMenu", kPanel},  // and B closes them
      {"GamepadDpadUp", "GamePlay", "/Canvas/PauseMenu/MenuBtn"},
      {"GamepadA", "", ""},
      {"wait 3", "LevelSelection", "", "/AdOverlay/Panel"},  // an interstitial on the way out
      {"GamepadB", "", "", "", "/AdOverlay/Panel"},          // which B closes
      {"GamepadB", "", ""},
      {"wait 3", "MainMenu", ""},
  };
  std::string script;
  int n = 0;
  for (const Step& step : steps) {
    script += step.input.rfind("wait", 0) == 0 ? step.input + "\n" : Tap(step.input);
    script += "dump " + File("step" + std::to_string(++n) + ".json") + "\n";
  }
  const auto run = RunScript(script, {"--scene", "SplashScreen"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  n = 0;
  for (const Step& step : steps) {
    const Json dump = Read("step" + std::to_string(++n) + ".json");
    if (!step.scene.empty()) {
      ASSERT_EQ(dump["scene"], step.scene) << "step " << n << ": " << step.input;
    }
    if (!step.focus.empty()) {
      EXPECT_EQ(dump["focus"], step.focus) << "step " << n << ": " << step.input;
    }
    if (!step.shown.empty()) {
      EXPECT_TRUE(Shown(dump, step.shown)) << "step " << n << ": " << step.input;
    }
    if (!step.hidden.empty()) {
      EXPECT_FALSE(Shown(dump, step.hidden)) << "step " << n << ": " << step.input;
    }
  }
}

}  // namespace
