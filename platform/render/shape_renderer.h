// Makes an object visible in the window: one simple shaded primitive in the object's frame
// (moved, turned and scaled with it). Boxes, cylinders and planes are `size` across; a sphere's
// diameter is the largest of the three; a capsule is `size.x` wide and `size.y` tall, caps
// included. A colour with alpha below 1 is drawn see-through, after everything solid.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

#include <vector>

namespace rg {

class Engine;

enum class Shape : uint8_t { Box, Sphere, Capsule, Cylinder, Plane };

class ShapeRenderer final : public Component {
  RG_COMPONENT(ShapeRenderer, Component)

  Shape shape = Shape::Box;
  Vec3 size{1.0f};
  Vec3 center{0.0f};  // of the shape, in the object's frame
  Vec4 color{1.0f};

  // The shape's frame in the world: the object's world matrix, then the centre; the size is
  // left to the drawing, which knows each primitive's unit.
  Mat4 ShapeToWorld() const;

  // Every active, enabled renderer, in hierarchy order.
  static std::vector<ShapeRenderer*> Visible(const Engine& engine);
};

}  // namespace rg
