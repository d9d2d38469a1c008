// The game's particle effects, as an effect artist would set them up: each adds configured
// particle systems to an object that content places (a muzzle, a projectile, a template that is
// spawned at an event).
#pragma once

namespace rg {
class GameObject;
class ParticleSystem;
}  // namespace rg

namespace art {
// Continuous while the trigger is held (Play and Stop): the gun's flash, in the muzzle's frame.
rg::ParticleSystem* MuzzleFlash(rg::GameObject& on);
// Continuous while firing: streaks that leave the muzzle at `speed` along its forward axis.
rg::ParticleSystem* Tracers(rg::GameObject& on, float speed);
// Continuous while played: sparks thrown off where bullets strike.
rg::ParticleSystem* ImpactSparks(rg::GameObject& on);
// One flash when its object comes to life, then the object goes: a launcher's muzzle template.
rg::ParticleSystem* MuzzleBurst(rg::GameObject& on);
// One shower of sparks, then the object goes: a bullet's impact template.
rg::ParticleSystem* SparkBurst(rg::GameObject& on);
// A glowing streak that follows a flying round.
rg::ParticleSystem* TracerGlow(rg::GameObject& on);
// Smoke left behind a flying missile.
rg::ParticleSystem* SmokeTrail(rg::GameObject& on);
// Fire, smoke and debris thrown `size` units out; the object goes when the last has settled.
void ExplosionBurst(rg::GameObject& on, float size);
// A wreck's smoke, rising for as long as it is played.
rg::ParticleSystem* WreckSmoke(rg::GameObject& on);
// A stomp: a shock ring racing out over the ground to `radius` and dust thrown up; they play
// each time their object is shown.
void StompBlast(rg::GameObject& on, float radius);
// Sparks flying off a machine that folds into another shape, for as long as it is shown.
rg::ParticleSystem* TransformSparks(rg::GameObject& on);
}  // namespace art
