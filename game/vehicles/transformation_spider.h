// The change between a robot and its vehicle: the current form goes, a transformation model
// plays its one-shot animation in its place for two seconds, then the other form appears where
// the animation ended with the health the player had, and the camera rig, the minimap, the fire
// button's weapon and the on-screen controls follow. Also sells a health refill for coins.
// Characters 1 to 3 have vehicles; for any other character the changes do nothing.
#pragma once

#include "platform/core/component.h"

#include <vector>

namespace rg {
class Animator;
class CanvasGroup;
class Image;
class Minimap;
class Text;
}  // namespace rg
class WeaponController;

class TransformationSpider : public rg::Component {
  RG_COMPONENT(TransformationSpider, rg::Component)

  static constexpr float kChangeTime = 2.0f;     // game seconds of the transformation
  static constexpr int kRefillPrice = 1000;      // coins
  static constexpr float kDialogTime = 2.0f;     // the refill panels stay this long

  rg::Ref<rg::GameObject> CarButton;
  rg::Ref<rg::GameObject> RebotButton;
  rg::Ref<rg::CanvasGroup> RoboControls;
  rg::Ref<rg::CanvasGroup> CarControls;
  rg::Ref<rg::GameObject> RoboCamera;
  rg::Ref<rg::GameObject> CarCamera;
  rg::Ref<rg::Minimap> Map;
  rg::Ref<rg::Component> Targets;  // the vehicle camera; kept for content, unused
  std::vector<rg::Ref<rg::GameObject>> CarsPlayer;  // vehicle of character 1, 2, 3
  std::vector<rg::Ref<rg::GameObject>> RoboPlayer;  // robot of character 1, 2, 3
  std::vector<rg::Ref<rg::GameObject>> Animation;   // transformation model of character 1, 2, 3
  std::vector<rg::Ref<rg::Animator>> _Animator;     // their animators
  static inline int playerindex = 0;  // kept for content, unused
  rg::Ref<WeaponController> MyWeapon;
  rg::Ref<rg::GameObject> MyCurrentPlayer;
  rg::Ref<rg::Image> PlayerSlider;  // the health bar: it carries the health between forms
  float healthAmount = 0.0f;
  rg::Ref<rg::Text> TotalCashAmount;
  rg::Ref<rg::GameObject> NotEnoughCash;
  rg::Ref<rg::GameObject> HealthFull;

  void RebotToCar();
  void CarToRobot();
  void Recover();
  // The fire button of the vehicle form.
  void FuckHim();
  void TransTest();
  void TransTest2();
  void UpdateCoins();

  // A change is under way: neither form is in play.
  bool changing() const { return changing_; }

 protected:
  void Start() override;

 private:
  // The character's index into the arrays, or -1 for a character without a vehicle or when the
  // content lacks one of the character's entries (logged as `operation`'s gap).
  int CharacterIndex(const char* operation) const;
  rg::Routine WaitForVehicle(int i);
  rg::Routine WaitForRobot(int i);
  rg::Routine DialogInterval();
  void HandHealthTo(rg::GameObject& form);
  bool changing_ = false;
};
