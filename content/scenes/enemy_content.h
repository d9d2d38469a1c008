// The enemies of a level, as its data lists them: robots that patrol and shoot, tanks with a
// turret, and standing targets; each with a health bar over it on the screen. Whatever kills
// one completes an objective of the level.
#pragma once

#include "content/levels/level_catalog.h"
#include "platform/core/component.h"

namespace rg {
class Engine;
class Transform;
}  // namespace rg

namespace content {

// What every level's enemies share: the projectile and wreck templates, and the panel their
// health bars live in. Made once per scene.
struct EnemyKit {
  rg::GameObject* bullet = nullptr;
  rg::GameObject* wreck = nullptr;
  rg::GameObject* muzzle = nullptr;  // a launcher's flash
  rg::GameObject* impact = nullptr;  // where a bullet strikes
  rg::Transform* bars = nullptr;
};
EnemyKit MakeEnemyKit(rg::Engine& engine);

// Under the level's world root, so that they go with the level's world.
void BuildEnemies(rg::Engine& engine, rg::Transform& level, const std::vector<EnemyDesign>& enemies, const EnemyKit& kit);

}  // namespace content

// Keeps an interface element over a world object: a health bar above an enemy, shown only while
// the object is in front of the main camera. The bar goes with its object: the levels not in
// play, and enemies destroyed, leave no bars behind.
class WorldHealthBar : public rg::Component {
  RG_COMPONENT(WorldHealthBar, rg::Component)

  rg::Ref<rg::Transform> target;
  float height = 2.6f;  // above the object's origin

 protected:
  void LateUpdate() override;
};
