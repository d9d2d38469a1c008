// Vector and rotation helpers in the game's convention: y up, z forward, x right;
// Euler angles in degrees, applied z, then x, then y. With these axes the ordinary
// right-hand rotation formulas already give the behaviour the game expects: a positive
// y angle turns forward toward right and a positive x angle pitches forward down.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace rg {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

namespace Vectors {
inline constexpr Vec3 zero{0.0f, 0.0f, 0.0f};
inline constexpr Vec3 one{1.0f, 1.0f, 1.0f};
inline constexpr Vec3 up{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 down{0.0f, -1.0f, 0.0f};
inline constexpr Vec3 forward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 back{0.0f, 0.0f, -1.0f};
inline constexpr Vec3 right{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 left{-1.0f, 0.0f, 0.0f};
}  // namespace Vectors

inline constexpr float kDeg2Rad = 0.017453292519943295f;
inline constexpr float kRad2Deg = 57.29577951308232f;
inline constexpr float kEpsilon = 1e-5f;

inline Quat QuatIdentity() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }

float Clamp(float value, float lo, float hi);
int Clamp(int value, int lo, int hi);
// a + b, held at the limits of int instead of overflowing: balances and counters read from a
// file may already stand near them.
int SaturatingAdd(int a, int b);
float Clamp01(float value);
float Lerp(float a, float b, float t);  // t limited to [0, 1]
float MoveTowards(float current, float target, float maxDelta);
// Floating-point remainder of value / length that is never negative.
float Repeat(float value, float length);
// Signed shortest difference from current to target in degrees, within [-180, 180].
float DeltaAngle(float current, float target);
bool Approximately(float a, float b);

// Critically damped smoothing toward target over smoothTime with the caller's velocity
// state; never overshoots. maxSpeed limits the rate (infinity: no limit).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = INFINITY);
// The same along the shorter way around the circle, in degrees.
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float deltaTime, float maxSpeed = INFINITY);

Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance);
Vec3 Normalized(const Vec3& v);  // zero vector for a (near) zero input
float Magnitude(const Vec3& v);
float Distance(const Vec3& a, const Vec3& b);
// Unsigned angle between two directions in degrees.
float Angle(const Vec3& from, const Vec3& to);
Vec3 ClampMagnitude(const Vec3& v, float maxLength);
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& planeNormal);

Quat Euler(float x, float y, float z);
Quat Euler(const Vec3& degrees);
// Euler angles of a rotation, each in [0, 360).
Vec3 EulerAngles(const Quat& q);
Quat AngleAxis(float degrees, const Vec3& axis);
// Rotation whose forward is `forward` and whose up is as close to `up` as possible.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vectors::up);
// Shortest rotation carrying direction `from` onto direction `to`.
Quat FromToRotation(const Vec3& from, const Vec3& to);
Quat Slerp(const Quat& a, const Quat& b, float t);  // t limited to [0, 1]
Quat Nlerp(const Quat& a, const Quat& b, float t);  // normalised linear; t limited to [0, 1]
Quat Inverse(const Quat& q);
// Angle in degrees between two rotations.
float Angle(const Quat& a, const Quat& b);
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);

}  // namespace rg
