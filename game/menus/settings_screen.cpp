/*
 * Connects the controls of the settings screen to the settings store, the input system and the
 * window. A changed volume or look setting is clamped where it has a range, written to the store,
 * then brought into force by PlayerSettings::Apply, while window changes go straight to
 * rg::Screen. Rebinding a key spans several frames: Listen records the action in listeningFor_ and
 * starts the input system listening, and Update later collects the key heard. An empty
 * listeningFor_ means that no rebinding is pending, and ShowKeys draws its rows by the same field.
 */
#include "game/menus/settings_screen.h"

#include "game/menus/player_settings.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/input/input_system.h"
#include "platform/io/settings.h"

#include <algorithm>

RG_REGISTER(SettingsScreen, RG_METHOD(Back), RG_METHOD(SetMasterVolume), RG_METHOD(SetMusicVolume),
            RG_METHOD(SetEffectsVolume), RG_METHOD(SetLookSensitivity), RG_METHOD(SetInvertLook),
            RG_METHOD(SetFullScreen), RG_METHOD(NextWindowSize), RG_METHOD(DefaultKeys), RG_METHOD(Listen))
RG_REGISTER(KeyBindingButton, RG_METHOD(Listen))

namespace {

constexpr const char* kPromptIdle = "Press a key's button to change it";

rg::InputSystem& Input(rg::Component& c) { return c.engine().System<rg::InputSystem>(); }

}  // namespace

void SettingsScreen::OnEnable() { Refresh(); }

// Closing the screen in the middle of a rebinding has to end the listening too, since the pending
// action is forgotten here.
void SettingsScreen::OnDisable() {
  if (!listeningFor_.empty()) Input(*this).StopListening();
  listeningFor_.clear();
}

// The controls show what is in force, without their change listeners writing it back.
void SettingsScreen::Refresh() {
  // A volume that was never stored shows as full, and a stored 1.7 shows as 1.0.
  auto volume = [](const char* key) { return std::clamp(rg::Settings::GetFloat(key, 1.0f), 0.0f, 1.0f); };
  auto show = [](const rg::Ref<rg::Slider>& ref, float minValue, float maxValue, float value) {
    rg::Slider* slider = ref.Get();
    if (!slider) return;
    slider->minValue = minValue;
    slider->maxValue = maxValue;
    // The copy has to be taken before the listeners are removed, or the slider would come back
    // with none and stop changing its setting.
    const rg::UIEvent<float> listeners = slider->onValueChanged;
    slider->onValueChanged.RemoveAllListeners();
    slider->SetValue(value);
    slider->onValueChanged = listeners;
  };
  show(MasterVolume, 0.0f, 1.0f, volume(PlayerSettings::kMasterVolume));
  show(MusicVolume, 0.0f, 1.0f, volume(PlayerSettings::kMusicVolume));
  show(EffectsVolume, 0.0f, 1.0f, volume(PlayerSettings::kEffectsVolume));
  show(LookSensitivity, PlayerSettings::kMinSensitivity, PlayerSettings::kMaxSensitivity,
       Input(*this).lookSensitivity);
  if (rg::Toggle* invert = InvertLook.Get()) invert->SetIsOnWithoutNotify(Input(*this).invertLook);
  if (rg::Toggle* full = FullScreen.Get()) full->SetIsOnWithoutNotify(rg::Screen::fullScreen());
  if (rg::Text* size = WindowSizeTxt.Get())
    size->SetText("Window: " + std::to_string(rg::Screen::width()) + " x " + std::to_string(rg::Screen::height()));
  if (rg::Text* prompt = PromptTxt.Get()) prompt->SetText(kPromptIdle);
  ShowKeys();
}

// A row whose action has no binding keeps the text it had. The row being rebound shows "...", so
// listeningFor_ must be up to date before this is called.
void SettingsScreen::ShowKeys() {
  const rg::InputBindings& bindings = Input(*this).bindings();
  for (const KeyRow& row : KeyRows) {
    rg::Text* text = row.keyTxt.Get();
    const rg::BoundAction* action = bindings.Find(row.action);
    if (text && action) text->SetText(row.action == listeningFor_ ? "..." : std::string(rg::KeyName(action->key)));
  }
}

void SettingsScreen::Back() { gameObject().SetActive(false); }

