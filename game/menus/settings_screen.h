// The settings screen, from the main menu and the pause panel: the three volumes, the look's
// sensitivity and direction, full screen and the window's size, and the keys of every action.
// Each change is kept in the settings store and applied at once; the screen reads the current
// values again whenever it opens.
#pragma once

#include "platform/core/component.h"
#include "platform/ui/ui.h"

#include <string>
#include <vector>

class SettingsScreen : public rg::Component {
  RG_COMPONENT(SettingsScreen, rg::Component)

  // ---- content
  rg::Ref<rg::Slider> MasterVolume;
  rg::Ref<rg::Slider> MusicVolume;
  rg::Ref<rg::Slider> EffectsVolume;
  rg::Ref<rg::Slider> LookSensitivity;
  rg::Ref<rg::Toggle> InvertLook;
  rg::Ref<rg::Toggle> FullScreen;
  rg::Ref<rg::Text> WindowSizeTxt;
  rg::Ref<rg::Text> PromptTxt;  // what a rebinding waits for, or how to start one
  struct KeyRow {
    std::string action;
    rg::Ref<rg::Text> keyTxt;  // the key's name, on the row's button
  };
  std::vector<KeyRow> KeyRows;

  // The window sizes the screen offers, smallest first.
  static constexpr int kWindowSizes[][2] = {{1024, 576}, {1280, 720}, {1600, 900}, {1920, 1080}, {2560, 1440}};

  // ---- controls
  void Back();
  void SetMasterVolume(float volume);
  void SetMusicVolume(float volume);
  void SetEffectsVolume(float volume);
  void SetLookSensitivity(float sensitivity);
  void SetInvertLook(bool invert);
  void SetFullScreen(bool fullScreen);
  void NextWindowSize();
  void DefaultKeys();
  // Waits for the key that `action` is to have; Escape (or the pad's B) leaves it as it was.
  void Listen(std::string action);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Refresh();
  void ShowKeys();
  std::string listeningFor_;
};

// A key button of the settings screen: pressing it waits for the action's new key.
class KeyBindingButton : public rg::Component {
  RG_COMPONENT(KeyBindingButton, rg::Component)
  std::string action;
  rg::Ref<SettingsScreen> screen;
  void Listen();
};
