#include "platform/render/particle_system.h"

#include "platform/core/engine.h"

#include <algorithm>
#include <cmath>

namespace rg {

RG_REGISTER(ParticleSystem, RG_METHOD(Play), RG_METHOD(Stop), RG_METHOD(Clear))

namespace {
constexpr float kGravity = 9.81f;
constexpr float kDegrees = 0.017453292519943295f;
// One frame never emits more than a system can hold, whatever a long frame owes.
constexpr float kLongestStep = 0.25f;
}  // namespace

// A system built with the scene but hidden (a part the robot shows when it changes) wakes in the
// middle of a fight: its room, for as many particles as a system holds unless told otherwise,
// is made with it. Content that asks for more has the rest when it wakes.
ParticleSystem::ParticleSystem() { particles_.reserve(static_cast<size_t>(maxParticles)); }

// A copy starts afresh: its own particles, its own seed when it wakes.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Component(other),
      duration(other.duration),
      looping(other.looping),
      playOnAwake(other.playOnAwake),
      maxParticles(other.maxParticles),
      simulationSpace(other.simulationSpace),
      destroyWhenDone(other.destroyWhenDone),
      emissionEnabled(other.emissionEnabled),
      rateOverTime(other.rateOverTime),
      bursts(other.bursts),
      startLifetime(other.startLifetime),
      startSpeed(other.startSpeed),
      startSize(other.startSize),
      coneAngle(other.coneAngle),
      coneAngleMin(other.coneAngleMin),
      shapeRadius(other.shapeRadius),
      startColor(other.startColor),
      startColor2(other.startColor2),
      endColor(other.endColor),
      endSize(other.endSize),
      gravityModifier(other.gravityModifier),
      drag(other.drag),
      blend(other.blend),
      lengthScale(other.lengthScale),
      useAutoRandomSeed(other.useAutoRandomSeed),
      randomSeed(other.randomSeed) {
  // The room for its particles comes with the copy, made with the level for a copy kept ready in
  // a pool, rather than when it wakes in the middle of a fight.
  particles_.reserve(static_cast<size_t>(std::max(maxParticles, 0)));
}

// The settings as the copy constructor takes them, the running state as a new system's; the
// particle list keeps its room, so that an effect taken again from a pool allocates nothing.
ParticleSystem& ParticleSystem::operator=(const ParticleSystem& other) {
  Component::operator=(other);
  duration = other.duration;
  looping = other.looping;
  playOnAwake = other.playOnAwake;
  maxParticles = other.maxParticles;
  simulationSpace = other.simulationSpace;
  destroyWhenDone = other.destroyWhenDone;
  emissionEnabled = other.emissionEnabled;
  rateOverTime = other.rateOverTime;
  bursts = other.bursts;
  startLifetime = other.startLifetime;
  startSpeed = other.startSpeed;
  startSize = other.startSize;
  coneAngle = other.coneAngle;
  coneAngleMin = other.coneAngleMin;
  shapeRadius = other.shapeRadius;
  startColor = other.startColor;
  startColor2 = other.startColor2;
  endColor = other.endColor;
  endSize = other.endSize;
  gravityModifier = other.gravityModifier;
  drag = other.drag;
  blend = other.blend;
  lengthScale = other.lengthScale;
  useAutoRandomSeed = other.useAutoRandomSeed;
  randomSeed = other.randomSeed;
  particles_.clear();
  random_ = RandomSource();
  playing_ = false;
  time_ = 0.0f;
  emitCarry_ = 0.0f;
  started_ = false;
  return *this;
}

void ParticleSystem::Awake() {
  maxParticles = std::max(maxParticles, 0);
  particles_.reserve(static_cast<size_t>(maxParticles));
  random_.Seed(useAutoRandomSeed ? Random::Source().NextU32() : randomSeed);
}

void ParticleSystem::OnEnable() {
  if (!playOnAwake) return;
  Stop(true);
  Play();
}

void ParticleSystem::Play() {
  if (!playing_) {
    time_ = 0.0f;
    emitCarry_ = 0.0f;
    // Bursts at the very start of a cycle go at once, not a frame late.
    RunBursts(-1.0f, 0.0f);
  }
  playing_ = true;
  started_ = true;
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  if (clear) Clear();
}

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int count) {
  const Mat4 toSimulation = simulationSpace == ParticleSpace::World ? transform().localToWorldMatrix() : Mat4(1.0f);
  const Quat turn = simulationSpace == ParticleSpace::World ? transform().rotation() : QuatIdentity();
  for (int i = 0; i < count; ++i) EmitOne(toSimulation, turn);
}

