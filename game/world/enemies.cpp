/*
 * Moves enemies along their waypoint routes and breaks off to attack or chase when the player is
 * near. Each frame the robot and the car look up the player, then their current waypoint, and take
 * the first case that applies: arrival, attack, patrol. The follower uses the same order with its
 * own list of targets and no weapon. Movement goes through the navigation agent, which the armed
 * enemies switch off while they attack; Shove slides an enemy directly, whether its agent is on or
 * off.
 */
#include "game/world/enemies.h"

#include "game/world/weapons.h"
#include "platform/anim/animation.h"
#include "platform/core/engine.h"
#include "platform/nav/navigation.h"
#include "platform/render/render.h"

#include <cmath>

RG_REGISTER(PatrolBase)
RG_REGISTER(RobotMovementController)
RG_REGISTER(CarMovementController)
RG_REGISTER(MovetoWayPoint)
RG_REGISTER(Wheels)
RG_REGISTER(Waypoint)
RG_REGISTER(Shove)

namespace {

float Distance(const rg::Transform& a, const rg::Transform& b) { return glm::distance(a.position(), b.position()); }

// Gives null both for an index outside the route and for an empty entry, and callers then leave
// the enemy alone for that frame. The caller owns `warned`, so each enemy logs a gap once rather
// than every frame.
const rg::Transform* RoutePoint(const std::vector<rg::Ref<rg::GameObject>>& route, int index, const rg::GameObject& who,
                                bool& warned) {
  const rg::GameObject* point =
      index >= 0 && index < static_cast<int>(route.size()) ? route[static_cast<size_t>(index)].Get() : nullptr;
  if (!point && !warned) {
    rg::Log::Error(who.Path() + " has no waypoint " + std::to_string(index) + " on its route of " +
                   std::to_string(route.size()) + "; it stands where it is");
    warned = true;
  }
  return point ? &point->transform() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- PatrolBase

void PatrolBase::Start() {
  NavAgent = GetComponent<rg::NavMeshAgent>();
  if (!NavAgent) rg::Log::Error(gameObject().Path() + " has no navigation agent; it will not move");
  if (rg::NavMeshAgent* agent = NavAgent.Get())
    if (const rg::Transform* point = CurrentWaypoint()) agent->SetDestination(point->position());
  // The robot's and the car's Update use this pointer unchecked, so a subclass with its own Start
  // must call this one.
  thisTransform = &transform();
  // The route runs from its first waypoint from the next frame on, whatever content started it at.
  wayPointIndex = 0;
  Weapon = gameObject().GetComponentInChildren<WeaponController>();
}

const rg::Transform* PatrolBase::CurrentWaypoint() { return RoutePoint(wayPoints, wayPointIndex, gameObject(), warned_); }

// MyPlayer is replaced on each call and may be null afterwards, so it may be used only in a frame
// where this returned true.
bool PatrolBase::FindPlayer() {
  rg::GameObject* player = engine().FindWithTag("Player");
  MyPlayer = player ? &player->transform() : nullptr;
  return player != nullptr;
}

void PatrolBase::SetAgentOn(bool on) {
  if (rg::NavMeshAgent* agent = NavAgent.Get()) agent->SetEnabled(on);
}

// Called on each frame of an attack; nothing here spaces the shots, so any firing interval has to
// come from the weapon.
void PatrolBase::Fire() {
  if (WeaponController* weapon = Weapon.Get()) weapon->LaunchWeapon();
}

// ---------------------------------------------------------------- RobotMovementController

void RobotMovementController::PlayClip(const char* name) {
  if (rg::Animation* animation = GetComponent<rg::Animation>()) animation->Play(name);
}

void RobotMovementController::Update() {
  if (!FindPlayer()) return;
  const rg::Transform* point = CurrentWaypoint();
  if (!point) return;
  const float d = Distance(*thisTransform, *point);
  PlayerDistance = Distance(*thisTransform, *MyPlayer.Get());

  // Arrival comes first: standing at a waypoint, the robot does not attack in that frame.
  if (d < Stop) {
    // On a route of three, arriving at index 0 or 1 moves on to the next waypoint; arriving at
    // index 2 starts the rest and sets the route back to its beginning.
    if (wayPointIndex < static_cast<int>(wayPoints.size()) - 1) {
      ++wayPointIndex;
      if (!RoboStop)
        if (const rg::Transform* next = CurrentWaypoint(); next && NavAgent) NavAgent->SetDestination(next->position());
    } else {
      RoboStop = true;
      wayPointIndex = 0;
      SetAgentOn(false);
      PlayClip("Idle");
      StartCoroutine(Rest());
    }
    return;
  }
  if (PlayerDistance < AttackRange) {
    thisTransform->LookAt(MyPlayer->position());
    // With the agent left on, it would go on walking the robot along its route while it shoots.
    SetAgentOn(false);
    PlayClip("Shoot");
    Fire();
    return;
  }
  SetAgentOn(true);
  if (!RoboStop) {
    // Setting the destination every frame also takes up the route again after an attack, with the
    // index where it was.
    if (rg::NavMeshAgent* agent = NavAgent.Get()) agent->SetDestination(point->position());
    if (!Dead) PlayClip("Walk");
  }
}

// Update keeps running during the wait: RoboStop holds back only the patrol, so a resting robot
// still shoots a player who comes within range. Clearing it lets the next patrol frame head for
// the first waypoint.
rg::Routine RobotMovementController::Rest() {
  co_await rg::WaitForSeconds(kRest);
  RoboStop = false;
  SetAgentOn(true);
  if (!Dead) PlayClip("Walk");
}

// ---------------------------------------------------------------- CarMovementController

void CarMovementController::Update() {
  if (!FindPlayer()) return;
  const rg::Transform* point = CurrentWaypoint();
  if (!point) return;
  const float d = Distance(*thisTransform, *point);
  PlayerDistance = Distance(*thisTransform, *MyPlayer.Get());
  rg::NavMeshAgent* agent = NavAgent.Get();

  if (d < Stop) {
    if (wayPointIndex >= static_cast<int>(wayPoints.size()) - 1) {
      // At the end of the route the car is stopped dead and sent back to the start at once.
      wayPointIndex = 0;
      if (const rg::Transform* first = CurrentWaypoint(); first && agent) {
        agent->SetDestination(first->position());
        agent->speed = MoveSpeed;
        agent->SetVelocity(rg::Vec3(0.0f));
      }
    } else {
      // Only the index moves here; the agent gets the new destination from the patrol step at the
      // end of a later Update.
      ++wayPointIndex;
    }
    return;
  }
  if (PlayerDistance < AttackRange) {
    // Only the turret swings towards the player, never the car's body.
    if (WeaponController* weapon = Weapon.Get()) {
      // Dropping the height keeps the turret level. A player exactly above or below leaves a zero
      // vector, which cannot be normalized, so the turret then stays as it is.
      rg::Vec3 toPlayer = MyPlayer->position() - thisTransform->position();
      toPlayer.y = 0.0f;
      if (glm::length(toPlayer) > 0.0f) {
        rg::Transform& turret = weapon->transform();
        // The frame time is the blend weight: a frame of 0.02 s closes about 2 percent of the
        // remaining turn. The turret therefore eases round, and the car fires without waiting for
        // it to line up.
        turret.SetRotation(rg::Nlerp(turret.rotation(), rg::LookRotation(glm::normalize(toPlayer)), rg::Time::deltaTime()));
      }
    }
    SetAgentOn(false);
    StopCar = true;
    Fire();
    return;
  }
  SetAgentOn(true);
  StopCar = false;
  if (!CarStop && agent) {
    agent->SetDestination(point->position());
    agent->speed = MoveSpeed;
  }
}

// ---------------------------------------------------------------- MovetoWayPoint

void MovetoWayPoint::Start() {
  NavAgent = GetComponent<rg::NavMeshAgent>();
  if (!NavAgent) rg::Log::Error(gameObject().Path() + " has no navigation agent; it will not move");
  if (const rg::Transform* point = RoutePoint(wayPoints, wayPointIndex, gameObject(), warned_); point && NavAgent)
    NavAgent->SetDestination(point->position());
  thisTransform = &transform();
  wayPointIndex = 0;
  // The index is shared, so each follower that starts puts all of them back on the first
  // candidate; another choice has to be made after that.
  playerindex = 0;
}

void MovetoWayPoint::Update() {
  const rg::Transform* point = RoutePoint(wayPoints, wayPointIndex, gameObject(), warned_);
  rg::NavMeshAgent* agent = NavAgent.Get();
  if (!point || !agent) return;
  const rg::Transform* chased = playerindex >= 0 && playerindex < static_cast<int>(PlayerTransform.size())
                                    ? PlayerTransform[static_cast<size_t>(playerindex)].Get()
                                    : nullptr;
  const float d = Distance(*thisTransform, *point);
  // Without a candidate the distance is infinite, so the chase test below fails and `chased` is
  // not dereferenced.
  const float p = chased ? Distance(*thisTransform, *chased) : INFINITY;
  if (d < Stop) {
    // The route loops without a rest: with three waypoints, index 2 is followed by 0. A chase
    // leaves the index alone, so the follower later returns to the waypoint it was heading for.
    wayPointIndex = wayPointIndex + 1 < static_cast<int>(wayPoints.size()) ? wayPointIndex + 1 : 0;
    if (const rg::Transform* next = RoutePoint(wayPoints, wayPointIndex, gameObject(), warned_))
      agent->SetDestination(next->position());
  } else if (p < AttackRange) {
    agent->SetDestination(chased->position());
  } else {
    agent->SetDestination(point->position());
  }
}

// ---------------------------------------------------------------- Waypoint

void Waypoint::Start() {
  // Only the renderer goes off; the object stays, since enemies read its position as their
  // destination.
  if (auto* mesh = GetComponent<rg::ShapeRenderer>()) mesh->SetEnabled(false);
}

// ---------------------------------------------------------------- Wheels

void Wheels::Start() { MyControl = gameObject().GetComponentInParent<CarMovementController>(); }

// The wheel turns at its own fixed rate, whatever the speed of the car, and stands still without a
// car controller above it.
void Wheels::Update() {
  const CarMovementController* control = MyControl.Get();
  if (!control || control->StopCar) return;
  transform().Rotate(rg::Vec3(Speed * rg::Time::deltaTime(), 0.0f, 0.0f));
}

// ---------------------------------------------------------------- Shove

void Shove::Push(rg::GameObject& object, const rg::Vec3& change) {
  Shove* shove = object.GetComponent<Shove>();
  if (!shove) shove = object.AddComponent<Shove>();
  // FixedUpdate switches the component off at rest, so without this a later push would be stored
  // but never move the enemy.
  if (!shove->enabled()) shove->SetEnabled(true);
  rg::Vec3 v = shove->velocity + rg::Vec3(change.x, 0.0f, change.z);
  // The limit applies to the sum of pushes: 12 plus 8 in one direction makes 20, scaled by 15 / 20
  // back to 15.
  if (const float speed = glm::length(v); speed > kMaxSpeed) v *= kMaxSpeed / speed;
  shove->velocity = v;
}

void Shove::FixedUpdate() {
  // Exponential slowing never reaches zero, so this cut-off ends the slide. From the top speed of
  // 15 it comes after about a second and, with short steps, roughly 2.5 units.
  if (glm::length(velocity) < kRestSpeed) {
    velocity = rg::Vec3(0.0f);
    SetEnabled(false);
    return;
  }
  const float dt = rg::Time::fixedDeltaTime();
  rg::Transform& self = transform();
  const rg::Vec3 to = self.position() + velocity * dt;
  // Only where the mesh has ground: a wall or the level's edge stops the slide.
  rg::NavMeshHit ground;
  constexpr float kOnGround = 1.0f;
  // The sample may find ground up to a unit away, so a sideways gap over 0.1 means that the target
  // itself is off the mesh. Height is left out of that gap, which lets the slide follow slopes.
  if (!rg::NavMesh::SamplePosition(to, ground, kOnGround) ||
      glm::length(rg::Vec3(ground.position.x - to.x, 0.0f, ground.position.z - to.z)) > 0.1f) {
    velocity = rg::Vec3(0.0f);
    return;
  }
  // An enemy whose agent is off, as during an attack, is moved through its transform instead and
  // keeps its height.
  rg::NavMeshAgent* agent = GetComponent<rg::NavMeshAgent>();
  // A walking agent takes the new place as its own and finds its way on from there.
  if (!agent || !agent->IsActiveAndEnabled() || !agent->Warp(to)) self.SetPosition({to.x, self.position().y, to.z});
  // The exponential makes the slowing independent of the step length: a step of 0.02 s keeps about
  // 89 percent of the speed.
  velocity *= std::exp(-kDrag * dt);
}
