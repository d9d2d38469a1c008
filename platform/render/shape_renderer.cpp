#include "platform/render/shape_renderer.h"

#include "platform/core/engine.h"
#include "platform/core/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include <utility>

namespace rg {

RG_REGISTER(ShapeRenderer)

namespace {
constexpr std::pair<Shape, const char*> kShapeNames[] = {
    {Shape::Box, "box"},           {Shape::Sphere, "sphere"}, {Shape::Capsule, "capsule"},
    {Shape::Cylinder, "cylinder"}, {Shape::Plane, "plane"},   {Shape::BevelBox, "bevelBox"},
    {Shape::Wedge, "wedge"},       {Shape::TaperedCylinder, "taperedCylinder"}, {Shape::Tube, "tube"},
};
}  // namespace

std::optional<Shape> ShapeFromName(std::string_view name) {
  for (const auto& [shape, text] : kShapeNames)
    if (name == text) return shape;
  return std::nullopt;
}

const char* ShapeName(Shape shape) {
  for (const auto& [s, text] : kShapeNames)
    if (s == shape) return text;
  return "box";
}

Mat4 ShapeRenderer::ShapeToWorld() const { return glm::translate(transform().localToWorldMatrix(), center); }

void ShapeRenderer::FlashHit(GameObject& object) {
  const double now = object.engine().time().time;
  // Every shot taken flashes its target, so no list is made for it: a machine hit the first
  // time would grow one in the middle of a fight.
  object.ForEachComponentInChildren<ShapeRenderer>([now](ShapeRenderer* r) { r->flashStart_ = now; }, true);
}

float ShapeRenderer::FlashAt(double now) const {
  const double since = now - flashStart_;
  if (since < 0.0 || since >= kFlashSeconds) return 0.0f;
  return 1.0f - static_cast<float>(since / kFlashSeconds);
}

void ShapeRenderer::Visible(const Engine& engine, std::vector<ShapeRenderer*>& out) {
  out.clear();
  // One object's renderers at a time, in a list kept between calls.
  thread_local std::vector<ShapeRenderer*> own;
  engine.ForEachObject([&out](GameObject& go) {
    if (!go.activeInHierarchy()) return;
    go.GetComponents(own);
    for (ShapeRenderer* r : own)
      if (r->enabled()) out.push_back(r);
  });
}

std::vector<ShapeRenderer*> ShapeRenderer::Visible(const Engine& engine) {
  std::vector<ShapeRenderer*> out;
  Visible(engine, out);
  return out;
}

}  // namespace rg
