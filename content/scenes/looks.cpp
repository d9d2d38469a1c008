/*
 * Makes an object visible by adding a ShapeRenderer, filling its four settings and returning it
 * for the caller to adjust further.
 */
#include "content/scenes/looks.h"

#include "platform/core/game_object.h"

namespace content {

rg::ShapeRenderer* Look(rg::GameObject& object, rg::Shape shape, const rg::Vec3& size, const rg::Vec3& center,
                        const rg::Vec4& color) {
  auto* look = object.AddComponent<rg::ShapeRenderer>();
  look->shape = shape;
  look->size = size;
  look->center = center;
  look->color = color;
  return look;
}

}  // namespace content
