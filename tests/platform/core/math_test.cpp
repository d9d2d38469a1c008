/*
 * Pins down the conventions of the math functions with worked values: angles in degrees, forward
 * along z, right along x, up along y. Rotations are judged by where they send an axis or by the
 * angle between two of them, since different Euler angles can give the same rotation. The
 * smoothing checks run many small steps that carry a velocity from one to the next.
 */
#include "platform/core/math.h"

#include <gtest/gtest.h>

#include <limits>

using namespace rg;

namespace {

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(glm::distance(actual, expected), 0.0f, tolerance) << actual.x << "," << actual.y << "," << actual.z;
}

TEST(Math, SaturatingAddHoldsAtTheLimits) {
  const int top = std::numeric_limits<int>::max(), bottom = std::numeric_limits<int>::min();
  // 2147483000 + 1000 is 353 past the top of a 32-bit int, so the sum must stay at the top, where
  // plain int addition would be undefined. Opposite signs cannot overflow: top + bottom is exactly
  // -1.
  const struct {
    int a, b, sum;
  } cases[] = {{2, 3, 5}, {2147483000, 1000, top}, {top, 1, top}, {bottom, -1, bottom}, {top, bottom, -1}, {-5, 3, -2}};
  for (const auto& c : cases) EXPECT_EQ(SaturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

TEST(Math, EulerConvention) {
  // A positive y angle turns forward toward right; a positive x angle pitches forward down;
  // a positive z angle rolls right toward up.
  ExpectNear(Euler(0, 90, 0) * Vectors::forward, Vectors::right);
  ExpectNear(Euler(90, 0, 0) * Vectors::forward, Vectors::down);
  ExpectNear(Euler(0, 0, 90) * Vectors::right, Vectors::up);
  // Applied z, then x, then y.
  const Quat q = Euler(30, 40, 50);
  // The rightmost factor acts on a vector first, so the product reads in the reverse of the
  // turning order.
  const Quat composed = AngleAxis(40, Vectors::up) * AngleAxis(30, Vectors::right) * AngleAxis(50, Vectors::forward);
  EXPECT_NEAR(Angle(q, composed), 0.0f, 1e-3f);
}

TEST(Math, EulerAnglesRoundTrip) {
  const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {350, 10, 5}, {45, 270, 180}, {300, 0, 0}, {20, 200, 0}, {0, 0, 359}};
  for (const Vec3& c : cases) {
    const Vec3 back = EulerAngles(Euler(c));
    // Compares rotations, not angles: {45, 270, 180} is the same rotation as {135, 90, 0}, and
    // either would be a right answer.
    EXPECT_NEAR(Angle(Euler(back), Euler(c)), 0.0f, 1e-2f) << c.x << "," << c.y << "," << c.z;
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
  }
  ExpectNear(EulerAngles(Euler(10, 20, 30)), {10, 20, 30}, 1e-2f);
  ExpectNear(EulerAngles(Euler(-20, 0, 0)), {340, 0, 0}, 1e-2f);
}

TEST(Math, LookAndFromToRotations) {
  ExpectNear(LookRotation(Vectors::right) * Vectors::forward, Vectors::right);
  ExpectNear(LookRotation(Vectors::right) * Vectors::up, Vectors::up);
  ExpectNear(LookRotation({0, 0, -1}) * Vectors::right, Vectors::left);
  ExpectNear(LookRotation(Vectors::up) * Vectors::forward, Vectors::up);  // degenerate up still works
  EXPECT_NEAR(Angle(LookRotation(Vectors::zero), QuatIdentity()), 0.0f, 1e-4f);

  ExpectNear(FromToRotation(Vectors::up, Vectors::right) * Vectors::up, Vectors::right);
  // Opposite directions leave the turning axis open, so just the landing place is checked.
  ExpectNear(FromToRotation(Vectors::up, Vectors::down) * Vectors::up, Vectors::down);
  ExpectNear(FromToRotation({0, 2, 0}, {0, 0, 3}) * Vectors::up, Vectors::forward);
}

TEST(Math, AnglesAndSmoothing) {
  EXPECT_FLOAT_EQ(DeltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(DeltaAngle(10, 350), -20);
  EXPECT_FLOAT_EQ(DeltaAngle(0, 180), 180);
  EXPECT_FLOAT_EQ(Repeat(-30, 360), 330);

  // Critically damped: approaches without overshooting, and takes the short way round.
  float velocity = 0.0f;
  float value = 0.0f;
  for (int i = 0; i < 200; ++i) {
    value = SmoothDamp(value, 10.0f, velocity, 0.3f, 0.02f);
    ASSERT_LE(value, 10.0f);
  }
  EXPECT_NEAR(value, 10.0f, 1e-3f);
  // The velocity is state kept between calls; what the first run left would push the second.
  velocity = 0.0f;
  float yaw = 350.0f;
  for (int i = 0; i < 200; ++i) yaw = SmoothDampAngle(yaw, 10.0f, velocity, 0.3f, 0.02f);
  EXPECT_NEAR(yaw, 370.0f, 1e-2f) << "350 to 10 goes forward through 360";

  EXPECT_NEAR(Angle(Vectors::forward, Vectors::right), 90.0f, 1e-4f);
  EXPECT_FLOAT_EQ(Clamp01(3.0f), 1.0f);
  ExpectNear(MoveTowards(Vec3(0), Vec3(10, 0, 0), 3), {3, 0, 0});
  EXPECT_NEAR(Angle(Slerp(QuatIdentity(), Euler(0, 90, 0), 0.5f), Euler(0, 45, 0)), 0.0f, 1e-3f);
  EXPECT_NEAR(Angle(Nlerp(QuatIdentity(), Euler(0, 90, 0), 2.0f), Euler(0, 90, 0)), 0.0f, 1e-3f);
}

}  // namespace
