/*
 * Keeps the sources of an axis or button apart and joins them: an axis when it is read, a button
 * whenever one of its sources changes. BeginFrame has to come first in a frame, as it sets the
 * number that presses and releases are stamped with, clears the drags and applies what code
 * queued. Widgets and ApplyDesktopBindings then change the state directly, and their changes carry
 * that same frame number.
 */
#include "platform/input/virtual_input_state.h"

#include "platform/core/math.h"
#include "platform/input/input_system.h"

#include <algorithm>

namespace rg {
namespace {
// Names the game reads every frame exist from the start, so that no look-up of them allocates.
constexpr std::string_view kAxes[] = {"Horizontal", "Vertical", "Mouse X", "Mouse Y"};
constexpr std::string_view kButtons[] = {"Jump", "FireBullets"};
}  // namespace

VirtualInputState::VirtualInputState() {
  for (std::string_view name : kAxes) axes_.emplace(std::string(name), Axis{});
  for (std::string_view name : kButtons) buttons_.emplace(std::string(name), Button{});
}

float VirtualInputState::GetAxis(std::string_view name) const {
  const auto it = axes_.find(name);
  if (it == axes_.end()) return 0.0f;
  const Axis& axis = it->second;
  // A stick at 0.8 with a key at 1 makes 1.8, cut to 1; a drag of 3 then gives 4, as movement is
  // not limited. With no key down, a value of 5 set by code reads as 5.
  float steady = axis.value + axis.keyboard;
  // The keyboard adds to a stick but never beyond full deflection.
  if (axis.keyboard != 0.0f) steady = Clamp(steady, -1.0f, 1.0f);
  return steady + axis.frameDelta;
}

bool VirtualInputState::GetButton(std::string_view name) const {
  const auto it = buttons_.find(name);
  return it != buttons_.end() && it->second.held;
}

bool VirtualInputState::GetButtonDown(std::string_view name) const {
  const auto it = buttons_.find(name);
  // The stamp of -1 on a new button matches no frame counted from 0, so it reads as neither
  // pressed nor released.
  return it != buttons_.end() && it->second.downFrame == frame_;
}

bool VirtualInputState::GetButtonUp(std::string_view name) const {
  const auto it = buttons_.find(name);
  return it != buttons_.end() && it->second.upFrame == frame_;
}

VirtualInputState::Axis& VirtualInputState::AxisNamed(std::string_view name) {
  auto it = axes_.find(name);
  if (it == axes_.end()) it = axes_.emplace(std::string(name), Axis{}).first;
  return it->second;
}

VirtualInputState::Button& VirtualInputState::ButtonNamed(std::string_view name) {
  auto it = buttons_.find(name);
  if (it == buttons_.end()) it = buttons_.emplace(std::string(name), Button{}).first;
  return it->second;
}

// Stamps a frame only when the joined result changes. If a key holds Jump and a widget presses it
// too, there is no second "down", and no "up" until both have let go.
void VirtualInputState::Refresh(Button& button) {
  const bool held = button.widgetHolds > 0 || button.codeHeld || button.keyHeld;
  if (held == button.held) return;
  button.held = held;
  (held ? button.downFrame : button.upFrame) = frame_;
}

void VirtualInputState::SetAxisNow(std::string_view name, float value) { AxisNamed(name).value = value; }

void VirtualInputState::AddAxisDelta(std::string_view name, float delta) { AxisNamed(name).frameDelta += delta; }

void VirtualInputState::HoldButton(std::string_view name, bool hold) {
  Button& button = ButtonNamed(name);
  if (hold) {
    ++button.widgetHolds;
  } else if (button.widgetHolds > 0) {
    // A release without a hold is ignored: a count of -1 would swallow the next press.
    --button.widgetHolds;
  }
  Refresh(button);
}

void VirtualInputState::QueueAxis(std::string_view name, float value) {
  queued_.push_back({Command::Kind::Axis, std::string(name), value});
}
void VirtualInputState::QueuePress(std::string_view name) {
  queued_.push_back({Command::Kind::Press, std::string(name), 0.0f});
}
void VirtualInputState::QueueRelease(std::string_view name) {
  queued_.push_back({Command::Kind::Release, std::string(name), 0.0f});
}

void VirtualInputState::BeginFrame(int frame) {
  frame_ = frame;
  for (auto& [name, axis] : axes_) axis.frameDelta = 0.0f;
  // After the swap queued_ is empty and can collect the commands that must wait for the next frame
  // while working_ is walked. Both vectors keep their room for later frames.
  working_.swap(queued_);
  queued_.clear();
  for (Command& command : working_) {
    if (command.kind == Command::Kind::Axis) {
      AxisNamed(command.name).value = command.value;
      continue;
    }
    // Once one command for a button waits, later ones for it must wait behind it, or a press could
    // overtake the release before it.
    const bool follows = std::any_of(queued_.begin(), queued_.end(),
                                     [&](const Command& carried) { return carried.name == command.name; });
    if (follows) {  // keeps the order of a press and release of the same button
      queued_.push_back(std::move(command));
      continue;
    }
    Button& button = ButtonNamed(command.name);
    const bool press = command.kind == Command::Kind::Press;
    // Press, release, press queued together before frame 10: the press lands in 10, the release in
    // 11 and the second press in 12, so each change can be read for a frame. If a widget or key
    // holds the button throughout, nothing is stamped and nothing waits.
    if (button.codeHeld != press && (button.downFrame == frame_ || button.upFrame == frame_)) {
      // Pressed and released before any frame saw it: the second change waits one frame.
      queued_.push_back(std::move(command));
      continue;
    }
    button.codeHeld = press;
    Refresh(button);
  }
  working_.clear();
}

void VirtualInputState::ApplyDesktopBindings(const InputSystem& input, bool mouseFire) {
  // The arrows always move as well, whatever the move keys were bound to.
  const InputBindings& bindings = input.bindings();
  // Gives 1 or 0 for each direction, so opposite keys held together cancel out to 0.
  auto held = [&](std::string_view action, KeyCode arrow) {
    return bindings.Held(input, action) || input.GetKey(arrow) ? 1.0f : 0.0f;
  };
  AxisNamed("Horizontal").keyboard = held("MoveRight", KeyCode::RightArrow) - held("MoveLeft", KeyCode::LeftArrow);
  AxisNamed("Vertical").keyboard = held("MoveForward", KeyCode::UpArrow) - held("MoveBack", KeyCode::DownArrow);
  Button& jump = ButtonNamed("Jump");
  // Written on each call, held or not, but to the keys' own flag, so an idle keyboard does not
  // drop a widget's or code's hold.
  jump.keyHeld = bindings.Held(input, "Jump");
  Refresh(jump);
  Button& fire = ButtonNamed("FireBullets");
  fire.keyHeld = bindings.Held(input, "Fire") || mouseFire;
  Refresh(fire);
}

}  // namespace rg
