// The rectangle of an interface element: anchors in its parent's rectangle, a pivot, a size
// and a position, from which the interface system lays it out for the screen.
//
// Anchors and pivot are fractions of the parent's rectangle and of the element's own (0,0 is
// the bottom-left corner). The element's size is the distance between its anchors plus
// `sizeDelta`; `anchoredPosition` places its pivot relative to the point between its anchors.
//
// The element's Transform carries the same placement: after a layout its local position is
// the pivot's offset from the parent's pivot, and its world position is the pivot's point on
// the screen in pixels. So moving the Transform moves the element (a crosshair placed at a
// projected screen point), and the element's anchored position follows.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace rg {

struct Rect {
  Vec2 min{0.0f};
  Vec2 size{0.0f};
  Vec2 max() const { return min + size; }
  Vec2 center() const { return min + size * 0.5f; }
  bool Contains(Vec2 point) const {
    return point.x >= min.x && point.y >= min.y && point.x <= min.x + size.x && point.y <= min.y + size.y;
  }
};

class RectTransform final : public Component {
  RG_COMPONENT(RectTransform, Component)

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100.0f, 100.0f};

  Vec2 anchoredPosition() const;
  void SetAnchoredPosition(Vec2 position);
  // Anchors at the parent's corners with no margin: the element covers its parent.
  void Stretch();
  // Anchored at one point of the parent (both anchors and the pivot there), with a size.
  void Place(Vec2 anchor, Vec2 position, Vec2 size);

  // ---- results of the last layout
  bool laidOut() const { return laidOut_; }
  Rect rect() const { return {-pivot * size_, size_}; }  // own units, relative to the pivot
  const Rect& screenRect() const { return screenRect_; }  // pixels
  Vec2 screenCenter() const { return screenRect_.center(); }
  Vec2 scale() const { return scale_; }  // own units to pixels
  Vec2 pivotOnScreen() const { return pivotOnScreen_; }

 protected:
  bool IsBehaviour() const override { return false; }

 private:
  friend class UISystem;
  // Lays the element out in a parent rectangle given relative to the parent's pivot.
  void Layout(const Rect& parentRect, Vec2 parentPivotOnScreen, Vec2 parentScale);
  // A canvas's own rectangle: the whole screen.
  void LayoutAsScreen(Vec2 size, Vec2 screen, float scale);
  Vec2 OffsetIn(const Rect& parentRect) const;

  Vec2 anchoredPosition_{0.0f};
  bool laidOut_ = false;
  Vec2 lastOffset_{0.0f};  // the anchor point's offset from the parent's pivot at the last layout
  Vec2 lastLocal_{0.0f};   // the local position the last layout gave the Transform
  Vec2 size_{0.0f};
  Vec2 scale_{1.0f};
  Vec2 pivotOnScreen_{0.0f};
  Rect screenRect_;
};

}  // namespace rg
