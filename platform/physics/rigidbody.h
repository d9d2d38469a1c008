// A rigid body: makes its object (with the colliders on it and below it) move by physics.
// Switched off (SetEnabled(false)) or on an inactive object it is out of the simulation, and its
// colliders are static where they stand until it comes back.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

#include <cstdint>

namespace rg {

namespace detail {
struct BodyEntry;
}

// Force: a force over the next step (mass counts). Acceleration: the same, mass ignored.
// Impulse: an instant push (mass counts). VelocityChange: an instant push, mass ignored.
// All four act at the next simulation step.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Freezing is about the world axes.
enum class RigidbodyConstraints : uint32_t {
  None = 0,
  FreezePositionX = 1u << 1,
  FreezePositionY = 1u << 2,
  FreezePositionZ = 1u << 3,
  FreezeRotationX = 1u << 4,
  FreezeRotationY = 1u << 5,
  FreezeRotationZ = 1u << 6,
  FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
  FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
  FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr bool HasAll(RigidbodyConstraints set, RigidbodyConstraints flags) { return (set & flags) == flags; }

// Continuous detection keeps fast small bodies (projectiles) from passing through thin walls.
enum class CollisionDetectionMode { Discrete, Continuous };

class Rigidbody final : public Component {
  RG_COMPONENT(Rigidbody, Component)

  Rigidbody() = default;
  Rigidbody(const Rigidbody& other);  // copies the settings; the copy starts at rest
  Rigidbody& operator=(const Rigidbody&) = delete;
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void SetMass(float mass);  // at least 1e-4
  // Linear and angular drag: each step divides the velocity by (1 + step x drag).
  float drag() const { return drag_; }
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool useGravity);
  // A kinematic body is moved by game code only (its transform, MovePosition) and pushes
  // dynamic bodies without being pushed. Forces do nothing to it.
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool isKinematic);
  RigidbodyConstraints constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints constraints);
  bool freezeRotation() const { return HasAll(constraints_, RigidbodyConstraints::FreezeRotation); }
  void SetFreezeRotation(bool freeze);
  CollisionDetectionMode collisionDetectionMode() const { return detection_; }
  void SetCollisionDetectionMode(CollisionDetectionMode mode);

  Vec3 velocity() const;
  void SetVelocity(const Vec3& velocity);
  Vec3 angularVelocity() const;  // radians per second about the world axes
  void SetAngularVelocity(const Vec3& radiansPerSecond);

  Vec3 position() const;
  Quat rotation() const;
  Vec3 worldCenterOfMass() const;
  // Moves a kinematic body to the placement over the next step, pushing what is in the way;
  // a dynamic body is placed there at the next step.
  void MovePosition(const Vec3& position);
  void MoveRotation(const Quat& rotation);

  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vec3& localForce, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vec3& localTorque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode = ForceMode::Force);
  // A push away from `position`: nothing when the body's nearest point is farther than
  // `radius`, falling off linearly from full at the centre to none at the radius (full
  // everywhere with a radius of 0). The push comes from `upwardsModifier` below the centre, so
  // that a positive value lifts. It acts at the body's nearest point, and so may spin it.
  void AddExplosionForce(float explosionForce, const Vec3& position, float radius, float upwardsModifier = 0.0f,
                         ForceMode mode = ForceMode::Force);

  // A body that has rested for a while sleeps until something touches or pushes it.
  bool IsSleeping() const;
  void Sleep();
  void WakeUp();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend struct detail::BodyEntry;
  friend class PhysicsWorld;
  void Push(const Vec3& linear, const Vec3& angular, ForceMode mode);
  void GiveBackParked();  // the Bullet body kept for it while off, to the world's stock

  detail::BodyEntry* body_ = nullptr;
  bool parked_ = false;  // the world keeps this body's Bullet body while it is off
  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  CollisionDetectionMode detection_ = CollisionDetectionMode::Discrete;
  // While the body is outside the simulation (its object inactive).
  Vec3 velocity_{0.0f};
  Vec3 angularVelocity_{0.0f};
};

}  // namespace rg