// The store is written first because Apply takes its values from there, not from an argument.
static void SetVolume(rg::Engine& engine, const char* key, float volume) {
  rg::Settings::SetFloat(key, std::clamp(volume, 0.0f, 1.0f));
  PlayerSettings::Apply(engine);
}
void SettingsScreen::SetMasterVolume(float volume) { SetVolume(engine(), PlayerSettings::kMasterVolume, volume); }
void SettingsScreen::SetMusicVolume(float volume) { SetVolume(engine(), PlayerSettings::kMusicVolume, volume); }
void SettingsScreen::SetEffectsVolume(float volume) { SetVolume(engine(), PlayerSettings::kEffectsVolume, volume); }

void SettingsScreen::SetLookSensitivity(float sensitivity) {
  rg::Settings::SetFloat(PlayerSettings::kLookSensitivity,
                         std::clamp(sensitivity, PlayerSettings::kMinSensitivity, PlayerSettings::kMaxSensitivity));
  PlayerSettings::Apply(engine());
}

void SettingsScreen::SetInvertLook(bool invert) {
  rg::Settings::SetInt(PlayerSettings::kInvertLook, invert ? 1 : 0);
  PlayerSettings::Apply(engine());
}

// The window keeps its own mode and size (it knows what the display allowed); the screen asks.
void SettingsScreen::SetFullScreen(bool fullScreen) { rg::Screen::SetFullScreen(fullScreen); }

// Picks the first listed size wider than the window, comparing widths only: 1280 and 1300 both
// lead to 1600 x 900, while 2560 or more wraps round to 1024 x 576. This relies on the list being
// in ascending order.
void SettingsScreen::NextWindowSize() {
  const int width = rg::Screen::width();
  const auto* next = std::find_if(std::begin(kWindowSizes), std::end(kWindowSizes),
                                  [&](const int* size) { return size[0] > width; });
  const int* size = next == std::end(kWindowSizes) ? kWindowSizes[0] : *next;
  rg::Screen::SetResolution(size[0], size[1]);
  Refresh();
}

void SettingsScreen::DefaultKeys() {
  rg::InputBindings& bindings = Input(*this).bindings();
  bindings.ResetToDefaults();
  PlayerSettings::SaveBindings(bindings);
  ShowKeys();
}

// An action without a binding is ignored. Calling this during another wait moves the wait to the
// new action.
void SettingsScreen::Listen(std::string action) {
  const rg::BoundAction* bound = Input(*this).bindings().Find(action);
  if (!bound) return;
  listeningFor_ = action;
  Input(*this).ListenForKey();
  if (rg::Text* prompt = PromptTxt.Get()) prompt->SetText("Press the new key for " + bound->label + " (Escape: cancel)");
  ShowKeys();
}

void SettingsScreen::Update() {
  if (listeningFor_.empty()) return;
  rg::InputSystem& input = Input(*this);
  const rg::KeyCode key = input.TakeHeardKey();
  // None has two meanings: still waiting, or the listening ended without a key for this screen.
  // Only the second drops the pending action.
  if (key == rg::KeyCode::None) {
    if (!input.listening()) listeningFor_.clear();  // taken by someone else
    return;
  }
  // The name is copied out because Rebind still needs it, while listeningFor_ must be empty by the
  // time ShowKeys runs, or the row would stay at "...".
  const std::string action = listeningFor_;
  listeningFor_.clear();
  std::string prompt = kPromptIdle;
  // Tested before the gamepad buttons in general, so that B cancels instead of being turned down
  // as a button.
  if (key == rg::KeyCode::Escape || key == rg::KeyCode::GamepadB) {
    prompt = "Unchanged";
  } else if (rg::IsGamepadButton(key)) {
    prompt = "The gamepad's buttons stay as they are; press a key of the keyboard";
  } else if (key == rg::KeyCode::F11 || key == rg::KeyCode::F12) {
    prompt = "F11 and F12 are the window's (full screen, picture)";
  } else if (input.bindings().Rebind(action, key)) {
    // Reached only when Rebind accepts the key; otherwise nothing is saved and the prompt returns
    // to its idle text.
    PlayerSettings::SaveBindings(input.bindings());
    prompt = std::string(rg::KeyName(key)) + " is now " + input.bindings().Find(action)->label;
  }
  if (rg::Text* text = PromptTxt.Get()) text->SetText(prompt);
  ShowKeys();
}

void KeyBindingButton::Listen() {
  if (SettingsScreen* target = screen.Get()) target->Listen(action);
}
