/*
 * Builds the settings panel as a hidden child of the canvas and wires it to a SettingsScreen
 * component on the panel itself. Widgets call the screen's operations by name, and the screen
 * receives references to the sliders, toggles and texts it works with. The key rows are generated
 * from the input system's action list at build time, so the actions have to be defined before the
 * panel is built. The opener button shows the panel through a PanelSwitch that sits on the panel
 * too.
 */
#include "content/scenes/settings_panel.h"

#include "content/scenes/content_components.h"
#include "content/scenes/controls.h"
#include "content/scenes/ui_kit.h"
#include "game/menus/settings_screen.h"
#include "platform/input/input_system.h"
#include "platform/ui/shortcut.h"
#include "platform/ui/ui.h"

namespace content {
namespace {

// Used as the anchor of the rows and buttons, so their positions are offsets from the middle of
// the panel, with y growing upward.
constexpr rg::Vec2 kCentre{0.5f, 0.5f};

rg::Text* RowLabel(rg::Engine& engine, rg::Transform& parent, const std::string& name, const std::string& text,
                   rg::Vec2 position, float width) {
  rg::Text* label = kit::Label(engine, name, parent, text, kCentre, position, {width, 40.0f}, 22);
  label->alignment = rg::TextAnchor::MiddleLeft;
  return label;
}

// A bar the pointer sets by pressing or dragging along it, and the focus by left and right.
rg::Slider* MakeSlider(rg::Engine& engine, rg::Transform& parent, const std::string& name, rg::Vec2 position) {
  rg::GameObject* bar = kit::Box(engine, name, parent, kCentre, position, {240.0f, 30.0f});
  bar->AddComponent<rg::Image>()->SetColor({0.18f, 0.2f, 0.26f, 1.0f});
  rg::Slider* slider = bar->AddComponent<rg::Slider>();
  rg::GameObject* fill = engine.CreateObject("Fill", &bar->transform());
  fill->AddComponent<rg::RectTransform>()->Stretch();
  rg::Image* fillImage = fill->AddComponent<rg::Image>();
  fillImage->SetColor(kit::kAccent);
  // Fill and handle lie over the bar but take no raycasts, so a press on either reaches the bar,
  // which carries the Slider.
  fillImage->raycastTarget = false;
  slider->fillRect = fill->GetComponent<rg::RectTransform>();
  rg::GameObject* handle = kit::Box(engine, "Handle", bar->transform(), {0.0f, 0.5f}, {0.0f, 0.0f}, {16.0f, 40.0f});
  rg::Image* handleImage = handle->AddComponent<rg::Image>();
  handleImage->SetColor(kit::kLight);
  handleImage->raycastTarget = false;
  slider->handleRect = handle->GetComponent<rg::RectTransform>();
  return slider;
}

rg::Toggle* MakeToggle(rg::Engine& engine, rg::Transform& parent, const std::string& name, const std::string& caption,
                       rg::Vec2 position) {
  rg::Toggle* toggle = kit::MakeToggle(engine, name, parent, caption, kCentre, position);
  // The kit's toggle is placed again with a size that fits two side by side; its label is then
  // narrowed and shifted right to match.
  toggle->GetComponent<rg::RectTransform>()->Place(kCentre, position, {220.0f, 56.0f});
  toggle->GetComponent<rg::Image>()->SetColor({0.18f, 0.2f, 0.26f, 1.0f});
  if (rg::Transform* label = toggle->transform().Find("Label"))
    label->gameObject().GetComponent<rg::RectTransform>()->Place(kCentre, {25.0f, 0.0f}, {160.0f, 56.0f});
  return toggle;
}

}  // namespace

rg::GameObject* BuildSettingsPanel(rg::Engine& engine, rg::Transform& canvas, rg::Button& opener) {
  rg::GameObject* panel = kit::Panel(engine, "SettingsPanel", canvas, true);
  // Opaque: the many rows read best without the screen below showing through.
  panel->GetComponent<rg::Image>()->SetColor({kit::kPanel.r, kit::kPanel.g, kit::kPanel.b, 1.0f});
  rg::Transform& root = panel->transform();
  auto* screen = panel->AddComponent<SettingsScreen>();
  opener.onClick.AddCall(*panel->AddComponent<PanelSwitch>(), "Show");
  kit::Label(engine, "Title", root, "Settings", kCentre, {0.0f, 310.0f}, {600.0f, 70.0f}, 48);

  // Sound and looking, on the left.
  struct SliderRow {
    const char* name;
    const char* label;
    // A reference to the screen's own member: assigning row.field in the loop below fills the
    // SettingsScreen, not a copy in the table.
    rg::Ref<rg::Slider>& field;
    const char* operation;
  };
  const SliderRow sliders[] = {
      {"MasterVolume", "Master volume", screen->MasterVolume, "SetMasterVolume"},
      {"MusicVolume", "Music volume", screen->MusicVolume, "SetMusicVolume"},
      {"EffectsVolume", "Effects volume", screen->EffectsVolume, "SetEffectsVolume"},
      {"LookSensitivity", "Mouse sensitivity", screen->LookSensitivity, "SetLookSensitivity"},
  };
  float y = 230.0f;
  for (const SliderRow& row : sliders) {
    RowLabel(engine, root, std::string(row.name) + "Txt", row.label, {-450.0f, y}, 220.0f);
    rg::Slider* slider = MakeSlider(engine, root, row.name, {-210.0f, y});
    // The operation is passed as a string, so the compiler won't notice if a SettingsScreen
    // operation is renamed; change the table with it.
    slider->onValueChanged.AddCall(*screen, row.operation);
    row.field = slider;
    // The sliders land at y 230, 160, 90 and 20; a fifth row would fall at -50, on top of the
    // toggles at -60.
    y -= 70.0f;
  }
  rg::Toggle* invert = MakeToggle(engine, root, "InvertLook", "Invert look", {-450.0f, -60.0f});
  invert->onValueChanged.AddCall(*screen, "SetInvertLook");
  screen->InvertLook = invert;
  rg::Toggle* full = MakeToggle(engine, root, "FullScreen", "Full screen", {-210.0f, -60.0f});
  full->onValueChanged.AddCall(*screen, "SetFullScreen");
  screen->FullScreen = full;
  screen->WindowSizeTxt = RowLabel(engine, root, "WindowSizeTxt", "", {-450.0f, -140.0f}, 220.0f);
  kit::MakeButton(engine, "WindowSizeBtn", root, "Change size", kCentre, {-210.0f, -140.0f}, {220.0f, 56.0f})
      ->onClick.AddCall(*screen, "NextWindowSize");

  // The keys of every action, in two columns on the right.
  const std::vector<rg::BoundAction>& actions = engine.System<rg::InputSystem>().bindings().actions();
  // Rounds up, so the left column takes the odd row: 7 actions give 4 on the left and 3 on the
  // right. With no actions this is 0, but the loop that divides by it never runs.
  const int perColumn = static_cast<int>((actions.size() + 1) / 2);
  for (size_t i = 0; i < actions.size(); ++i) {
    const rg::BoundAction& action = actions[i];
    const float x = i < static_cast<size_t>(perColumn) ? 90.0f : 420.0f;
    // The row restarts at the top for the right column: with 4 per column, action 5 is row 5 % 4 =
    // 1, at x 420 and y 240 - 52 = 188.
    const float rowY = 240.0f - 52.0f * static_cast<float>(static_cast<int>(i) % perColumn);
    RowLabel(engine, root, "Label_" + action.name, action.label, {x - 15.0f, rowY}, 170.0f);
    rg::Button* key = kit::MakeButton(engine, "Key_" + action.name, root, std::string(rg::KeyName(action.key)), kCentre,
                                      {x + 145.0f, rowY}, {130.0f, 44.0f});
    auto* binding = key->gameObject().AddComponent<KeyBindingButton>();
    // The button remembers its action by name rather than by index or pointer, and the key row
    // below uses the same name, which ties the two together.
    binding->action = action.name;
    binding->screen = screen;
    key->onClick.AddCall(*binding, "Listen");
    SettingsScreen::KeyRow row;
    row.action = action.name;
    if (rg::Transform* caption = key->transform().Find("Text")) {
      row.keyTxt = caption->gameObject().GetComponent<rg::Text>();
      row.keyTxt->fontSize = 22;  // "Backspace" on one line
    }
    // The row is added even when the button has no "Text" child; its keyTxt then stays unset.
    screen->KeyRows.push_back(row);
  }
  screen->PromptTxt = kit::Label(engine, "PromptTxt", root, "", kCentre, {290.0f, -240.0f}, {660.0f, 40.0f}, 22);

  // Back: its button, Backspace or the pad's B, and Escape as the pause key would.
  rg::Button* back = kit::MakeButton(engine, "BackBtn", root, "Back", kCentre, {-150.0f, -300.0f});
  back->onClick.AddCall(*screen, "Back");
  Bind(back, "Back");
  Bind(back, "Pause");
  kit::MakeButton(engine, "DefaultKeysBtn", root, "Default keys", kCentre, {150.0f, -300.0f}, {240.0f, 64.0f})
      ->onClick.AddCall(*screen, "DefaultKeys");
  // Hidden only once everything is built and wired; the opener's "Show" call is what brings it up.
  panel->SetActive(false);
  return panel;
}

}  // namespace content
