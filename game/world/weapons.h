// The weapon system of enemies and of the player's vehicle form: a controller fires all of its
// launchers at once; each launcher spawns copies of its projectile template with spread, plays
// its muzzle, shell and sound effects, counts ammunition, reloads, and may lock onto a target
// for homing missiles.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

#include <memory>
#include <string>
#include <vector>

namespace rg {
class AudioClip;
class AudioSource;
class Image;
class Sprite;
class Text;
}  // namespace rg

// What launchers and projectiles share: who fired, what to home in on, which tags count.
class WeaponBase : public rg::Component {
  RG_COMPONENT(WeaponBase, rg::Component)

  rg::Ref<rg::GameObject> Owner;   // projectiles ignore collisions with it
  rg::Ref<rg::GameObject> Target;  // handed to a missile
  std::vector<std::string> TargetTag{"Enemy"};
  std::vector<std::string> IgnoreTag;
  bool RigidbodyProjectile = false;
  rg::Vec3 TorqueSpeedAxis{0.0f};
  rg::Ref<rg::GameObject> TorqueObject;

  // False for an object whose tag is one of IgnoreTag.
  bool DoDamageCheck(const rg::GameObject& object) const;
};

class WeaponLauncher : public WeaponBase {
  RG_COMPONENT(WeaponLauncher, WeaponBase)

  bool OnActive = false;
  bool OnScreenAiming = false;
  std::vector<rg::Ref<rg::GameObject>> MissileOuter;
  rg::Ref<rg::GameObject> Missile;  // the projectile template
  float FireRate = 0.1f;
  float Spread = 1.0f;
  float ForceShoot = 8000.0f;
  int NumBullet = 1;
  int Ammo = 10;
  int AmmoMax = 10;
  bool InfinityAmmo = false;
  float ReloadTime = 1.0f;
  bool ShowHUD = true;
  int MaxAimRange = 10000;
  bool ShowCrosshair = false;
  std::shared_ptr<rg::Sprite> CrosshairTexture, TargetLockOnTexture, TargetLockedTexture;
  float DistanceLock = 200.0f;
  float TimeToLock = 2.0f;
  float AimDirection = 0.8f;
  bool Seeker = false;
  rg::Ref<rg::GameObject> Shell;
  float ShellLifeTime = 4.0f;
  std::vector<rg::Ref<rg::GameObject>> ShellOuter;
  float ShellOutForce = 300.0f;
  rg::Ref<rg::GameObject> Muzzle;
  float MuzzleLifeTime = 2.0f;
  std::vector<std::shared_ptr<rg::AudioClip>> SoundGun;
  std::shared_ptr<rg::AudioClip> SoundReloading, SoundReloaded;
  int DamageToMyPlayer = 0;
  bool PlayerKoMaro = false;
  // Where the lock-on display is drawn: a mark over the candidate or the locked target, with
  // its distance ("42m.") beside it. Without them the launcher draws nothing.
  rg::Ref<rg::Image> LockMark;
  rg::Ref<rg::Text> LockDistance;

  // ---- working state
  float timetolockcount = 0.0f;
  float nextFireTime = 0.0f;
  bool shotsReady_ = false;
  rg::Ref<rg::GameObject> target;  // locked
  rg::Vec3 torqueTemp{0.0f};
  float reloadTimeTemp = 0.0f;
  rg::Ref<rg::AudioSource> audioSource;
  bool Reloading = false;
  float ReloadingProcess = 0.0f;  // remaining share of the reload, 1 to 0
  rg::Vec3 AimPoint{0.0f};
  rg::Ref<rg::GameObject> AimObject;
  int currentOuter = 0;
  rg::Ref<rg::GameObject> candidate;  // being waited on before it is locked

  // One shot, if the interval and the ammunition allow it.
  void Shoot();

  // Copies a burst of its shots, their flashes, sparks and shells into the pools, once: at its
  // start, or earlier, as its machine is built, for a launcher that wakes in the middle of a
  // level (the car's gun at the first change), so that the level's frames take them ready.
  void KeepShotsReady();

 protected:
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;

 private:
  void LockOn(float now);
  void DrawHUD();
  void Reload(float now);
  void Play(const std::shared_ptr<rg::AudioClip>& sound);
};

class WeaponController : public rg::Component {
  RG_COMPONENT(WeaponController, rg::Component)

  std::vector<std::string> TargetTag{"Enemy"};
  std::vector<rg::Ref<WeaponLauncher>> WeaponLists;
  int CurrentWeapon = 0;
  bool ShowCrosshair = false;
  rg::Ref<rg::GameObject> MyTarget;

  // Fires every launcher, each by its own interval and ammunition, when the current index names one.
  void LaunchWeapon();
  // Selects launcher `index` and fires it alone.
  void LaunchWeapon(int index);
  void SwitchWeapon();
  WeaponLauncher* GetCurrentWeapon() const;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
};
