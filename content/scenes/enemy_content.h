// The enemies of a level, as its data lists them: robots that patrol and shoot, tanks with a
// turret, and standing targets; each with a health bar over it on the screen. Whatever kills
// one completes an objective of the level.
#pragma once

#include "content/levels/level_catalog.h"
#include "platform/core/component.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace rg {
class Engine;
class Transform;
}  // namespace rg

namespace content {

// What every level's enemies share: the projectile and wreck templates, and the panel their
// health bars live in. Made once per scene.
struct EnemyKit {
  rg::GameObject* bullet = nullptr;
  rg::GameObject* missile = nullptr;  // a homing missile
  rg::GameObject* laser = nullptr;    // one shot of a laser turret's ray
  rg::GameObject* burn = nullptr;     // where the ray strikes: a scorch that hurts the player
  rg::Transform* player = nullptr;    // follows the player in play, for those that chase it
  rg::GameObject* wreck = nullptr;
  rg::GameObject* muzzle = nullptr;  // a launcher's flash
  rg::GameObject* impact = nullptr;  // where a bullet strikes
  rg::Transform* bars = nullptr;
};
EnemyKit MakeEnemyKit(rg::Engine& engine);

// Under the level's world root, so that they go with the level's world.
void BuildEnemies(rg::Engine& engine, rg::Transform& level, const std::vector<EnemyDesign>& enemies, const EnemyKit& kit);

}  // namespace content

// Stands where the player is: the active object tagged "Player", a robot or its car, whichever
// is in play; followers chase this one placement.
class PlayerBeacon : public rg::Component {
  RG_COMPONENT(PlayerBeacon, rg::Component)

 protected:
  void Update() override;
};

// A laser turret: its head swings to the player within `Range` and, every `Interval` seconds,
// fires one ray (a copy of `Ray`, a RayShoot) from `Muzzle` at the player's chest. Walls stop the
// ray, so cover works.
class LaserTurret : public rg::Component {
  RG_COMPONENT(LaserTurret, rg::Component)

  rg::Ref<rg::GameObject> Ray;
  rg::Ref<rg::Transform> Head;
  rg::Ref<rg::Transform> Muzzle;
  float Range = 40.0f;
  float Interval = 1.6f;
  float ChestHeight = 1.2f;

 protected:
  void Start() override;
  void Update() override;

 private:
  float nextShot_ = 0.0f;
};

// A weaponless drone that runs at the player and bursts on reaching it: `Blast` of damage to
// the player and its own end through its hit points, so that it still counts as destroyed.
class RammingCharge : public rg::Component {
  RG_COMPONENT(RammingCharge, rg::Component)

  float Reach = 1.8f;
  int Blast = 15;

 protected:
  void Update() override;

 private:
  bool spent_ = false;
};

// The shield gauge (the slider tagged "Slider" that laser beams drain): it charges back by
// `Recharge` per second; drained to nothing, the shield breaks and the player takes `Break` of
// damage, and the gauge starts full again.
class ShieldGauge : public rg::Component {
  RG_COMPONENT(ShieldGauge, rg::Component)

  float Recharge = 2.0f;
  int Break = 20;

 protected:
  void Update() override;
};

// Keeps an interface element over a world object: a health bar above an enemy, shown only while
// the object is in front of the main camera. The bar goes with its object: the levels not in
// play, and enemies destroyed, leave no bars behind.
class WorldHealthBar : public rg::Component {
  RG_COMPONENT(WorldHealthBar, rg::Component)

  rg::Ref<rg::Transform> target;
  float height = 2.6f;  // above the object's origin

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  // Found once: every bar runs every frame.
  rg::Ref<rg::RectTransform> rect_;
  rg::Ref<rg::Image> image_;
  rg::Ref<rg::Canvas> canvas_;
};
