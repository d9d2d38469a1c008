/*
 * Resolves anchors, pivot and size into a parent-relative rectangle, a Transform position and a
 * pixel rectangle. The position is held twice, as anchoredPosition_ and in the Transform;
 * lastLocal_ and lastOffset_ record what was last written, so that a later move of the Transform
 * can be noticed and converted back. Layout takes the parent's results as input, so parents go
 * first.
 */
#include "platform/ui/rect_transform.h"

#include "platform/core/transform.h"

namespace rg {

RG_REGISTER(RectTransform)

static Vec2 LocalXY(const Transform& t) { return Vec2(t.localPosition()); }

Vec2 RectTransform::anchoredPosition() const {
  // Moved through its Transform since the last layout: the Transform is the newer word.
  if (laidOut_ && LocalXY(transform()) != lastLocal_) return LocalXY(transform()) - lastOffset_;
  return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
  anchoredPosition_ = position;
  if (!laidOut_) return;
  // Recorded together with the Transform write; otherwise anchoredPosition() would take this
  // change for an outside move.
  lastLocal_ = position + lastOffset_;
  const Vec3 local = transform().localPosition();
  transform().SetLocalPosition(Vec3(lastLocal_, local.z));
}

void RectTransform::Stretch() {
  anchorMin = Vec2(0.0f);
  anchorMax = Vec2(1.0f);
  sizeDelta = Vec2(0.0f);
  SetAnchoredPosition(Vec2(0.0f));
}

void RectTransform::Place(Vec2 anchor, Vec2 position, Vec2 size) {
  anchorMin = anchorMax = pivot = anchor;
  sizeDelta = size;
  SetAnchoredPosition(position);
}

Vec2 RectTransform::OffsetIn(const Rect& parentRect) const {
  const Vec2 anchorLo = parentRect.min + anchorMin * parentRect.size;
  const Vec2 anchorHi = parentRect.min + anchorMax * parentRect.size;
  return anchorLo + (anchorHi - anchorLo) * pivot;
}

void RectTransform::Layout(const Rect& parentRect, Vec2 parentPivotOnScreen, Vec2 parentScale) {
  // Takes over a move made through the Transform, which has to happen before lastOffset_ and
  // lastLocal_ are overwritten below.
  anchoredPosition_ = anchoredPosition();
  const Vec2 offset = OffsetIn(parentRect);
  // Anchors 0 and 1 in a parent 200 wide with a sizeDelta of -20 give a width of 180.
  size_ = (anchorMax - anchorMin) * parentRect.size + sizeDelta;
  const Vec2 local = anchoredPosition_ + offset;
  Transform& t = transform();
  if (LocalXY(t) != local) t.SetLocalPosition(Vec3(local, t.localPosition().z));
  lastOffset_ = offset;
  lastLocal_ = local;
  laidOut_ = true;

  scale_ = parentScale * Vec2(t.localScale());
  pivotOnScreen_ = parentPivotOnScreen + parentScale * local;
  const Rect own = rect();
  screenRect_.min = pivotOnScreen_ + own.min * scale_;
  screenRect_.size = own.size * scale_;
  // A negative scale mirrors the element; its rectangle still spans the same pixels.
  for (int axis = 0; axis < 2; ++axis) {
    // A min of 100 with a size of -50 becomes min 50, size 50.
    if (screenRect_.size[axis] < 0.0f) {
      screenRect_.min[axis] += screenRect_.size[axis];
      screenRect_.size[axis] = -screenRect_.size[axis];
    }
  }
}

void RectTransform::LayoutAsScreen(Vec2 size, Vec2 screen, float scale) {
  anchorMin = anchorMax = Vec2(0.0f);
  sizeDelta = size;
  size_ = size;
  scale_ = Vec2(scale);
  pivotOnScreen_ = screen * pivot;
  screenRect_ = {Vec2(0.0f), screen};
  anchoredPosition_ = Vec2(0.0f);
  // Offset and local position are equal, so anchoredPosition() reads zero until the Transform is
  // moved.
  lastLocal_ = lastOffset_ = LocalXY(transform());
  laidOut_ = true;
}

}  // namespace rg
