/*
 * Scalar, vector and quaternion helpers, all free functions that keep no state; SmoothDamp's
 * velocity lives with the caller. Degenerate input mostly gets a fixed answer instead of a
 * division by zero: Normalized turns a tiny vector into exactly zero, and the rotation builders
 * test for that and return the identity. Angles are in degrees at the interface and in radians
 * only inside the trigonometric calls.
 */
#include "platform/core/math.h"

#include <limits>

namespace rg {

float Clamp(float value, float lo, float hi) { return value < lo ? lo : (value > hi ? hi : value); }
int Clamp(int value, int lo, int hi) { return value < lo ? lo : (value > hi ? hi : value); }

int SaturatingAdd(int a, int b) {
  int sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  // Only operands of the same sign can overflow, so the sign of b tells which limit was passed.
  return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}
float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

float MoveTowards(float current, float target, float maxDelta) {
  // Lands exactly on the target when it is within reach: from 2 towards 5 by at most 4 gives 5. A
  // negative maxDelta moves away from it.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

float Repeat(float value, float length) {
  // floor rounds down, so -30 over 360 gives -30 + 360 = 330. The clamp catches rounding at the
  // ends; a tiny negative value can therefore return `length` itself.
  return Clamp(value - std::floor(value / length) * length, 0.0f, length);
}

float DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0f);
  // From 350 to 10, Repeat(-340) gives 20; from 10 to 350 it gives 340, which becomes -20.
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

bool Approximately(float a, float b) {
  // The tolerance is relative for magnitudes above 1 and a flat 1e-6 below, so values near zero
  // can still match.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // A rational approximation of exp(-x) that stays between 0 and 1 for any x from zero up. From 0
  // towards 10 at rest, with smoothTime 1 and deltaTime 0.1, x is 0.2, e about 0.819, the result
  // about 0.17 and the velocity about 3.28.
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  const float originalTarget = target;
  const float maxChange = maxSpeed * smoothTime;
  change = Clamp(change, -maxChange, maxChange);
  // Limiting the change pulls the working target closer, so the overshoot test below needs
  // originalTarget.
  target = current - change;
  const float m = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * m) * e;
  float result = target + (change + m) * e;
  // True when the result has passed the target, from either side; it then stops there with zero
  // velocity.
  if ((originalTarget - current > 0.0f) == (result > originalTarget)) {
    result = originalTarget;
    velocity = deltaTime > 0.0f ? (result - originalTarget) / deltaTime : 0.0f;
  }
  return result;
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float deltaTime, float maxSpeed) {
  // Moves the target to the nearest equivalent angle: 350 to 10 aims for 370, so results may leave
  // [0, 360).
  target = current + DeltaAngle(current, target);
  return SmoothDamp(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance) {
  const Vec3 delta = target - current;
  const float length = glm::length(delta);
  if (length <= maxDistance || length < kEpsilon) return target;
  return current + delta / length * maxDistance;
}

Vec3 Normalized(const Vec3& v) {
  const float length = glm::length(v);
  return length > kEpsilon ? v / length : Vectors::zero;
}

float Magnitude(const Vec3& v) { return glm::length(v); }
float Distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }

float Angle(const Vec3& from, const Vec3& to) {
  const float denominator = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
  if (denominator < 1e-15f) return 0.0f;
  // Rounding can push the cosine just past 1, where acos would give NaN.
  return std::acos(Clamp(glm::dot(from, to) / denominator, -1.0f, 1.0f)) * kRad2Deg;
}

Vec3 ClampMagnitude(const Vec3& v, float maxLength) {
  const float length = glm::length(v);
  return length > maxLength ? v / length * maxLength : v;
}

Vec3 ProjectOnPlane(const Vec3& v, const Vec3& planeNormal) {
  const float sq = glm::dot(planeNormal, planeNormal);
  if (sq < 1e-15f) return v;
  // Dividing by the squared length lets the normal have any length: (3, 4, 0) with normal (0, 2,
  // 0) loses (0, 4, 0) and leaves (3, 0, 0).
  return v - planeNormal * (glm::dot(v, planeNormal) / sq);
}

