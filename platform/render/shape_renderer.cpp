/*
 * Lists the enabled shape renderers and places each shape, applying the centre offset inside the
 * object's frame, so an object scaled by 2 doubles that offset too.
 */
#include "platform/render/shape_renderer.h"

#include "platform/core/engine.h"

#include <glm/gtc/matrix_transform.hpp>

namespace rg {

RG_REGISTER(ShapeRenderer)

Mat4 ShapeRenderer::ShapeToWorld() const { return glm::translate(transform().localToWorldMatrix(), center); }

std::vector<ShapeRenderer*> ShapeRenderer::Visible(const Engine& engine) {
  std::vector<ShapeRenderer*> out;
  for (ShapeRenderer* r : engine.FindObjectsOfType<ShapeRenderer>())
    if (r->enabled()) out.push_back(r);
  return out;
}

}  // namespace rg
