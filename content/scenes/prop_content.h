// The set pieces of a level, as its data lists them: spinning fans and radar dishes, explosive
// barrels that set each other off, crates that break and leave a supply, supplies lying ready,
// and teleport pads; and the look of the level's theme, its sky turning slowly.
#pragma once

#include "content/levels/level_catalog.h"
#include "platform/core/component.h"

#include <memory>

namespace rg {
class AudioClip;
class Engine;
class Material;
class Transform;
}  // namespace rg

namespace content {

// What every level's props share: the templates of what a barrel and a crate leave behind.
struct PropKit {
  rg::GameObject* barrelBlast = nullptr;
  rg::GameObject* crateBreak = nullptr;
  rg::GameObject* supply = nullptr;
};
PropKit MakePropKit(rg::Engine& engine);

// Under the level's world root, so that they go with the level's world.
void BuildProps(rg::Engine& engine, rg::Transform& level, const std::vector<PropDesign>& props, const PropKit& kit);

// The colours of a theme's world.
struct ThemeLook {
  rg::Vec4 ground;
  rg::Vec4 building;
  rg::Vec4 obstacle;
  rg::Vec4 sky;
};
ThemeLook LookOf(const std::string& theme);

// Marks what the theme's air holds (rain, dust, sand, snow...) on the level's root.
void MarkAmbience(rg::GameObject& level, const std::string& theme);

// The level's sky, with its rotation, on the level's root: the sky is the played level's.
void BuildSky(rg::Engine& engine, rg::GameObject& level, const ThemeLook& look);

}  // namespace content

// A supply lying in the level: whatever player touches it is mended by `Amount` and it is gone.
// When it lies in what a crate left behind, those remains go with it.
class SupplyPickup : public rg::Component {
  RG_COMPONENT(SupplyPickup, rg::Component)

  int Amount = 25;
  bool TakeParent = false;

  void OnTriggerEnter(rg::Collider& other) override;

 protected:
  void Start() override;

 private:
  bool taken_ = false;
  std::shared_ptr<rg::AudioClip> sound_;  // made with the level, not in the frame it is taken
};

// Makes its sky the scene's sky when its level comes into play.
class LevelSky : public rg::Component {
  RG_COMPONENT(LevelSky, rg::Component)

  std::shared_ptr<rg::Material> sky;

 protected:
  void Start() override;
};
