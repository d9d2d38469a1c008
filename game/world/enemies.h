// Enemies that patrol a route of waypoints on the navigation mesh and attack the player when
// the player comes within range: robots, vehicles and a weaponless follower, with the wheels
// of the vehicles. The player is the active object tagged "Player", found every frame.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

#include <vector>

namespace rg {
class NavMeshAgent;
}
class WeaponController;

// What the two armed enemies share: the route, the player, the weapon and the agent.
class PatrolBase : public rg::Component {
  RG_COMPONENT(PatrolBase, rg::Component)

  std::vector<rg::Ref<rg::GameObject>> wayPoints;
  rg::Ref<rg::Transform> MyPlayer;
  rg::Ref<WeaponController> Weapon;
  float Stop = 0.0f;  // a waypoint is reached closer than this
  int wayPointIndex = 0;
  float rotationSpeed = 3.0f;
  float AttackRange = 50.0f;
  float PlayerDistance = 0.0f;

 protected:
  void Start() override;
  // The waypoint being approached, or null (logged once) when the route has a gap.
  const rg::Transform* CurrentWaypoint();
  // Finds the player; false when there is none this frame.
  bool FindPlayer();
  void SetAgentOn(bool on);
  void Fire();
  rg::Transform* thisTransform = nullptr;
  rg::Ref<rg::NavMeshAgent> NavAgent;

 private:
  bool warned_ = false;
};

class RobotMovementController : public PatrolBase {
  RG_COMPONENT(RobotMovementController, PatrolBase)

  bool Dead = false;     // set by the robot's death; no more walking
  bool RoboStop = false; // resting at the end of the route

  static constexpr float kRest = 10.0f;  // game seconds at the end of the route

 protected:
  void Update() override;

 private:
  void PlayClip(const char* name);
  rg::Routine Rest();
};

class CarMovementController : public PatrolBase {
  RG_COMPONENT(CarMovementController, PatrolBase)

  float RotationDegree = 0.0f;
  float MoveSpeed = 6.5f;
  bool StopCar = false;  // standing to attack; the wheels read it
  bool CarStop = false;  // content: the patrol sets neither destination nor speed

 protected:
  void Update() override;
};

// Runs its route and chases the player while the player is near; no weapon.
class MovetoWayPoint : public rg::Component {
  RG_COMPONENT(MovetoWayPoint, rg::Component)

  std::vector<rg::Ref<rg::GameObject>> wayPoints;
  std::vector<rg::Ref<rg::Transform>> PlayerTransform;  // candidates to chase
  static inline int playerindex = 0;                    // shared by every follower
  float Stop = 0.0f;
  float rotationSpeed = 3.0f;
  float AttackRange = 50.0f;

 protected:
  void Start() override;
  void Update() override;

 private:
  rg::Transform* thisTransform = nullptr;
  int wayPointIndex = 0;
  rg::Ref<rg::NavMeshAgent> NavAgent;
  bool warned_ = false;
};

// Marks a point of a route; its mesh, there for the level designer, is hidden in play.
class Waypoint : public rg::Component {
  RG_COMPONENT(Waypoint, rg::Component)

 protected:
  void Start() override;
};

// Spins an enemy vehicle's wheel about its own x axis while the vehicle drives.
class Wheels : public rg::Component {
  RG_COMPONENT(Wheels, rg::Component)

  float Speed = 5.0f;  // degrees per second

 protected:
  void Start() override;
  void Update() override;

 private:
  rg::Ref<CarMovementController> MyControl;
};

// A push for an enemy that physics does not move: enemies are kinematic, walked by their agents,
// so forces leave them standing. The push slides the enemy along the ground, slowing to a stop,
// and never off the walkable ground. At rest it switches itself off until the next push; an enemy
// that may be pushed carries one, off, from its making, so that the first push adds nothing.
class Shove : public rg::Component {
  RG_COMPONENT(Shove, rg::Component)

  rg::Vec3 velocity{0.0f};  // on the ground plane, units per second

  static constexpr float kDrag = 6.0f;       // the slide slows by e to the -6 each second
  static constexpr float kMaxSpeed = 15.0f;  // units per second
  static constexpr float kRestSpeed = 0.05f;

  // Adds a push of `change` (its height is ignored) to `object`, giving it a Shove if it has none.
  static void Push(rg::GameObject& object, const rg::Vec3& change);

 protected:
  void FixedUpdate() override;
};
