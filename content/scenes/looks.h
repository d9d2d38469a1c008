// How content makes an object visible: one shaded shape in the object's frame.
#pragma once

#include "platform/core/math.h"
#include "platform/render/shape_renderer.h"

namespace content {

rg::ShapeRenderer* Look(rg::GameObject& object, rg::Shape shape, const rg::Vec3& size, const rg::Vec3& center,
                        const rg::Vec4& color);
inline rg::ShapeRenderer* Look(rg::GameObject& object, rg::Shape shape, const rg::Vec3& size, const rg::Vec4& color) {
  return Look(object, shape, size, rg::Vec3(0.0f), color);
}

}  // namespace content
