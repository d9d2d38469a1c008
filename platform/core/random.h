// A seeded random source whose sequence is the same on every machine and build.
#pragma once

#include "platform/core/math.h"

#include <cstdint>

namespace rg {

class RandomSource {
 public:
  explicit RandomSource(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);
  uint32_t NextU32();
  float Value();                       // [0, 1]
  float Range(float min, float max);   // [min, max]
  int Range(int min, int max);         // [min, max), min when the range is empty
  Vec2 InsideUnitCircle();
  Vec3 InsideUnitSphere();
  Vec3 OnUnitSphere();
  Quat Rotation();

 private:
  uint64_t state_ = 0;
};

// The engine's own source, seeded by `--seed`.
namespace Random {
RandomSource& Source();
inline float Value() { return Source().Value(); }
inline float Range(float min, float max) { return Source().Range(min, max); }
inline int Range(int min, int max) { return Source().Range(min, max); }
inline Vec2 InsideUnitCircle() { return Source().InsideUnitCircle(); }
inline Vec3 InsideUnitSphere() { return Source().InsideUnitSphere(); }
inline Vec3 OnUnitSphere() { return Source().OnUnitSphere(); }
inline Quat Rotation() { return Source().Rotation(); }
inline void InitState(uint64_t seed) { Source().Seed(seed); }
}  // namespace Random

}  // namespace rg
