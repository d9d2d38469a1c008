/*
 * Builds the physics scenes through the engine and logs contact callbacks. The Make functions
 * create an object, place it with SetPosition and add one collider; without a call to AddBody it
 * has no Rigidbody of its own. ContactLog counts the callbacks, keeps what the latest one carried,
 * and passes a line to its journal if one is set.
 */
#include "tests/platform/physics/physics_fixture.h"

namespace physics_test {

RG_REGISTER(ContactLog)

GameObject* MakeBox(Engine& engine, const std::string& name, const Vec3& position, const Vec3& size, Transform* parent) {
  GameObject* object = engine.CreateObject(name, parent);
  object->transform().SetPosition(position);
  object->AddComponent<BoxCollider>()->SetSize(size);
  return object;
}

GameObject* MakeSphere(Engine& engine, const std::string& name, const Vec3& position, float radius, Transform* parent) {
  GameObject* object = engine.CreateObject(name, parent);
  object->transform().SetPosition(position);
  object->AddComponent<SphereCollider>()->SetRadius(radius);
  return object;
}

GameObject* MakeGround(Engine& engine) { return MakeBox(engine, "Ground", {0.0f, -0.5f, 0.0f}, {100.0f, 1.0f, 100.0f}); }

Rigidbody* AddBody(GameObject& object, float mass, bool gravity) {
  auto* body = object.AddComponent<Rigidbody>();
  body->SetMass(mass);
  body->SetUseGravity(gravity);
  return body;
}

void ContactLog::OnCollisionEnter(const Collision& collision) {
  ++collisionEnters;
  lastOther = collision.collider;
  lastOtherObject = collision.gameObject;
  lastOtherBody = collision.rigidbody;
  lastContactCount = collision.contactCount;
  // Without contact points the normal and point keep their values from an earlier enter, so check
  // lastContactCount before reading them.
  if (collision.contactCount > 0) {
    lastNormal = collision.GetContact(0).normal;
    lastPoint = collision.GetContact(0).point;
  }
  lastRelativeVelocity = collision.relativeVelocity;
  Note("enter " + collision.gameObject->name());
  // Runs last, so the callback sees the counters and last values already updated. Calling an empty
  // std::function would throw, hence the check.
  if (onEnter) onEnter(collision);
}

void ContactLog::OnCollisionExit(const Collision& collision) {
  ++collisionExits;
  lastOther = collision.collider;
  Note("exit " + collision.gameObject->name());
}

void ContactLog::OnTriggerEnter(Collider& other) {
  ++triggerEnters;
  lastOther = &other;
  Note("trigger enter " + other.gameObject().name());
}

void ContactLog::OnTriggerExit(Collider& other) {
  ++triggerExits;
  lastOther = &other;
  Note("trigger exit " + other.gameObject().name());
}

}  // namespace physics_test
