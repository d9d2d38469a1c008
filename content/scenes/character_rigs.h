// The rigs of the playable characters: what an editor would set on a walking character's root
// object, and the locomotion its animator plays.
#pragma once

#include <memory>

namespace rg {
class GameObject;
struct AnimatorController;
}  // namespace rg

namespace content {

// Idle, walk and run blended by "Forward" while grounded; falling or rising by "Jump" in the air;
// the robot's aiming and shooting walks ("Aim", "Shoot") and its two stomps ("Stomp", "Stomp2"),
// whose clips call the robot at the impact and damage moments. Walks raise the foot steps.
std::shared_ptr<const rg::AnimatorController> WalkerLocomotion();

// A body, its capsule, its animator, the motor and the stick input on `body`.
void RigWalker(rg::GameObject& body);

}  // namespace content
