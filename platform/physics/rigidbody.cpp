/*
 * Keeps a rigid body's settings and motion in the component and hands them to the physics world
 * through `body_`, the entry that is null while the body is outside the simulation. Setters store
 * the value first and then let the world act on the entry, so a change made without an entry is
 * simply kept. The force methods all end in `Push`, which adds to sums in the entry rather than
 * moving anything at once. Methods that need the centre of mass or the nearest point sync the
 * world before they measure.
 */
#include "platform/physics/world_internal.h"

#include <cmath>

namespace rg {

using namespace detail;

RG_REGISTER(Rigidbody)

namespace {
bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

// The entry pointer, the parked flag and both velocities are left at their defaults, so a copy
// never shares the original's simulation entry or claims its parked body.
Rigidbody::Rigidbody(const Rigidbody& other)
    : Component(other),
      mass_(other.mass_),
      drag_(other.drag_),
      angularDrag_(other.angularDrag_),
      useGravity_(other.useGravity_),
      isKinematic_(other.isKinematic_),
      constraints_(other.constraints_),
      detection_(other.detection_) {}

// One prepared ahead and never woken has no OnDestroy: its kept Bullet body goes with it here.
Rigidbody::~Rigidbody() { GiveBackParked(); }

// Reached from both `OnDestroy` and the destructor, so `parked_` decides whether there is anything
// to hand over.
void Rigidbody::GiveBackParked() {
  if (!parked_) return;
  if (PhysicsWorld* physics = engine().FindSystem<PhysicsWorld>()) physics->impl().ForgetParked(*this);
}

void Rigidbody::OnEnable() { engine().System<PhysicsWorld>().impl().AddRigidbody(*this); }

void Rigidbody::OnDisable() {
  if (body_) body_->world->RemoveRigidbody(*this);
}

void Rigidbody::OnDestroy() { GiveBackParked(); }

// ---------------------------------------------------------------- settings

void Rigidbody::SetMass(float mass) {
  // Must come before the clamp: `std::max(NaN, 1e-4f)` gives back NaN, which would then be stored.
  if (!std::isfinite(mass)) return;
  // A mass of 0 or below is stored as 0.0001, so dividing by the mass stays possible.
  mass_ = std::max(mass, 1e-4f);
  if (body_) body_->world->ApplySettings(*body_);
}

void Rigidbody::SetDrag(float drag) {
  if (!std::isfinite(drag)) return;
  // Negative drag becomes 0, as it would speed the body up instead of slowing it.
  drag_ = std::max(drag, 0.0f);
  if (body_) body_->world->ApplySettings(*body_);
}

void Rigidbody::SetAngularDrag(float drag) {
  if (!std::isfinite(drag)) return;
  angularDrag_ = std::max(drag, 0.0f);
  if (body_) body_->world->ApplySettings(*body_);
}

void Rigidbody::SetUseGravity(bool useGravity) {
  if (useGravity_ == useGravity) return;
  useGravity_ = useGravity;
  if (body_) body_->world->ApplySettings(*body_);
}

void Rigidbody::SetIsKinematic(bool isKinematic) {
  if (isKinematic_ == isKinematic) return;
  isKinematic_ = isKinematic;
  if (body_) body_->world->RigidbodyRebuild(*body_);
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
  if (constraints_ == constraints) return;
  constraints_ = constraints;
  if (body_) body_->world->ApplySettings(*body_);
}

void Rigidbody::SetFreezeRotation(bool freeze) {
  // Clears the three rotation bits and leaves the position bits alone. With FreezePositionY and
  // FreezeRotationX set (4 + 16 = 20), `others` is 4; freezing gives 4 + 112 = 116, unfreezing
  // gives 4, which also drops the single-axis freeze.
  const auto others = static_cast<RigidbodyConstraints>(static_cast<uint32_t>(constraints_) &
                                                        ~static_cast<uint32_t>(RigidbodyConstraints::FreezeRotation));
  SetConstraints(freeze ? others | RigidbodyConstraints::FreezeRotation : others);
}

void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode mode) {
  if (detection_ == mode) return;
  detection_ = mode;
  if (body_) body_->world->ApplySettings(*body_);
}

// ---------------------------------------------------------------- motion

Vec3 Rigidbody::velocity() const {
  // Once built, Bullet's object holds the current velocity; the field is just what was last stored
  // here.
  if (body_ && body_->built) return FromBt(body_->object->getLinearVelocity());
  return velocity_;
}

void Rigidbody::SetVelocity(const Vec3& velocity) {
  if (!Finite(velocity)) return;
  velocity_ = velocity;
  if (body_ && body_->built && body_->dynamic) {
    body_->object->setLinearVelocity(ToBt(velocity));
    // Bullet does not wake a sleeping body when its velocity is set, and a sleeping body is not
    // moved.
    body_->object->activate(true);
  }
}

Vec3 Rigidbody::angularVelocity() const {
  if (body_ && body_->built) return FromBt(body_->object->getAngularVelocity());
  return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& radiansPerSecond) {
  if (!Finite(radiansPerSecond)) return;
  angularVelocity_ = radiansPerSecond;
  if (body_ && body_->built && body_->dynamic) {
    // Bullet's setter does not apply the angular factor itself. With a factor of (0, 1, 0), a spin
    // of (3, 2, 1) becomes (0, 2, 0).
    body_->object->setAngularVelocity(ToBt(radiansPerSecond) * body_->object->getAngularFactor());
    body_->object->activate(true);
  }
}

Vec3 Rigidbody::position() const { return transform().position(); }
Quat Rigidbody::rotation() const { return transform().rotation(); }

Vec3 Rigidbody::worldCenterOfMass() const {
  if (!body_) return transform().position();
  body_->world->Sync();  // new colliders move the centre
  return body_->world->CenterOfMass(*body_);
}

void Rigidbody::MovePosition(const Vec3& position) {
  if (!Finite(position)) return;
  // Without an entry no step would carry out the move, so the transform is set at once. Otherwise
  // the target is recorded, and a later call before the step replaces it.
  if (!body_) {
    transform().SetPosition(position);
    return;
  }
  body_->moveToPosition = true;
  body_->movePosition = position;
  body_->world->MarkForced(*body_);
}

void Rigidbody::MoveRotation(const Quat& rotation) {
  if (!std::isfinite(rotation.w) || !std::isfinite(rotation.x) || !std::isfinite(rotation.y) ||
      !std::isfinite(rotation.z))
    return;
  if (!body_) {
    transform().SetRotation(rotation);
    return;
  }
  body_->moveToRotation = true;
  // Brought to unit length, which a rotation needs; glm turns a zero quaternion into the identity.
  body_->moveRotation = glm::normalize(rotation);
  body_->world->MarkForced(*body_);
}

// Forces wait in the body until the next step; a kinematic body or one outside the simulation
// takes none.
void Rigidbody::Push(const Vec3& linear, const Vec3& angular, ForceMode mode) {
  if (!body_ || isKinematic_ || !Finite(linear) || !Finite(angular)) return;
  BodyEntry& b = *body_;
  const btVector3 l = ToBt(linear), a = ToBt(angular);
  switch (mode) {
    case ForceMode::Force:
      b.force += l;
      b.torque += a;
      break;
    case ForceMode::Acceleration:
      // Multiplied by the mass so that the later division cancels it: an acceleration of 3 on a
      // mass of 2 adds a force of 6.
      b.force += l * mass_;
      // Turning depends on inertia, not on the mass alone, so this part has a sum of its own.
      b.angularAcceleration += a;
      break;
    case ForceMode::Impulse:
      b.impulse += l;
      b.torqueImpulse += a;
      break;
    case ForceMode::VelocityChange:
      b.impulse += l * mass_;
      b.angularVelocityChange += a;
      break;
  }
  b.world->MarkForced(b);
  if (b.built && b.dynamic) b.object->activate(true);
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) { Push(force, Vec3(0.0f), mode); }

void Rigidbody::AddRelativeForce(const Vec3& localForce, ForceMode mode) {
  Push(transform().TransformDirection(localForce), Vec3(0.0f), mode);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) { Push(Vec3(0.0f), torque, mode); }

void Rigidbody::AddRelativeTorque(const Vec3& localTorque, ForceMode mode) {
  Push(Vec3(0.0f), transform().TransformDirection(localTorque), mode);
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode) {
  if (!body_ || isKinematic_) return;
  // The lever from the centre of mass: an arm of (1, 0, 0) with a force of (0, 2, 0) gives a
  // torque of (0, 0, 2).
  const Vec3 arm = position - worldCenterOfMass();
  switch (mode) {
    case ForceMode::Force:
    case ForceMode::Impulse: Push(force, glm::cross(arm, force), mode); break;
    // The turning part of a mass-free push still has to turn a body with inertia: it is the
    // turn the same push with the body's mass would give.
    case ForceMode::Acceleration:
      // Two pushes in different modes. With mass 4, arm (2, 0, 0) and acceleration (0, 3, 0), the
      // first adds a force of 12 along y and the second a torque of 24 about z.
      Push(force, Vec3(0.0f), mode);
      Push(Vec3(0.0f), glm::cross(arm, force * mass_), ForceMode::Force);
      break;
    case ForceMode::VelocityChange:
      Push(force, Vec3(0.0f), mode);
      Push(Vec3(0.0f), glm::cross(arm, force * mass_), ForceMode::Impulse);
      break;
  }
}

void Rigidbody::AddExplosionForce(float explosionForce, const Vec3& position, float radius, float upwardsModifier,
                                  ForceMode mode) {
  if (!body_ || isKinematic_ || !Finite(position) || !std::isfinite(explosionForce) || !std::isfinite(radius) ||
      !std::isfinite(upwardsModifier))
    return;
  body_->world->Sync();
  const Vec3 nearest = body_->world->ClosestPointOnBody(*body_, position);
  const float distance = Distance(nearest, position);
  if (radius > 0.0f && distance > radius) return;
  // At distance 2 with radius 8 the share is 0.75. The return above keeps it from going negative,
  // which would turn the push into a pull.
  const float share = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
  // Only the direction uses the lowered point; the falloff is measured from the real one.
  const Vec3 from = position - Vec3(0.0f, upwardsModifier, 0.0f);
  Vec3 direction = Normalized(worldCenterOfMass() - from);
  // A source exactly at the centre of mass gives no direction, so the push goes up.
  if (direction == Vec3(0.0f)) direction = Vectors::up;
  AddForceAtPosition(direction * (explosionForce * share), nearest, mode);
}

// ---------------------------------------------------------------- sleep

bool Rigidbody::IsSleeping() const {
  return body_ && body_->inWorld && body_->object->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
  if (!body_ || !body_->inWorld || !body_->dynamic) return;
  btRigidBody& object = *body_->object;
  // Cleared so that the body does not resume its old motion on waking. Pushes already waiting in
  // the entry stay there.
  object.setLinearVelocity(btVector3(0, 0, 0));
  object.setAngularVelocity(btVector3(0, 0, 0));
  object.setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  if (body_ && body_->inWorld && body_->dynamic) body_->object->activate(true);
}

// Tries each collider of the body and keeps the nearest point, the first one on a tie. A body
// without colliders gives its centre of mass, so an explosion pushes it without spin.
Vec3 PhysicsWorld::Impl::ClosestPointOnBody(const BodyEntry& body, const Vec3& point) const {
  Vec3 best = CenterOfMass(body);
  float bestDistance = INFINITY;
  for (const ColliderEntry* member : body.members) {
    const Vec3 candidate = member->collider->ClosestPoint(point);
    const float d = Distance(candidate, point);
    if (d < bestDistance) {
      bestDistance = d;
      best = candidate;
    }
  }
  return best;
}

}  // namespace rg
