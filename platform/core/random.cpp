/*
 * Produces pseudo-random numbers from one 64-bit state that NextU32 advances. Floats, ranges,
 * points and rotations are all built on it, so each draw shifts what later calls return.
 */
#include "platform/core/random.h"

namespace rg {

void RandomSource::Seed(uint64_t seed) {
  state_ = seed;
  NextU32();
}

// PCG-XSH-RR: small, fast, and fully specified, so sequences never depend on the library.
uint32_t RandomSource::NextU32() {
  const uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
  const uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  const uint32_t rot = static_cast<uint32_t>(old >> 59u);
  // The mask keeps the left shift below 32 when rot is 0; shifting by 32 would be undefined.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

// Keeps the top 24 bits, which a float holds exactly; the largest, 0xFFFFFF, gives exactly 1.
float RandomSource::Value() { return static_cast<float>(NextU32() >> 8) / static_cast<float>(0xFFFFFF); }

float RandomSource::Range(float min, float max) { return min + (max - min) * Value(); }

int RandomSource::Range(int min, int max) {
  if (max <= min) return min;
  const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(max) - min);
  return min + static_cast<int>(NextU32() % span);
}

Vec2 RandomSource::InsideUnitCircle() {
  // Redraws points outside the circle, so the number of values consumed varies.
  for (;;) {
    const Vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Vec3 RandomSource::InsideUnitSphere() {
  for (;;) {
    const Vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Vec3 RandomSource::OnUnitSphere() {
  for (;;) {
    const Vec3 p = InsideUnitSphere();
    const float length = glm::length(p);
    // Points too near the centre are redrawn because their direction is unreliable.
    if (length > 1e-4f) return p / length;
  }
}

Quat RandomSource::Rotation() {
  return Euler(Range(0.0f, 360.0f), Range(0.0f, 360.0f), Range(0.0f, 360.0f));
}

namespace Random {
RandomSource& Source() {
  static RandomSource source(1);
  return source;
}
}  // namespace Random

}  // namespace rg
