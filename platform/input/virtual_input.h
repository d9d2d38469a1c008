// The on-screen input layer: named axes ("Horizontal", "Vertical", "Mouse X", "Mouse Y") and
// buttons ("Jump", "FireBullets") that the game reads, and the widgets that feed them: a stick,
// buttons, a touch-drag area for looking around, and the aim toggle button.
//
// Everything that feeds the layer meets in the input phase of a frame: the widgets (pressed
// through the interface's pointer events), code (SetAxis, PressButton, ReleaseButton: the
// runner's axis/press/release, applied at the next frame's input phase) and the desktop's
// keyboard and mouse (WASD or the arrows move, Space jumps, F or a left press that no interface
// element took fires). A button reads "down" in exactly the frame in which it became held.
#pragma once

#include "platform/core/component.h"
#include "platform/input/input_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_event.h"

#include <string>
#include <string_view>

namespace rg {

namespace VirtualInput {
// The axes the layer offers, by the names that content and scripts use.
inline constexpr std::string_view kAxisNames[] = {"Horizontal", "Vertical", "Mouse X", "Mouse Y"};
bool IsAxisName(std::string_view name);
// About -1 to 1 for the stick and the keys; a drag adds its movement of this frame.
float GetAxis(std::string_view name);
bool GetButton(std::string_view name);      // held
bool GetButtonDown(std::string_view name);  // became held this frame
bool GetButtonUp(std::string_view name);    // was let go this frame
void SetAxis(std::string_view name, float value);
void PressButton(std::string_view name);
void ReleaseButton(std::string_view name);
}  // namespace VirtualInput

// An on-screen button that holds a virtual button while a pointer presses it. It is let go
// when that pointer is released, even if the widget was hidden in between.
class VirtualButton final : public Component, public PointerDownHandler, public PointerUpHandler {
  RG_COMPONENT(VirtualButton, Component)

  VirtualButton() = default;
  VirtualButton(const VirtualButton& other);
  VirtualButton& operator=(const VirtualButton&) = delete;  // copies only settings: renewed by a fresh copy
  std::string buttonName = "FireBullets";
  bool held() const { return held_; }

  void OnPointerDown(const PointerEventData& event) override;
  void OnPointerUp(const PointerEventData& event) override;

 protected:
  void OnDestroy() override;

 private:
  void Let();
  bool held_ = false;
};

// A stick: the pointer's offset from the element's centre, up to `movementRange` units, gives
// both axes from -1 to 1; letting go returns them to 0. The optional handle follows the pointer.
class VirtualJoystick final : public Component, public PointerDownHandler, public DragHandler, public PointerUpHandler {
  RG_COMPONENT(VirtualJoystick, Component)

  VirtualJoystick() = default;
  VirtualJoystick(const VirtualJoystick& other);
  VirtualJoystick& operator=(const VirtualJoystick&) = delete;  // copies only settings: renewed by a fresh copy
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  float movementRange = 60.0f;
  Ref<RectTransform> handle;
  Vec2 value() const { return value_; }

  void OnPointerDown(const PointerEventData& event) override;
  void OnDrag(const PointerEventData& event) override;
  void OnPointerUp(const PointerEventData& event) override;

 protected:
  void OnDestroy() override;

 private:
  void Follow(Vec2 pointer);
  void Show(Vec2 value);
  bool held_ = false;
  Vec2 value_{0.0f};
};

// An area where dragging looks around: each frame's movement of the pointer, in pixels times
// `sensitivity`, is added to the two axes for that frame.
class TouchDragArea final : public Component, public DragHandler {
  RG_COMPONENT(TouchDragArea, Component)

  std::string horizontalAxis = "Mouse X";
  std::string verticalAxis = "Mouse Y";
  float sensitivity = 0.1f;

  void OnDrag(const PointerEventData& event) override;
};

// The aim button: a press turns it on or off. `isInUse` is public, as the camera toggle sets it
// when a level starts in the aim camera; listeners hear every press with the new state.
class AimToggleButton final : public Component, public PointerClickHandler {
  RG_COMPONENT(AimToggleButton, Component)

  bool isInUse = false;
  UIEvent<bool> onPressed;

  void OnPointerClick(const PointerEventData& event) override;
};

}  // namespace rg
