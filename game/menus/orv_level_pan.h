// Drag and pinch-zoom of the level map's camera. The map lies flat (a plane of constant
// height) and the main camera looks down at it; dragging keeps the map point first touched
// under the finger, pinching or the scroll wheel zooms.
//
// The zoom is kept as the size of the view: half the height of the map that the camera shows
// at the centre of the view, in world units. The camera is a perspective one, so the size is
// changed by moving it along its view towards or away from the map; its field of view stays.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

#include <optional>

namespace rg {
class Camera;
}

class Orv_LevelPan : public rg::Component {
  RG_COMPONENT(Orv_LevelPan, rg::Component)

  // ---- content
  float zoomOutMin = 1.0f;  // smallest view size (closest)
  float zoomOutMax = 8.0f;  // largest view size (farthest)
  float mapHeight = 0.0f;   // height of the map's plane

  static constexpr float kPinchScale = 0.01f;  // view size per pixel of finger spread

  // Changes the view size by minus `increment`, kept within [zoomOutMin, zoomOutMax].
  void zoom(float increment);

  // The current view size, or none while there is no camera looking down at the map.
  std::optional<float> viewSize() const;
  // The map point under the screen point `screen` (pixels, origin bottom-left), if any.
  std::optional<rg::Vec3> MapPointAt(rg::Vec2 screen) const;

 protected:
  void Update() override;

 private:
  rg::Camera* MapCamera() const;
  rg::Vec2 PrimaryPointer() const;

  rg::Vec3 touchStart{0.0f};
  bool wasPinching_ = false;
};
