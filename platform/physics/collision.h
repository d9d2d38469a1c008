// What contact callbacks learn about the other side of a contact.
#pragma once

#include "platform/core/math.h"

#include <array>
#include <span>

namespace rg {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};        // away from the other collider, toward this one
  float separation = 0.0f;  // below 0 while the two overlap
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// Handed to OnCollisionEnter / OnCollisionExit. Every pointer is valid during the callback only;
// keep a Ref to anything needed later. An exit carries no contact points.
struct Collision {
  static constexpr int kMaxContacts = 4;

  Collider* collider = nullptr;  // the other collider
  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
  Rigidbody* rigidbody = nullptr;  // the other's rigid body; nullptr for static geometry
  // The other's velocity minus this one's, as they were when the step began.
  Vec3 relativeVelocity{0.0f};
  int contactCount = 0;
  std::array<ContactPoint, kMaxContacts> contacts{};

  const ContactPoint& GetContact(int index) const { return contacts[static_cast<size_t>(index)]; }
  std::span<const ContactPoint> Contacts() const {
    return {contacts.data(), static_cast<size_t>(contactCount)};
  }
};

}  // namespace rg