Quat AngleAxis(float degrees, const Vec3& axis) {
  const Vec3 n = Normalized(axis);
  if (n == Vectors::zero) return QuatIdentity();
  return glm::angleAxis(degrees * kDeg2Rad, n);
}

Quat Euler(float x, float y, float z) {
  // z first, then x, then y: q = qy * qx * qz.
  return AngleAxis(y, Vectors::up) * AngleAxis(x, Vectors::right) * AngleAxis(z, Vectors::forward);
}

Quat Euler(const Vec3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

static float Wrap360(float degrees) {
  float result = std::fmod(degrees, 360.0f);
  if (result < 0.0f) result += 360.0f;
  // fmod keeps the sign, so -90 has become 270 by now; a hair below zero would read as nearly 360
  // and is snapped to 0.
  if (result >= 360.0f - 1e-4f) result = 0.0f;
  return result;
}

Vec3 EulerAngles(const Quat& input) {
  const Quat q = glm::normalize(input);
  // Rotation matrix of q; with R = Ry * Rx * Rz the element R[2][1] (row 1, column 2) is -sin(x).
  const glm::mat3 m = glm::mat3_cast(q);
  // glm is column-major: m[column][row].
  const float sinX = -m[2][1];
  float x, y, z;
  if (std::fabs(sinX) < 0.99999f) {
    x = std::asin(Clamp(sinX, -1.0f, 1.0f));
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold the roll into the yaw.
    x = sinX > 0.0f ? glm::half_pi<float>() : -glm::half_pi<float>();
    // At this pitch yaw and roll turn about the same axis, so only their combination can be
    // recovered: Euler(90, 30, 10) reads back as (90, 20, 0).
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  const Vec3 f = Normalized(forward);
  if (f == Vectors::zero) return QuatIdentity();
  // The operand order matters: up cross forward gives right in these axes.
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < kEpsilon) {
    // Up and forward are parallel: pick any perpendicular right.
    r = glm::cross(std::fabs(f.x) < 0.9f ? Vectors::right : Vectors::forward, f);
    r = glm::cross(f, r);
  }
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m;
  m[0] = r;
  m[1] = u;
  m[2] = f;
  return glm::normalize(glm::quat_cast(m));
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
  const Vec3 a = Normalized(from);
  const Vec3 b = Normalized(to);
  if (a == Vectors::zero || b == Vectors::zero) return QuatIdentity();
  const float d = glm::dot(a, b);
  if (d > 1.0f - 1e-6f) return QuatIdentity();
  // For opposite directions the cross product vanishes, so a half turn about some perpendicular
  // axis is used; `up` steps in when `a` lies along x.
  if (d < -1.0f + 1e-6f) {
    Vec3 axis = glm::cross(Vectors::right, a);
    if (glm::length(axis) < kEpsilon) axis = glm::cross(Vectors::up, a);
    return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
  }
  const Vec3 axis = glm::cross(a, b);
  // s is twice the cosine of the half angle, which avoids trigonometry: at 90 degrees d is 0, s
  // about 1.414 and w about 0.707.
  const float s = std::sqrt((1.0f + d) * 2.0f);
  return glm::normalize(Quat(s * 0.5f, axis.x / s, axis.y / s, axis.z / s));
}

Quat Slerp(const Quat& a, const Quat& b, float t) { return glm::normalize(glm::slerp(a, b, Clamp01(t))); }

Quat Nlerp(const Quat& a, const Quat& b, float t) {
  t = Clamp01(t);
  // b and -b are the same rotation; the sign nearer to a gives the shorter way.
  const Quat target = glm::dot(a, b) < 0.0f ? -b : b;
  return glm::normalize(Quat(a.w + (target.w - a.w) * t, a.x + (target.x - a.x) * t,
                             a.y + (target.y - a.y) * t, a.z + (target.z - a.z) * t));
}

Quat Inverse(const Quat& q) { return glm::inverse(q); }

float Angle(const Quat& a, const Quat& b) {
  // The dot product is the cosine of half the angle, hence the doubling below; fabs makes q and -q
  // count as equal.
  const float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  const float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  // 90 degrees apart with a limit of 30 gives t = 1/3. The exact zero from Angle was handled
  // above, so this never divides by it.
  return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

}  // namespace rg
