// The share of a filled image that shows, as geometry in the interface's screen frame (pixels,
// y up). Pure: the interface renderer draws it, tests measure it.
#pragma once

#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

#include <vector>

namespace app {

// A horizontal fill grows from the left (origin 0) or the right (1), a vertical one from the
// bottom (0) or the top (1). The quarter and half radial fills are shown as the straight fill
// of the same share along their method's nearest axis (horizontal).
rg::Rect LinearFill(const rg::Rect& rect, rg::FillMethod method, int origin, float amount);

// A full-turn radial fill: a fan around the rectangle's centre, starting at the origin's side
// (0 bottom, 1 right, 2 top, 3 left) and sweeping the shown share of the turn, clockwise on
// screen or not. The first point is the centre, the others run along the rectangle's edge.
std::vector<rg::Vec2> RadialFan(const rg::Rect& rect, int origin, bool clockwise, float amount);

}  // namespace app
