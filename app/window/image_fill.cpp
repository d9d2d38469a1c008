/*
 * Works out which part of a rectangle a partly filled image shows, as a smaller rectangle or as a
 * fan of points around the centre, with the amount clamped to 0 to 1 and no state kept between
 * calls.
 */
#include "app/window/image_fill.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace app {

rg::Rect LinearFill(const rg::Rect& rect, rg::FillMethod method, int origin, float amount) {
  const float share = rg::Clamp01(amount);
  const int axis = method == rg::FillMethod::Vertical ? 1 : 0;
  rg::Rect out = rect;
  out.size[axis] = rect.size[axis] * share;
  // Filling from the far side keeps the far edge fixed: min 10, size 100 and share 0.25 give size
  // 25 starting at 85.
  if (origin == 1) out.min[axis] = rect.min[axis] + rect.size[axis] - out.size[axis];
  return out;
}

std::vector<rg::Vec2> RadialFan(const rg::Rect& rect, int origin, bool clockwise, float amount) {
  constexpr float kPi = 3.14159265f;
  const float share = rg::Clamp01(amount);
  const rg::Vec2 centre = rect.center();
  const rg::Vec2 half = rect.size * 0.5f;
  std::vector<rg::Vec2> fan{centre};
  // The lone centre point means there is nothing to draw.
  if (share <= 0.0f || half.x <= 0.0f || half.y <= 0.0f) return fan;
  // Angles counter-clockwise from the right, as y points up.
  const float starts[4] = {-kPi * 0.5f, 0.0f, kPi * 0.5f, kPi};
  const float start = starts[std::clamp(origin, 0, 3)];
  const float sweep = 2.0f * kPi * share * (clockwise ? -1.0f : 1.0f);
  // Each step turns at most 1.5 degrees, so a quarter turn takes about 60. The minimum of two
  // gives even a tiny share three rim points.
  const int steps = std::max(2, static_cast<int>(std::ceil(std::abs(sweep) / (1.5f * kPi / 180.0f))));
  for (int i = 0; i <= steps; ++i) {
    const float angle = start + sweep * static_cast<float>(i) / static_cast<float>(steps);
    const float dx = std::cos(angle), dy = std::sin(angle);
    // Out from the centre until the ray meets the rectangle's edge.
    const float t = std::min(std::abs(dx) > 1e-6f ? half.x / std::abs(dx) : FLT_MAX,
                             std::abs(dy) > 1e-6f ? half.y / std::abs(dy) : FLT_MAX);
    fan.push_back(centre + rg::Vec2(dx, dy) * t);
  }
  return fan;
}

}  // namespace app
