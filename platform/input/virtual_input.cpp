/*
 * Passes game code's calls on axes and buttons to the input state of the current engine, and turns
 * pointer events on widgets into changes of that state through the widget's own engine. Reads see
 * the state as it stands; an axis set or a button pressed from code is queued instead. A button or
 * stick notes its press in held_, so that release or destruction undoes it once.
 */
#include "platform/input/virtual_input.h"

#include "platform/core/engine.h"
#include "platform/ui/canvas.h"

#include <algorithm>

namespace rg {

namespace {
VirtualInputState& State(Engine& engine) { return engine.System<InputSystem>().virtualInput(); }
VirtualInputState& State() { return State(Engine::Current()); }

// Not asked on release: a widget hidden or blocked in mid-press must still let go of what it
// holds.
bool TakesInput(const Component& widget) {
  return widget.IsActiveAndEnabled() && GroupsAllowInteraction(widget.gameObject());
}
}  // namespace

float VirtualInput::GetAxis(std::string_view name) { return State().GetAxis(name); }
bool VirtualInput::GetButton(std::string_view name) { return State().GetButton(name); }
bool VirtualInput::GetButtonDown(std::string_view name) { return State().GetButtonDown(name); }
bool VirtualInput::GetButtonUp(std::string_view name) { return State().GetButtonUp(name); }
void VirtualInput::SetAxis(std::string_view name, float value) { State().QueueAxis(name, value); }
void VirtualInput::PressButton(std::string_view name) { State().QueuePress(name); }
void VirtualInput::ReleaseButton(std::string_view name) { State().QueueRelease(name); }

RG_REGISTER(VirtualButton)
RG_REGISTER(VirtualJoystick)
RG_REGISTER(TouchDragArea)
RG_REGISTER(AimToggleButton)

// ---- VirtualButton

// A copy is a new widget: it holds nothing.
VirtualButton::VirtualButton(const VirtualButton& other) : Component(other), buttonName(other.buttonName) {}

void VirtualButton::OnPointerDown(const PointerEventData&) {
  // HoldButton counts holds and Let takes back one, so a second pointer on a held button must not
  // add another, or the virtual button would stay held.
  if (held_ || !TakesInput(*this)) return;
  held_ = true;
  State(engine()).HoldButton(buttonName, true);
}

void VirtualButton::OnPointerUp(const PointerEventData&) { Let(); }
void VirtualButton::OnDestroy() { Let(); }

void VirtualButton::Let() {
  if (!held_) return;
  held_ = false;
  State(engine()).HoldButton(buttonName, false);
}

// ---- VirtualJoystick

VirtualJoystick::VirtualJoystick(const VirtualJoystick& other)
    : Component(other),
      horizontalAxis(other.horizontalAxis),
      verticalAxis(other.verticalAxis),
      movementRange(other.movementRange),
      handle(other.handle) {}

void VirtualJoystick::OnPointerDown(const PointerEventData& event) {
  if (!TakesInput(*this)) return;
  held_ = true;
  Follow(event.position);
}

void VirtualJoystick::OnDrag(const PointerEventData& event) {
  if (held_) Follow(event.position);
}

void VirtualJoystick::OnPointerUp(const PointerEventData&) {
  if (!held_) return;
  held_ = false;
  Show(Vec2(0.0f));
}

void VirtualJoystick::OnDestroy() {
  // An idle stick leaves the axes alone, as code or another stick may have set them.
  if (held_) Show(Vec2(0.0f));
  held_ = false;
}

void VirtualJoystick::Follow(Vec2 pointer) {
  const auto* rect = GetComponent<RectTransform>();
  if (!rect || !rect->laidOut()) return;
  const float range = movementRange * rect->scale().x;
  if (range <= 0.0f) return;
  // With movementRange 60 and a scale of 2, range is 120: a pointer 60 to the right gives (0.5,
  // 0). One at (120, 120) gives (1, 1), shortened to about (0.71, 0.71), so a diagonal is no
  // stronger than a straight push.
  Vec2 offset = (pointer - rect->screenCenter()) / range;
  const float length = glm::length(offset);
  if (length > 1.0f) offset /= length;
  Show(offset);
}

void VirtualJoystick::Show(Vec2 value) {
  value_ = value;
  VirtualInputState& state = State(engine());
  if (!horizontalAxis.empty()) state.SetAxisNow(horizontalAxis, value.x);
  if (!verticalAxis.empty()) state.SetAxisNow(verticalAxis, value.y);
  if (RectTransform* knob = handle.Get()) knob->SetAnchoredPosition(value * movementRange);
}

// ---- TouchDragArea

void TouchDragArea::OnDrag(const PointerEventData& event) {
  if (!TakesInput(*this)) return;
  VirtualInputState& state = State(engine());
  // Deltas add up, so several drag events in one frame all count; BeginFrame clears the sum.
  if (!horizontalAxis.empty()) state.AddAxisDelta(horizontalAxis, event.delta.x * sensitivity);
  if (!verticalAxis.empty()) state.AddAxisDelta(verticalAxis, event.delta.y * sensitivity);
}

bool VirtualInput::IsAxisName(std::string_view name) {
  return std::find(std::begin(kAxisNames), std::end(kAxisNames), name) != std::end(kAxisNames);
}

// ---- AimToggleButton

void AimToggleButton::OnPointerClick(const PointerEventData&) {
  if (!TakesInput(*this)) return;
  // Flipped first, so that listeners reading isInUse agree with the value they are handed.
  isInUse = !isInUse;
  onPressed.Invoke(isInUse);
}

}  // namespace rg
