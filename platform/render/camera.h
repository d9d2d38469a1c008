// The view the 3D scene is drawn from: a perspective camera on its object's transform, looking
// along the transform's forward (+z) with its up (+y), in the engine's left-handed frame.
//
// The window draws from the main camera: the first active, enabled camera on an object tagged
// "MainCamera", else the first active, enabled camera in hierarchy order. Headless runs draw
// nothing, so cameras there only hold their settings.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace rg {

class Engine;

class Camera final : public Component {
  RG_COMPONENT(Camera, Component)

  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  Vec4 backgroundColor{0.45f, 0.62f, 0.82f, 1.0f};  // the sky behind everything drawn

  // World to camera space (x right, y up, z forward); the transform's scale does not count.
  Mat4 ViewMatrix() const;
  // Camera space to clip space for a view `aspect` wide per unit of height.
  Mat4 ProjectionMatrix(float aspect) const;

  // A world point on a screen of `screen` pixels (origin bottom-left); z is its depth in front
  // of the camera, negative behind it.
  Vec3 WorldToScreenPoint(const Vec3& world, Vec2 screen) const;
  // The ray from the camera through a screen point: its origin on the near plane and its
  // direction, normalised.
  void ScreenPointToRay(Vec2 point, Vec2 screen, Vec3& origin, Vec3& direction) const;

  static Camera* Main(const Engine& engine);
};

// The shared maths, also for a view that has no camera component (the window's default view).
namespace CameraMath {
// A view at `position` turned by `rotation`.
Mat4 View(const Vec3& position, const Quat& rotation);
// Perspective for the left-handed frame: depth grows along +z, so a point in front of the
// camera lands in the clip volume with -w <= z <= w; a bad field of view, aspect or clip range
// is brought back into a usable one rather than dividing by zero.
Mat4 Perspective(float fieldOfViewDegrees, float aspect, float nearPlane, float farPlane);
}  // namespace CameraMath

}  // namespace rg
