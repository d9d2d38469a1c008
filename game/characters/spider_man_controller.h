// The wall-climbing character's web-zip: the web goes out along the camera's view; when it meets
// a building within range, the character glides there and clings to the wall (gravity off, its
// up turned to the wall's normal, the wall-run pose). One zip per level: once spent, the web is
// refused. ResetGroundData lets go of the wall; only content reaches it, by name.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/physics/queries.h"

namespace rg {
class Animator;
class Rigidbody;
}  // namespace rg

class SpiderManController : public rg::Component {
  RG_COMPONENT(SpiderManController, rg::Component)

  static constexpr int kWallLayer = 15;
  static constexpr float kGlideRate = 5.0f;      // share of the remaining way per second
  static constexpr float kStickDelay = 0.2f;     // game seconds before a probe result is taken
  static constexpr float kApproachTime = 2.0f;   // game seconds a sticking sequence holds on
  static constexpr float kProbeRestTime = 0.5f;  // the probe stays short this long after a release

  rg::Ref<rg::GameObject> mainCam;  // the camera rig: its place and view aim the web
  float range = 100.0f;
  float radius = 0.5f;
  float frwDistance = 1.5f;
  rg::Vec3 newposition{0.0f};
  bool stickToWall = false;

  // ---- working state
  uint32_t myMask = rg::Physics::LayerBit(kWallLayer);
  rg::RaycastHit hit;
  rg::Ref<rg::Transform> detectionObject;
  rg::Ref<rg::Rigidbody> rb;
  rg::Ref<rg::Animator> anime;
  float tempFarwd = 0.0f;
  bool canStickAgain = false;
  bool stop = false;

  // The web control.
  void forward();
  void ResetGroundData();
  void ResetRayCastDistance();

 protected:
  void Start() override;
  void FixedUpdate() override;

 private:
  // The arguments are what the probe saw when the sequence began; the sequence reads `hit`
  // when it acts, so that the latest probe decides.
  rg::Routine StickToWall([[maybe_unused]] rg::Ref<rg::GameObject> ObjectToStick, [[maybe_unused]] rg::Vec3 normal);
};
