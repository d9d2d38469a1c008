// The root of an interface: a canvas covers the screen (drawn over the 3D view), and the
// elements below it are laid out, drawn and hit-tested in hierarchy order (later siblings on
// top). Canvases with a higher sorting order lie above those with a lower one; a canvas inside
// another is an ordinary part of the outer one.
//
// A canvas group fades, disables and lets the pointer through a whole subtree at once.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace rg {

class Canvas final : public Component {
  RG_COMPONENT(Canvas, Component)

  int sortingOrder = 0;
  // The elements are authored for the reference resolution and scaled to the screen: the
  // scale follows the width (0), the height (1) or a blend of both (logarithmic, as the eye
  // judges sizes). Without it one unit is one pixel times `scaleFactor`.
  bool scaleWithScreenSize = true;
  Vec2 referenceResolution{1280.0f, 720.0f};
  float matchWidthOrHeight = 0.5f;
  float scaleFactor = 1.0f;

  // Pixels per unit for a screen of `screenSize` pixels.
  float ScaleFor(Vec2 screenSize) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

class CanvasGroup final : public Component {
  RG_COMPONENT(CanvasGroup, Component)

  float alpha = 1.0f;            // multiplies the alpha of everything below
  bool interactable = true;      // false: no control below takes input
  bool blocksRaycasts = true;    // false: the pointer passes through everything below
  bool ignoreParentGroups = false;
};

// Whether the canvas groups above `object` (itself included) let its controls take input.
bool GroupsAllowInteraction(const GameObject& object);

}  // namespace rg
