// Controls the player presses: buttons, toggles and sliders. A control takes input only while
// it is active, enabled, interactable and not made uninteractable by a canvas group above it;
// a control that does not take input still covers what lies below it.
#pragma once

#include "platform/core/component.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_event.h"

namespace rg {

class Selectable : public Component {
 public:
  using Self = Selectable;
  using Super = Component;
  static const TypeInfo& StaticType();
  const TypeInfo& Type() const override { return StaticType(); }

  bool interactable() const { return interactable_; }
  void SetInteractable(bool interactable) { interactable_ = interactable; }
  // Interactable itself and allowed by every canvas group above it.
  bool IsInteractable() const;

  // The graphic on the control's object that is dimmed by `disabledTint` while the control
  // takes no input; when unset, whatever graphic the object has.
  Ref<Graphic> targetGraphic;
  Vec4 disabledTint{0.78f, 0.78f, 0.78f, 0.5f};
  // Tints the same graphic while a pointer holds the control down, so that a press is seen.
  Vec4 pressedTint{0.72f, 0.72f, 0.72f, 1.0f};
  // Where a gamepad's or keyboard's first move lands on this screen, when it can be pressed:
  // the control a player most likely wants (the map's next level), not whatever lies nearest
  // the middle.
  bool startsFocus = false;

 protected:
  bool TakesInput() const { return IsActiveAndEnabled() && IsInteractable(); }

 private:
  bool interactable_ = true;
};

class Button final : public Selectable, public PointerClickHandler {
  RG_COMPONENT(Button, Selectable)

  UIEvent<> onClick;

  void OnPointerClick(const PointerEventData& event) override;
};

class Toggle final : public Selectable, public PointerClickHandler {
  RG_COMPONENT(Toggle, Selectable)

  // Listeners hear every real change of the state, whether a press or code made it.
  UIEvent<bool> onValueChanged;
  // The check mark: shown while the toggle is on.
  Ref<Graphic> graphic;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  void OnPointerClick(const PointerEventData& event) override;

 protected:
  void OnEnable() override;

 private:
  void ShowState();
  bool isOn_ = true;
};

class Slider final : public Selectable, public PointerDownHandler, public DragHandler {
  RG_COMPONENT(Slider, Selectable)

  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  UIEvent<float> onValueChanged;
  // Left to right: the fill's right edge and the handle follow the value.
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;

  // Always within minValue and maxValue, also when those change after it was set.
  float value() const { return Limit(value_); }
  void SetValue(float value);
  float normalizedValue() const;

  void OnPointerDown(const PointerEventData& event) override;
  void OnDrag(const PointerEventData& event) override;

 protected:
  void OnEnable() override;

 private:
  float Limit(float value) const;
  void SetFromPointer(Vec2 position);
  void ShowValue();
  float value_ = 0.0f;
};

}  // namespace rg
