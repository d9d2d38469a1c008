// The interface system: lays every canvas out for the screen, lists what is to be drawn, and
// turns pointer events into pointer-down, click, drag and scroll events on the topmost
// element under the pointer.
//
// Pointer events reach it from the InputSystem (platform/input), which the window, the
// headless runner and tests feed: so a press made by a test takes exactly the path of a
// player's. An element takes the pointer when it is active, its graphic is enabled and is a
// raycast target, and no canvas group above it stops raycasts; whether a control then acts on
// the press is its own rule (interactable, canvas groups).
#pragma once

#include "platform/core/engine.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_event.h"

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace rg {

class Canvas;
class Graphic;
class Selectable;
class Shortcut;

// One graphic to draw, in drawing order (later items on top).
struct DrawItem {
  Ref<Graphic> graphic;
  Rect screenRect;     // pixels, origin bottom-left
  Vec2 scale{1.0f};    // element units to pixels (font sizes)
  Vec4 color{1.0f};    // the graphic's colour with the canvas groups' alpha and control dimming
  bool takesPointer = false;
};

class UISystem final : public EngineSystem {
 public:
  explicit UISystem(Engine& engine);

  static constexpr Vec2 kDefaultScreenSize{1280.0f, 720.0f};
  // Pixels a pressed pointer moves before a drag of what lies under the control takes it over.
  static constexpr float kDragThreshold = 10.0f;
  void SetScreenSize(Vec2 pixels);
  Vec2 screenSize() const { return screen_; }

  // Lays out every canvas (inactive elements too, so that their rectangles are known).
  void Layout();
  // The drawing list of the last layout; its items are valid until the next layout.
  const std::vector<DrawItem>& DrawList();

  // The object of the topmost element that takes the pointer at `position`, or nullptr.
  GameObject* Raycast(Vec2 position);
  // The screen point at the centre of an element's rectangle, active or not; empty when the
  // object is not under a canvas. A press there is what a player would press.
  std::optional<Vec2> ScreenCenter(const GameObject& element);

  // ---- the pointer path (called by the InputSystem while it applies a frame's events)
  // True when the press landed on an element that takes the pointer.
  bool PointerDown(int pointerId, Vec2 position);
  void PointerMove(int pointerId, Vec2 position);
  void PointerUp(int pointerId, Vec2 position, bool cancelled);
  void Scroll(Vec2 position, Vec2 steps);
  // Sends the drags of pointers that moved since their last event.
  void FlushDrags();

  // ---- presses without the pointer: shortcuts and the focus
  // Presses `control` as a pointer would at its centre, without moving the pointer: refused
  // (false) when the control does not take input or something else lies on top of it there.
  bool Press(GameObject& control);
  // The enabled shortcuts, in the order they came on.
  const std::vector<Ref<Shortcut>>& shortcuts() const { return shortcuts_; }
  // Whether any of them could be pressed now; reads the last layout.
  bool AnyShortcutOnScreen();
  // The same, counting only the shortcuts for which `counts(shortcut)` holds.
  bool AnyShortcutOnScreen(const std::function<bool(const Shortcut&)>& counts);

  // The focus, which a gamepad or the keyboard moves between the controls on screen: the first
  // move takes the control that starts the focus (the nearest the middle of those that do) or,
  // when none can be pressed, the control nearest the middle of the screen; later ones the
  // nearest control in that direction. On a focused slider, left and right change its value instead.
  void MoveFocus(Vec2 direction);
  // Presses the focused control; false when there is none that can take the press.
  bool SubmitFocus();
  GameObject* focused();
  // The focused control as it was last checked, for reports; null when there is none.
  const GameObject* lastFocused() const;
  // Shown (drawn highlighted) from a move until the pointer is used again.
  bool focusShown() const { return focusShown_; }

  // ---- canvases and shortcuts register themselves while enabled
  void AddCanvas(Canvas& canvas);
  void RemoveCanvas(Canvas& canvas);
  void AddShortcut(Shortcut& shortcut);
  void RemoveShortcut(Shortcut& shortcut);

  void BeforeSceneUnload() override;

 private:
  std::vector<Selectable*> focusCandidates_;  // kept between moves of the focus
  // Whether a pointer holds `control` down: pressed on it and not yet released or dragged away.
  bool Held(const GameObject& control) const;
  struct Pointer {
    int id = 0;
    bool pressed = false;
    bool dragPending = false;
    Vec2 position{0.0f};
    Vec2 pressPosition{0.0f};
    Vec2 lastEventPosition{0.0f};
    Ref<Component> upTarget;
    Ref<GameObject> clickTarget;  // the object whose click handlers a release over it calls
    Ref<Component> dragTarget;
  };
  struct Group {
    float alpha = 1.0f;
    bool blocks = true;
  };

  void LayoutCanvas(Canvas& canvas);
  void LayoutChildren(const Transform& parent, const Rect& parentRect, Vec2 pivotOnScreen, Vec2 scale, Group group,
                      bool visible);
  void AddDrawItem(GameObject& object, const Rect& screenRect, Vec2 scale, const Group& group);
  const DrawItem* TopmostAt(Vec2 position) const;
  // A control a player could press now: taking input, laid out, and on top at its centre (by
  // the last layout).
  bool CanPress(const Selectable& control);
  std::optional<Vec2> LaidOutCenter(const GameObject& element) const;
  Pointer* FindPointer(int id);
  Pointer* AddPointer(int id);
  void SendDrag(Pointer& pointer);
  PointerEventData EventFor(const Pointer& pointer, Vec2 position) const;

  Engine& engine_;
  Vec2 screen_ = kDefaultScreenSize;
  std::vector<Ref<Canvas>> canvases_;
  std::vector<Canvas*> ordered_;  // scratch of one layout
  std::vector<DrawItem> drawList_;
  std::array<Pointer, 12> pointers_{};
  std::vector<Ref<Shortcut>> shortcuts_;
  Ref<Selectable> focus_;
  bool focusShown_ = false;
};

// The pointer id of presses made without the pointer (shortcuts, the focus).
inline constexpr int kPressPointer = -2;

// The interface system of the current engine.
namespace UI {
UISystem& System();
}  // namespace UI

}  // namespace rg
