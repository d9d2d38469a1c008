// A particle system: points that are born on the object, fly, fall, grow or shrink, change colour
// and die, drawn by the window as camera-facing billboards. Muzzle flashes, tracers, sparks,
// fire, smoke, dust and debris are all made of it.
//
// A system that plays on awake starts afresh each time its object is shown. While it plays, a
// system emits `rateOverTime` particles a second and its `bursts` at their
// times into each `duration` (again and again when `looping`); Stop ends the emission and lets
// the particles already out live their lives. It simulates in game time after the late
// callbacks' turn (in its own late step), so it stands still while the game is paused, and
// costs nothing but its particles: their room is made once, at `maxParticles`, when it wakes.
//
// Each system draws its numbers from its own random source, seeded from the engine's source when
// it wakes (or from `randomSeed` when `useAutoRandomSeed` is false), so that a headless run with
// the same seed plays every effect alike.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/random.h"

#include <cstdint>
#include <vector>

namespace rg {

class Engine;

enum class ParticleSpace : uint8_t { Local, World };
enum class ParticleBlend : uint8_t { Additive, Alpha };

struct ParticleBurst {
  float time = 0.0f;  // seconds into each cycle of `duration`
  int count = 10;
};

struct Particle {
  Vec3 position{0.0f};  // in the system's simulation space
  Vec3 velocity{0.0f};
  float age = 0.0f;
  float lifetime = 1.0f;
  float size = 1.0f;   // at birth
  float shade = 1.0f;  // 0 to 1: where the particle's colour lies between the two start colours
};

class ParticleSystem final : public Component {
  RG_COMPONENT(ParticleSystem, Component)

  ParticleSystem();
  ParticleSystem(const ParticleSystem& other);
  ParticleSystem& operator=(const ParticleSystem& other);

  // ---- main
  float duration = 1.0f;  // seconds of one cycle
  bool looping = true;
  bool playOnAwake = true;
  int maxParticles = 200;
  ParticleSpace simulationSpace = ParticleSpace::World;
  // When it has stopped and its last particle died, the system removes its object: for effects
  // spawned at an event (an impact, an explosion).
  bool destroyWhenDone = false;

  // ---- emission
  bool emissionEnabled = true;
  float rateOverTime = 10.0f;  // particles per second while playing
  std::vector<ParticleBurst> bursts;

  // ---- birth: each value is picked between its two ends
  Vec2 startLifetime{1.0f, 1.0f};  // seconds
  Vec2 startSpeed{5.0f, 5.0f};     // units per second
  Vec2 startSize{0.2f, 0.2f};      // units across
  // Directions spread within this angle (degrees) around the object's forward axis; 180 sends
  // them every way.
  float coneAngle = 25.0f;
  float coneAngleMin = 0.0f;  // and at least this far from it: 90 and 90 make a flat ring
  float shapeRadius = 0.0f;  // particles are born within this distance of the object

  // ---- over life
  Vec4 startColor{1.0f};
  Vec4 startColor2{1.0f};  // a particle's colour at birth lies between the two
  Vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};
  float endSize = 1.0f;          // its size at death, as a share of its size at birth
  float gravityModifier = 0.0f;  // 1: falls as a body does
  float drag = 0.0f;             // share of its speed lost per second

  // ---- drawing (the window reads these)
  ParticleBlend blend = ParticleBlend::Additive;
  // Above 0, a particle is drawn stretched along its flight: this many seconds of its path long
  // (a tracer, a spark); at 0 it is a square.
  float lengthScale = 0.0f;

  // ---- randomness
  bool useAutoRandomSeed = true;
  uint32_t randomSeed = 1;

  // ---- control
  void Play();
  // Ends the emission; the particles out live on. With `clear`, they go at once.
  void Stop(bool clear = false);
  void Clear();
  void Emit(int count);  // `count` particles now, playing or not
  void SetEmission(bool enabled) { emissionEnabled = enabled; }
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return playing_ && emissionEnabled; }
  bool IsAlive() const { return playing_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  float time() const { return time_; }

  // Advances the system by `dt` seconds; the engine calls it once a frame with the game's frame
  // time, and tests and benchmarks may call it themselves.
  void Simulate(float dt);

  // ---- what the window draws
  const std::vector<Particle>& particles() const { return particles_; }
  // From the simulation space to the world: the object's frame for local space, else identity.
  Mat4 SimulationToWorld() const;
  Vec4 ColorOf(const Particle& particle) const;
  float SizeOf(const Particle& particle) const;

  // Every active, enabled system with particles out, in hierarchy order.
  static std::vector<ParticleSystem*> Visible(const Engine& engine);

 protected:
  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;

 private:
  void EmitOne(const Mat4& toSimulation, const Quat& turn);
  void RunBursts(float from, float to);

  std::vector<Particle> particles_;
  RandomSource random_;
  bool playing_ = false;
  float time_ = 0.0f;          // into the current cycle
  float emitCarry_ = 0.0f;     // the part of a particle owed by the rate
  bool started_ = false;       // played at least once
};

}  // namespace rg
