// The rigs of the playable characters: what an editor would set on a walking character's root
// object, its model, and the locomotion its animator plays.
#pragma once

#include "platform/core/component.h"

#include <memory>
#include <string>

namespace rg {
class AudioClip;
class Engine;
class GameObject;
class Transform;
struct AnimatorController;
}  // namespace rg

namespace content {

class ModelLibrary;

// Buildings stand on this layer: the climber's wall probe looks for it, and the gun's aim and
// the follow camera's line of sight stop at it.
inline constexpr int kBuildingLayer = 15;

// Layer 0: idle, walk and run blended by "Forward" while grounded; falling or rising by "Jump"
// in the air; the aiming and shooting walks ("Aim", "Shoot"), the two stomps ("Stomp",
// "Stomp2", whose clips call the robot at the impact and damage moments), the climber's wall
// cling ("WallRun") and death ("Die"). Layer 1, over the body: a flinch ("Hit"), the gun's
// recoil while "Shoot" holds, the crouch ("Crouch") and the web throw ("WebThrow"). The clips
// are the walker set of content/clips; walks raise the foot steps at the footfalls.
std::shared_ptr<const rg::AnimatorController> WalkerLocomotion(const ModelLibrary& library);

// A body, its capsule, its animator, the motor and the stick input on `body`, and the model
// `model` built under it as "Model". `cadence` quickens (above 1) or slows the walk's
// playback; the stride follows the model's scale, so the feet stay planted either way.
void RigWalker(rg::Engine& engine, rg::GameObject& body, const std::string& model, float cadence = 1.0f);

// A part anywhere below `root`, by name; the first found depth first.
rg::Transform* FindPart(rg::Transform& root, const std::string& name);

}  // namespace content

// What the machine's body shows of what happens to it: a flinch when it is hit ("DamageGot"),
// the collapse when its health runs out, the crouch while its motor crouches, and the web throw
// ("Throw", bound to the climber's web control). It sets the animator's parameters; the clips
// do the rest.
//
// A machine without the robot's controller (the climber) hears its own footfalls here: the walk
// clips call "LeftFoot" and "RightFoot" as each foot lands.
class MachinePose : public rg::Component {
  RG_COMPONENT(MachinePose, rg::Component)
  std::shared_ptr<rg::AudioClip> leftFootStep;
  std::shared_ptr<rg::AudioClip> rightFootStep;

  void DamageGot(float damage);
  void Throw();
  void LeftFoot();
  void RightFoot();

 protected:
  void Update() override;

 private:
  bool fallen_ = false;
};
