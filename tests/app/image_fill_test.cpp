// How much of a filled interface image shows, and where.
#include "app/window/image_fill.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const rg::Rect kBar{{100.0f, 50.0f}, {200.0f, 40.0f}};

TEST(ImageFill, StraightFillsGrowFromTheirOrigin) {
  const struct {
    rg::FillMethod method;
    int origin;
    float amount;
    rg::Rect expected;
  } cases[] = {
      {rg::FillMethod::Horizontal, 0, 0.25f, {{100.0f, 50.0f}, {50.0f, 40.0f}}},   // from the left
      {rg::FillMethod::Horizontal, 1, 0.25f, {{250.0f, 50.0f}, {50.0f, 40.0f}}},   // from the right
      {rg::FillMethod::Vertical, 0, 0.5f, {{100.0f, 50.0f}, {200.0f, 20.0f}}},     // from the bottom
      {rg::FillMethod::Vertical, 1, 0.5f, {{100.0f, 70.0f}, {200.0f, 20.0f}}},     // from the top
      {rg::FillMethod::Horizontal, 0, 1.7f, kBar},                                  // never more than all
      {rg::FillMethod::Horizontal, 0, -1.0f, {{100.0f, 50.0f}, {0.0f, 40.0f}}},    // nor less than nothing
  };
  for (const auto& c : cases) {
    const rg::Rect got = app::LinearFill(kBar, c.method, c.origin, c.amount);
    EXPECT_FLOAT_EQ(got.min.x, c.expected.min.x) << static_cast<int>(c.method) << " " << c.origin << " " << c.amount;
    EXPECT_FLOAT_EQ(got.min.y, c.expected.min.y) << static_cast<int>(c.method) << " " << c.origin << " " << c.amount;
    EXPECT_FLOAT_EQ(got.size.x, c.expected.size.x) << static_cast<int>(c.method) << " " << c.origin << " " << c.amount;
    EXPECT_FLOAT_EQ(got.size.y, c.expected.size.y) << static_cast<int>(c.method) << " " << c.origin << " " << c.amount;
  }
}

// Twice the area of the fan's polygon (shoelace), positive for a counter-clockwise one.
float Area(const std::vector<rg::Vec2>& fan) {
  float twice = 0.0f;
  for (size_t i = 0; i < fan.size(); ++i) {
    const rg::Vec2 a = fan[i], b = fan[(i + 1) % fan.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return twice * 0.5f;
}

TEST(ImageFill, ARadialFillSweepsItsShareFromItsOriginAlongTheEdge) {
  const rg::Rect square{{0.0f, 0.0f}, {100.0f, 100.0f}};
  const rg::Vec2 centre = square.center();
  // A half turn clockwise from the top covers the right half.
  const auto half = app::RadialFan(square, 2, true, 0.5f);
  ASSERT_GT(half.size(), 3u);
  EXPECT_EQ(half.front(), centre);
  EXPECT_NEAR(half[1].x, 50.0f, 1e-3f);
  EXPECT_NEAR(half[1].y, 100.0f, 1e-3f) << "it starts at the top";
  for (size_t i = 1; i < half.size(); ++i) {
    EXPECT_GE(half[i].x, 50.0f - 1e-3f) << i;
    const bool onEdge = std::abs(half[i].x - 100.0f) < 1e-3f || std::abs(half[i].y) < 1e-3f || std::abs(half[i].y - 100.0f) < 1e-3f;
    EXPECT_TRUE(onEdge) << i << ": " << half[i].x << "," << half[i].y;
  }
  EXPECT_NEAR(std::abs(Area(half)), 5000.0f, 50.0f);
  EXPECT_LT(Area(half), 0.0f) << "clockwise";
  // The same share the other way round covers the left half; a quarter from the bottom the
  // bottom-left quarter.
  const auto left = app::RadialFan(square, 2, false, 0.5f);
  for (size_t i = 1; i < left.size(); ++i) EXPECT_LE(left[i].x, 50.0f + 1e-3f) << i;
  const auto quarter = app::RadialFan(square, 0, true, 0.25f);
  for (size_t i = 1; i < quarter.size(); ++i) {
    EXPECT_LE(quarter[i].x, 50.0f + 1e-3f) << i;
    EXPECT_LE(quarter[i].y, 50.0f + 1e-3f) << i;
  }
  EXPECT_NEAR(std::abs(Area(quarter)), 2500.0f, 50.0f);
  // Nothing shown is the centre alone.
  EXPECT_EQ(app::RadialFan(square, 0, true, 0.0f).size(), 1u);
}

}  // namespace
