/*
 * Turns pointer events into button clicks, toggle flips and slider values, provided the control
 * takes input at that moment. A notifying change of a toggle or slider runs in one order: store
 * the state, update the linked graphic or rectangles, then call the listeners, who therefore see
 * the finished state. Enabling a toggle or slider refreshes its visuals without notifying.
 */
#include "platform/ui/selectable.h"

#include "platform/core/game_object.h"
#include "platform/ui/canvas.h"

#include <cmath>

namespace rg {

RG_REGISTER(Selectable)
RG_REGISTER(Button)
RG_REGISTER(Toggle)
RG_REGISTER(Slider)

bool Selectable::IsInteractable() const { return interactable_ && GroupsAllowInteraction(gameObject()); }

void Button::OnPointerClick(const PointerEventData&) {
  if (TakesInput()) onClick.Invoke();
}

// ---- Toggle

void Toggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  isOn_ = on;
  ShowState();
  onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  ShowState();
}

void Toggle::OnPointerClick(const PointerEventData&) {
  if (TakesInput()) SetIsOn(!isOn_);
}

void Toggle::OnEnable() { ShowState(); }

void Toggle::ShowState() {
  if (Graphic* mark = graphic.Get()) mark->SetEnabled(isOn_);
}

// ---- Slider

float Slider::Limit(float value) const {
  // Sorted bounds let a slider run backwards, with minValue above maxValue.
  const float lo = std::min(minValue, maxValue);
  const float hi = std::max(minValue, maxValue);
  float limited = std::isnan(value) ? lo : Clamp(value, lo, hi);
  if (wholeNumbers) limited = std::round(limited);
  return limited;
}

void Slider::SetValue(float value) {
  // Both sides of the comparison are limited, so pushing a full slider further up raises no event.
  const float before = this->value();
  value_ = Limit(value);
  if (value_ == before) return;
  ShowValue();
  onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
  // An empty range would divide by zero.
  if (maxValue == minValue) return 0.0f;
  return Clamp01((value() - minValue) / (maxValue - minValue));
}

void Slider::OnPointerDown(const PointerEventData& event) { SetFromPointer(event.position); }
void Slider::OnDrag(const PointerEventData& event) { SetFromPointer(event.position); }

void Slider::SetFromPointer(Vec2 position) {
  if (!TakesInput()) return;
  const auto* rect = GetComponent<RectTransform>();
  if (!rect || !rect->laidOut() || rect->screenRect().size.x <= 0.0f) return;
  const Rect& area = rect->screenRect();
  const float t = Clamp01((position.x - area.min.x) / area.size.x);
  // With an area starting at x 100, 200 wide, and a range of 0 to 10, a pointer at 150 gives t
  // 0.25 and the value 2.5, or 3 with wholeNumbers.
  SetValue(minValue + (maxValue - minValue) * t);
}

void Slider::OnEnable() { ShowValue(); }

void Slider::ShowValue() {
  const float t = normalizedValue();
  if (RectTransform* fill = fillRect.Get()) {
    fill->anchorMin.x = 0.0f;
    fill->anchorMax.x = t;
  }
  if (RectTransform* handle = handleRect.Get()) handle->anchorMin.x = handle->anchorMax.x = t;
}

}  // namespace rg
