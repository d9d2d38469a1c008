// Projectiles that fly by physics: missiles that may home in on a target, and bullets.
#pragma once

#include "game/world/weapons.h"

class MoverMissile : public WeaponBase {
  RG_COMPONENT(MoverMissile, WeaponBase)

  float Damping = 3.0f;
  float Speed = 80.0f;
  float SpeedMax = 80.0f;
  float SpeedMult = 1.0f;
  rg::Vec3 Noise{20.0f, 20.0f, 20.0f};
  float TargetLockDirection = 0.5f;
  int DistanceLock = 70;
  int DurationLock = 40;  // frames before a seeker starts looking
  bool Seeker = false;
  float LifeTime = 5.0f;

  bool locked = false;
  int timetorock = 0;
  float timeCount = 0.0f;

  // The missile bursts this long before it would vanish.
  static constexpr float kBurstLead = 0.5f;

 protected:
  void Start() override;
  void FixedUpdate() override;
  void Update() override;
};

class MoverBullet : public WeaponBase {
  RG_COMPONENT(MoverBullet, WeaponBase)

  int Lifetime = 5;  // seconds
  float Speed = 80.0f;
  float SpeedMax = 80.0f;
  float SpeedMult = 1.0f;

 protected:
  void Start() override;
  void FixedUpdate() override;
};
