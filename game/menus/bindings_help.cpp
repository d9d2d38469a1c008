/*
 * Builds the controls list as one string and puts it in a label. BindingsText gathers entries for
 * one device, then lays them out under a heading. The component remembers the bindings version and
 * device it last showed, and Update compares them with the input system's to decide when to call
 * Show again.
 */
#include "game/menus/bindings_help.h"

#include "platform/core/engine.h"

#include <algorithm>
#include <string_view>

RG_REGISTER(BindingsHelp)

namespace {

constexpr std::string_view kMoves[] = {"MoveForward", "MoveLeft", "MoveBack", "MoveRight"};
constexpr int kPerLine = 4;

const char* MouseButtonName(int button) {
  switch (button) {
    case 0: return "left button";
    case 1: return "right button";
    case 2: return "middle button";
    default: return nullptr;
  }
}

// "GamepadLeftShoulder" reads as "LeftShoulder" under the "Gamepad" heading.
std::string PadName(rg::KeyCode key) {
  std::string_view name = rg::KeyName(key);
  // Position 0 makes rfind test the start only, so "Gamepad" later in a name stays.
  if (name.rfind("Gamepad", 0) == 0) name.remove_prefix(7);
  return std::string(name);
}

}  // namespace

std::string BindingsText(const rg::InputBindings& bindings, rg::InputDevice device) {
  if (device == rg::InputDevice::Touch) return "Touch screen\nThe controls on the screen: the left stick walks, a drag on the right looks.";
  const bool pad = device == rg::InputDevice::Gamepad;
  std::vector<std::string> entries;
  if (pad) {
    entries.push_back("Move left stick");
    entries.push_back("Look right stick");
  } else {
    std::string move = "Move";
    // Follows the order of kMoves, not of the bindings; a move with no action is left out.
    for (std::string_view name : kMoves)
      if (const rg::BoundAction* action = bindings.Find(name)) move += " " + std::string(rg::KeyName(action->key));
    entries.push_back(move);
    entries.push_back("Look the mouse, while aiming");
  }
  for (const rg::BoundAction& action : bindings.actions()) {
    // The moves are already covered by the first entry, whether keys or left stick.
    if (std::find(std::begin(kMoves), std::end(kMoves), action.name) != std::end(kMoves)) continue;
    std::string keys;
    if (pad) {
      for (rg::KeyCode button : action.pads)
        if (button != rg::KeyCode::None) keys += (keys.empty() ? "" : " / ") + PadName(button);
    } else {
      keys = std::string(rg::KeyName(action.key));
      if (const char* mouse = MouseButtonName(action.mouseButton)) keys += std::string(" / ") + mouse;
      // The input fires on any left press that no control takes, beside the fire key.
      if (action.name == "Fire" && action.mouseButton < 0) keys += " / left button";
    }
    // An action with nothing bound on this device gets no entry, so a pad list omits actions
    // without pad buttons.
    if (!keys.empty()) entries.push_back(action.label + " " + keys);
  }
  std::string text = pad ? "Gamepad" : "Keyboard and mouse";
  // Every fourth entry starts a line, the first included, which also parts it from the heading:
  // with six entries, 0 to 3 share one line and 4 and 5 the next.
  for (size_t i = 0; i < entries.size(); ++i) text += (i % kPerLine == 0 ? "\n" : "  ·  ") + entries[i];
  return text;
}

void BindingsHelp::OnEnable() { Show(); }

void BindingsHelp::Update() {
  const rg::InputSystem& input = engine().System<rg::InputSystem>();
  // An empty label counts as out of date too, so a list that was cleared, or a label not yet
  // filled, is written again without any change of device or keys.
  if (!text.Get() || input.bindings().version() != shownVersion_ || input.lastDevice() != shownDevice_ ||
      text->text().empty())
    Show();
}

void BindingsHelp::Show() {
  const rg::InputSystem& input = engine().System<rg::InputSystem>();
  shownVersion_ = input.bindings().version();
  shownDevice_ = input.lastDevice();
  if (rg::Text* label = text.Get()) label->SetText(BindingsText(input.bindings(), shownDevice_));
}