void ParticleSystem::EmitOne(const Mat4& toSimulation, const Quat& turn) {
  if (static_cast<int>(particles_.size()) >= maxParticles) return;
  Particle p;
  // A direction within the cone around forward: cos(angle) uniform between its two ends.
  const float cone = std::clamp(coneAngle, 0.0f, 180.0f) * kDegrees;
  const float inner = std::clamp(coneAngleMin, 0.0f, coneAngle) * kDegrees;
  const float cosAngle = std::cos(inner) - random_.Value() * (std::cos(inner) - std::cos(cone));
  const float sinAngle = std::sqrt(std::max(0.0f, 1.0f - cosAngle * cosAngle));
  const float around = random_.Value() * 6.2831853f;
  const Vec3 direction = turn * Vec3(sinAngle * std::cos(around), sinAngle * std::sin(around), cosAngle);
  const Vec3 offset = shapeRadius > 0.0f ? random_.InsideUnitSphere() * shapeRadius : Vec3(0.0f);
  p.position = Vec3(toSimulation * Vec4(offset, 1.0f));
  p.velocity = direction * random_.Range(startSpeed.x, startSpeed.y);
  p.lifetime = std::max(random_.Range(startLifetime.x, startLifetime.y), 0.001f);
  p.size = random_.Range(startSize.x, startSize.y);
  p.shade = random_.Value();
  particles_.push_back(p);
}

// Bursts whose time lies in (from, to].
void ParticleSystem::RunBursts(float from, float to) {
  if (!emissionEnabled) return;
  for (const ParticleBurst& burst : bursts)
    if (burst.time > from && burst.time <= to) Emit(burst.count);
}

void ParticleSystem::LateUpdate() {
  Simulate(Time::deltaTime());
  if (destroyWhenDone && started_ && !IsAlive()) engine().Destroy(&gameObject());
}

void ParticleSystem::Simulate(float dt) {
  dt = std::clamp(dt, 0.0f, kLongestStep);
  if (dt <= 0.0f) return;

  // Age, move and drop the dead (the last one takes a dead one's place: order does not show).
  const Vec3 fall(0.0f, -kGravity * gravityModifier * dt, 0.0f);
  const float keep = std::max(0.0f, 1.0f - drag * dt);
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity = (p.velocity + fall) * keep;
    p.position += p.velocity * dt;
    ++i;
  }

  if (!playing_) return;
  const float cycle = std::max(duration, 0.001f);
  const float from = time_;
  float to = time_ + dt;
  if (emissionEnabled && rateOverTime > 0.0f) {
    emitCarry_ += rateOverTime * dt;
    const int due = static_cast<int>(emitCarry_);
    emitCarry_ -= static_cast<float>(due);
    Emit(due);
  }
  RunBursts(from, std::min(to, cycle));
  if (to >= cycle) {
    if (!looping) {
      playing_ = false;
      time_ = cycle;
      return;
    }
    to -= cycle;
    RunBursts(-1.0f, to);  // the next cycle's opening bursts
  }
  time_ = to;
}

Mat4 ParticleSystem::SimulationToWorld() const {
  return simulationSpace == ParticleSpace::Local ? transform().localToWorldMatrix() : Mat4(1.0f);
}

Vec4 ParticleSystem::ColorOf(const Particle& p) const {
  const Vec4 born = startColor + (startColor2 - startColor) * p.shade;
  const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
  return born + (endColor - born) * t;
}

float ParticleSystem::SizeOf(const Particle& p) const {
  const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
  return p.size * (1.0f + (endSize - 1.0f) * t);
}

std::vector<ParticleSystem*> ParticleSystem::Visible(const Engine& engine) {
  std::vector<ParticleSystem*> out;
  for (ParticleSystem* s : engine.FindObjectsOfType<ParticleSystem>())
    if (s->enabled() && s->particleCount() > 0) out.push_back(s);
  return out;
}

}  // namespace rg
