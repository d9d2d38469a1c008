/*
 * Configures particle systems and attaches them to the object the caller passes. Effects start
 * from Add, which leaves a system idle until something plays it, or from Once, which makes it
 * start by itself and stop after a short duration. Steady effects live from a rate, short ones
 * from bursts timed inside the duration. maxParticles covers what rate, bursts and lifetime can
 * have alive at once, so those values must change together. Nothing is remembered between calls:
 * applying an effect twice to one object adds its systems twice.
 */
#include "content/art/particle_effects.h"

#include "platform/core/game_object.h"
#include "platform/render/particle_system.h"

namespace art {
namespace {

// Colours are red, green, blue and alpha. kEmber and kGone have an alpha of 0, so particles that
// end on them fade out.
constexpr rg::Vec4 kFlash{1.0f, 0.85f, 0.4f, 1.0f};
constexpr rg::Vec4 kFlashHot{1.0f, 1.0f, 0.8f, 1.0f};
constexpr rg::Vec4 kEmber{1.0f, 0.35f, 0.05f, 0.0f};
constexpr rg::Vec4 kSmoke{0.25f, 0.24f, 0.23f, 0.55f};
constexpr rg::Vec4 kSmokeLight{0.45f, 0.43f, 0.4f, 0.45f};
constexpr rg::Vec4 kGone{0.3f, 0.3f, 0.3f, 0.0f};

rg::ParticleSystem* Add(rg::GameObject& on) {
  auto* system = on.AddComponent<rg::ParticleSystem>();
  // Effects switched on and off from outside keep this; those that start with their object set it
  // back to true.
  system->playOnAwake = false;
  return system;
}

// Plays once when its object comes to life and takes the object with it when it is done.
rg::ParticleSystem* Once(rg::GameObject& on, float duration) {
  rg::ParticleSystem* s = Add(on);
  s->playOnAwake = true;
  s->looping = false;
  s->duration = duration;
  // With no steady rate, particles come from the bursts the caller adds. The caller also sets
  // destroyWhenDone, because ExplosionBurst puts three of these systems on one object, which must
  // outlast them all.
  s->rateOverTime = 0.0f;
  return s;
}

}  // namespace

rg::ParticleSystem* MuzzleFlash(rg::GameObject& on) {
  rg::ParticleSystem* s = Add(on);
  s->simulationSpace = rg::ParticleSpace::Local;
  s->rateOverTime = 60.0f;
  s->maxParticles = 16;
  s->startLifetime = {0.04f, 0.07f};
  s->startSpeed = {1.0f, 3.0f};
  s->startSize = {0.35f, 0.6f};
  s->endSize = 0.4f;
  s->coneAngle = 25.0f;
  s->startColor = kFlashHot;
  s->startColor2 = kFlash;
  s->endColor = kEmber;
  return s;
}

rg::ParticleSystem* Tracers(rg::GameObject& on, float speed) {
  rg::ParticleSystem* s = Add(on);
  s->rateOverTime = 14.0f;
  s->maxParticles = 32;
  // One fixed lifetime and one fixed speed make each streak cover the same distance, speed times
  // 0.3: 30 units at a speed of 100.
  s->startLifetime = {0.3f, 0.3f};
  s->startSpeed = {speed, speed};
  s->startSize = {0.07f, 0.07f};
  s->coneAngle = 1.0f;
  s->startColor = s->startColor2 = {1.0f, 0.95f, 0.6f, 1.0f};
  s->endColor = {1.0f, 0.8f, 0.3f, 0.6f};
  s->lengthScale = 0.02f;
  return s;
}

rg::ParticleSystem* ImpactSparks(rg::GameObject& on) {
  rg::ParticleSystem* s = Add(on);
  s->rateOverTime = 90.0f;
  s->maxParticles = 80;
  s->startLifetime = {0.15f, 0.4f};
  s->startSpeed = {3.0f, 9.0f};
  s->startSize = {0.04f, 0.08f};
  // The angle is measured from the object's forward axis, so 180 lets sparks leave in all
  // directions.
  s->coneAngle = 180.0f;
  s->gravityModifier = 1.0f;
  s->startColor = kFlashHot;
  s->startColor2 = kFlash;
  s->endColor = kEmber;
  s->lengthScale = 0.03f;
  return s;
}

rg::ParticleSystem* MuzzleBurst(rg::GameObject& on) {
  rg::ParticleSystem* s = Once(on, 0.1f);
  s->simulationSpace = rg::ParticleSpace::Local;
  // The object goes with the effect, so this belongs on a spawned copy and not on a lasting part
  // of a gun.
  s->destroyWhenDone = true;
  s->bursts = {{0.0f, 8}};
  s->maxParticles = 8;
  s->startLifetime = {0.05f, 0.1f};
  s->startSpeed = {1.0f, 4.0f};
  s->startSize = {0.4f, 0.7f};
  s->endSize = 0.3f;
  s->startColor = kFlashHot;
  s->startColor2 = kFlash;
  s->endColor = kEmber;
  return s;
}

rg::ParticleSystem* SparkBurst(rg::GameObject& on) {
  rg::ParticleSystem* s = Once(on, 0.1f);
  s->destroyWhenDone = true;
  s->bursts = {{0.0f, 18}};
  s->maxParticles = 24;
  s->startLifetime = {0.15f, 0.45f};
  s->startSpeed = {2.0f, 8.0f};
  s->startSize = {0.04f, 0.09f};
  s->coneAngle = 180.0f;
  s->gravityModifier = 1.0f;
  s->startColor = kFlashHot;
  s->startColor2 = kFlash;
  s->endColor = kEmber;
  s->lengthScale = 0.03f;
  return s;
}

rg::ParticleSystem* TracerGlow(rg::GameObject& on) {
  rg::ParticleSystem* s = Add(on);
  s->playOnAwake = true;
  s->rateOverTime = 40.0f;
  s->maxParticles = 16;
  s->startLifetime = {0.08f, 0.12f};
  s->startSpeed = {0.0f, 0.3f};
  s->startSize = {0.25f, 0.3f};
  s->endSize = 0.2f;
  s->coneAngle = 180.0f;
  s->startColor = s->startColor2 = {1.0f, 0.8f, 0.35f, 0.9f};
  s->endColor = {1.0f, 0.4f, 0.1f, 0.0f};
  return s;
}

rg::ParticleSystem* SmokeTrail(rg::GameObject& on) {
  rg::ParticleSystem* s = Add(on);
  s->playOnAwake = true;
  s->rateOverTime = 45.0f;
  // 45 a second living up to 1.8 s makes 81 puffs at once; a cap below that would leave gaps in
  // the trail.
  s->maxParticles = 90;
  s->startLifetime = {1.2f, 1.8f};
  s->startSpeed = {0.2f, 0.6f};
  s->startSize = {0.3f, 0.45f};
  s->endSize = 4.0f;
  s->coneAngle = 180.0f;
  s->gravityModifier = -0.03f;
  s->drag = 0.5f;
  s->blend = rg::ParticleBlend::Alpha;
  s->startColor = kSmokeLight;
  s->startColor2 = kSmoke;
  s->endColor = kGone;
  return s;
}

void ExplosionBurst(rg::GameObject& on, float size) {
  rg::ParticleSystem* fire = Once(on, 0.2f);
  // The second burst comes while the first is still alive, as the shortest life is 0.3 s, so the
  // cap must hold 60 + 30 = 90.
  fire->bursts = {{0.0f, 60}, {0.08f, 30}};
  fire->maxParticles = 90;
  fire->startLifetime = {0.3f, 0.7f};
  fire->startSpeed = {size * 0.8f, size * 2.5f};
  fire->startSize = {size * 0.35f, size * 0.7f};
  fire->endSize = 1.8f;
  fire->coneAngle = 180.0f;
  fire->shapeRadius = size * 0.2f;
  fire->drag = 2.5f;
  fire->gravityModifier = -0.2f;
  fire->startColor = kFlashHot;
  fire->startColor2 = {1.0f, 0.55f, 0.1f, 1.0f};
  fire->endColor = {0.6f, 0.1f, 0.0f, 0.0f};

  rg::ParticleSystem* smoke = Once(on, 0.6f);
  // Smoke emits for 0.6 s and lives at least 1.5 s more, about 2.1 s in all; fire is over by 0.9 s
  // and debris by 1.7 s. If these times change, the flag must sit on whichever system ends last.
  smoke->destroyWhenDone = true;  // the longest of the three
  smoke->rateOverTime = 60.0f;
  smoke->bursts = {{0.05f, 20}};
  smoke->maxParticles = 80;
  smoke->startLifetime = {1.5f, 2.5f};
  smoke->startSpeed = {size * 0.3f, size * 1.0f};
  smoke->startSize = {size * 0.5f, size * 0.8f};
  smoke->endSize = 2.5f;
  smoke->coneAngle = 70.0f;
  smoke->shapeRadius = size * 0.3f;
  smoke->drag = 1.0f;
  smoke->gravityModifier = -0.08f;
  smoke->blend = rg::ParticleBlend::Alpha;
  smoke->startColor = kSmoke;
  smoke->startColor2 = {0.12f, 0.11f, 0.1f, 0.7f};
  smoke->endColor = kGone;

  rg::ParticleSystem* debris = Once(on, 0.1f);
  debris->bursts = {{0.0f, 24}};
  debris->maxParticles = 24;
  debris->startLifetime = {0.8f, 1.6f};
  debris->startSpeed = {size * 1.5f, size * 4.0f};
  debris->startSize = {0.1f, 0.3f};
  debris->coneAngle = 75.0f;
  debris->gravityModifier = 1.0f;
  debris->blend = rg::ParticleBlend::Alpha;
  debris->startColor = debris->startColor2 = {0.1f, 0.09f, 0.08f, 1.0f};
  debris->startColor2 = {0.3f, 0.2f, 0.15f, 1.0f};
  debris->endColor = {0.1f, 0.09f, 0.08f, 1.0f};
}

rg::ParticleSystem* WreckSmoke(rg::GameObject& on) {
  rg::ParticleSystem* s = Add(on);
  s->playOnAwake = true;
  s->rateOverTime = 10.0f;
  s->maxParticles = 60;
  s->startLifetime = {2.5f, 4.0f};
  s->startSpeed = {0.6f, 1.4f};
  s->startSize = {0.6f, 1.0f};
  s->endSize = 3.5f;
  s->coneAngle = 15.0f;
  s->shapeRadius = 0.6f;
  s->drag = 0.3f;
  s->blend = rg::ParticleBlend::Alpha;
  s->startColor = kSmoke;
  s->startColor2 = {0.1f, 0.1f, 0.1f, 0.6f};
  s->endColor = kGone;
  return s;
}

void StompBlast(rg::GameObject& on, float radius) {
  // Neither system here sets destroyWhenDone, so the object can stay for the next stomp.
  rg::ParticleSystem* ring = Add(on);
  ring->playOnAwake = true;
  ring->looping = false;
  ring->duration = 0.1f;
  ring->rateOverTime = 0.0f;
  ring->bursts = {{0.0f, 90}};
  ring->maxParticles = 90;
  ring->startLifetime = {0.45f, 0.5f};
  // The radius over the shortest lifetime: a radius of 9 gives 20 units a second, which covers 9
  // units in 0.45 s and 10 in 0.5 s.
  ring->startSpeed = {radius / 0.45f, radius / 0.45f};
  ring->startSize = {0.5f, 0.7f};
  ring->endSize = 2.0f;
  ring->coneAngle = ring->coneAngleMin = 90.0f;  // flat over the ground: the object faces up
  ring->startColor = ring->startColor2 = {1.0f, 0.9f, 0.7f, 0.8f};
  ring->endColor = {0.9f, 0.7f, 0.4f, 0.0f};

  rg::ParticleSystem* dust = Add(on);
  dust->playOnAwake = true;
  dust->looping = false;
  dust->duration = 0.2f;
  dust->rateOverTime = 0.0f;
  dust->bursts = {{0.0f, 40}, {0.1f, 20}};
  dust->maxParticles = 60;
  dust->startLifetime = {0.8f, 1.5f};
  dust->startSpeed = {1.5f, radius};
  dust->startSize = {0.6f, 1.2f};
  dust->endSize = 2.5f;
  dust->coneAngle = 85.0f;
  dust->coneAngleMin = 50.0f;
  dust->shapeRadius = radius * 0.2f;
  dust->drag = 2.0f;
  dust->blend = rg::ParticleBlend::Alpha;
  dust->startColor = {0.55f, 0.47f, 0.36f, 0.6f};
  dust->startColor2 = {0.42f, 0.36f, 0.28f, 0.5f};
  dust->endColor = {0.5f, 0.44f, 0.35f, 0.0f};
}

rg::ParticleSystem* TransformSparks(rg::GameObject& on) {
  rg::ParticleSystem* s = Add(on);
  s->playOnAwake = true;
  s->rateOverTime = 70.0f;
  s->bursts = {{0.0f, 20}, {1.8f, 40}};  // the first joints giving, the last locking
  s->duration = 2.0f;
  s->looping = false;
  // 70 a second over 2 s plus bursts of 20 and 40 comes to 200, so the cap never cuts the shower
  // short. The second burst must fall before the duration ends.
  s->maxParticles = 200;
  s->startLifetime = {0.2f, 0.6f};
  s->startSpeed = {2.0f, 7.0f};
  s->startSize = {0.04f, 0.08f};
  s->coneAngle = 180.0f;
  s->shapeRadius = 1.0f;
  s->gravityModifier = 1.0f;
  s->startColor = kFlashHot;
  s->startColor2 = {0.6f, 0.8f, 1.0f, 1.0f};
  s->endColor = kEmber;
  s->lengthScale = 0.03f;
  return s;
}

}  // namespace art
