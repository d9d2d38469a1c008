// Makes an object visible in the window: one simple shaded primitive in the object's frame
// (moved, turned and scaled with it). Boxes, cylinders and planes are `size` across; a sphere's
// diameter is the largest of the three; a capsule is `size.x` wide and `size.y` tall, caps
// included. A colour with alpha below 1 is drawn see-through, after everything solid.
//
// The machine parts of the models need a few more silhouettes, each also `size` across:
// - BevelBox: a box whose edges are cut at `bevel` times its smallest side (0 to 0.5);
// - Wedge: a box whose top slopes from full height at its back (-z) to `taper` of it at its
//   front (+z);
// - TaperedCylinder: a cylinder whose top is `taper` times as wide as its base;
// - Tube: a cylinder open at both ends whose wall is `thickness` of its radius.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

#include <optional>
#include <string_view>
#include <vector>

namespace rg {

class Engine;

enum class Shape : uint8_t { Box, Sphere, Capsule, Cylinder, Plane, BevelBox, Wedge, TaperedCylinder, Tube };

// Detail the window paints onto a surface in world space: tiles on the ground, rows of lit
// windows on the walls of a building.
enum class Surface : uint8_t { Plain, Tiles, Windows };

// The names content files use: "box", "sphere", "capsule", "cylinder", "plane", "bevelBox",
// "wedge", "taperedCylinder", "tube".
std::optional<Shape> ShapeFromName(std::string_view name);
const char* ShapeName(Shape shape);

class ShapeRenderer final : public Component {
  RG_COMPONENT(ShapeRenderer, Component)

  Shape shape = Shape::Box;
  Vec3 size{1.0f};
  Vec3 center{0.0f};  // of the shape, in the object's frame
  Vec4 color{1.0f};
  float bevel = 0.15f;     // BevelBox
  float taper = 0.5f;      // Wedge, TaperedCylinder
  float thickness = 0.25f; // Tube
  Surface surface = Surface::Plain;
  // Off for what nothing stands under (the ground), which would only fill the sun's shadow map.
  bool castShadows = true;

  // A machine that takes a hit glows briefly: every shape renderer of `object` and its
  // children brightens for kFlashSeconds of game time from now.
  static constexpr float kFlashSeconds = 0.15f;
  static void FlashHit(GameObject& object);
  // How bright the glow is at game time `now`: 1 at the hit, fading to 0.
  float FlashAt(double now) const;

  // The shape's frame in the world: the object's world matrix, then the centre; the size is
  // left to the drawing, which knows each primitive's unit.
  Mat4 ShapeToWorld() const;

  // Every active, enabled renderer, in hierarchy order.
  static std::vector<ShapeRenderer*> Visible(const Engine& engine);
  // The same into a list the caller keeps: a frame's drawing allocates nothing once warm.
  static void Visible(const Engine& engine, std::vector<ShapeRenderer*>& out);

 private:
  double flashStart_ = -1e9;
};

}  // namespace rg
