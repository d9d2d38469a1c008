// Targets that take damage: hit points and a health bar, the death sequence that counts as a
// completed objective, the player's beam-hit slider, and the instant ray weapon.
#pragma once

#include "game/world/damage.h"
#include "platform/core/component.h"

namespace rg {
class Image;
class LineRenderer;
}

class CollisionController : public rg::Component {
  RG_COMPONENT(CollisionController, rg::Component)

  rg::Ref<rg::Image> HealthBar;
  rg::Ref<rg::GameObject> Effect;  // spawned some time after death
  int HP = 100;
  float TimeToDestroy = 0.0f;
  float TimeToEffect = 0.0f;
  bool IsRobot = true;  // an enemy robot: a "Death" clip, a capsule, a movement controller

  void ApplyDamage(int damage);
  void Dead();
  void Effectsss();

 protected:
  void Start() override;

 private:
  float TotalHealth = 0.0f;
};

// On the player: each hit by an object tagged "Beam" takes 10 off the health slider (the object
// tagged "Slider").
class DamageController : public rg::Component {
  RG_COMPONENT(DamageController, rg::Component)

  static constexpr float kBeamDamage = 10.0f;

  void OnCollisionEnter(const rg::Collision& collision) override;
};

// An instant ray weapon: one of these is spawned per shot; on its first frame it casts one ray,
// damages what it hits, shows its impact and beam, and removes itself.
class RayShoot : public DamageBase {
  RG_COMPONENT(RayShoot, DamageBase)

  int Range = 10000;
  rg::Vec3 AimPoint{0.0f};
  rg::Ref<rg::GameObject> Explosion;  // impact effect template
  float LifeTime = 1.0f;
  rg::Ref<rg::LineRenderer> Trail;

 protected:
  void Start() override;
};
