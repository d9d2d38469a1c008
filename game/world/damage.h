// What a projectile or an effect does to what it reaches: damage messages ("DamageGot" to what a
// projectile strikes; "DamageGot" and "ApplyDamage" to what an explosion reaches), explosions,
// chains of links to the nearest targets, and a simple destructible with hit points.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/work_list.h"

#include <memory>
#include <string>
#include <vector>

namespace rg {
class AudioClip;
class Collider;
}

class DamageBase : public rg::Component {
  RG_COMPONENT(DamageBase, rg::Component)

  rg::Ref<rg::GameObject> Effect;  // template shown where the damage happens
  rg::Ref<rg::GameObject> Owner;
  int Damage = 20;
  std::vector<std::string> TargetTag{"Enemy"};
  std::vector<std::string> IgnoreTag;

  bool DoDamageCheck(const rg::GameObject& object) const;
};

// A projectile's payload: it acts on contact (HitedActive) or after TimeActive seconds, shows its
// effect, may explode, and goes.
class Damage : public DamageBase {
  RG_COMPONENT(Damage, DamageBase)

  Damage() {
    DamageBase::Damage = 20;
    TargetTag = {"Enemy"};
  }

  bool Explosive = false;
  float ExplosionRadius = 20.0f;
  float ExplosionForce = 1000.0f;
  bool HitedActive = true;
  float TimeActive = 0.0f;  // 0: only on contact
  float timetemp = 0.0f;

  static constexpr float kEffectLifeTime = 3.0f;
  static constexpr float kUpwardsModifier = 3.0f;
  static constexpr int kExplosionDamageGot = 5;
  static constexpr int kExplosionApplyDamage = 30;

  // Acts now: the effect, the explosion if explosive, and the projectile goes.
  void Active();

  void OnCollisionEnter(const rg::Collision& collision) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  void ExplodeDamage();
  bool acted_ = false;
  // Kept for the next shot of a pooled copy.
  rg::WorkList<rg::Collider*, 16> mine_;
  rg::WorkList<rg::Collider*, 16> theirs_;
  rg::WorkList<rg::Collider*, 32> reached_;
};

// Links to targets ahead, each nearer than the last: a lightning chain.
class ChainDamage : public DamageBase {
  RG_COMPONENT(ChainDamage, DamageBase)

  rg::Ref<rg::GameObject> ChainObject;  // template of one link
  int NumberChain = 5;
  int Distance = 100;
  float Direction = 0.5f;

 protected:
  void Start() override;
};

// Where the last hit on a machine came from, whatever carried it (a bullet, a blast, a laser's
// scorch, a drone's burst): the heads-up display marks the side it came from.
class HitSense : public rg::Component {
  RG_COMPONENT(HitSense, rg::Component)

  rg::Vec3 lastFrom{0.0f};  // world point of the last hit
  int hits = 0;             // every hit counts one, so a watcher sees each new one

  void Felt(const rg::Vec3& from) {
    lastFrom = from;
    ++hits;
  }
};

namespace world {
// Tells the machine that `struck` belongs to, when it has a HitSense, that a hit came from `from`.
void NoteHit(const rg::GameObject& struck, const rg::Vec3& from);
}  // namespace world

// A simple destructible: hit points, a sound per hit, an effect and "OnDead" at the end.
class DamageManager : public rg::Component {
  RG_COMPONENT(DamageManager, rg::Component)

  std::vector<std::shared_ptr<rg::AudioClip>> HitSound;
  rg::Ref<rg::GameObject> Effect;
  int HP = 100;

  void ApplyDamage(int damage);

 protected:
  void Start() override;
};
