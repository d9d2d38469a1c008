// Small scenes for the physics tests: boxes, spheres and bodies on a test world, and a component
// that records the contact callbacks it receives.
#pragma once

#include "platform/physics/physics.h"
#include "tests/support/test_world.h"

#include <functional>
#include <string>
#include <vector>

namespace physics_test {

using namespace rg;

GameObject* MakeBox(Engine& engine, const std::string& name, const Vec3& position, const Vec3& size = Vec3(1.0f),
                    Transform* parent = nullptr);
GameObject* MakeSphere(Engine& engine, const std::string& name, const Vec3& position, float radius = 0.5f,
                       Transform* parent = nullptr);
// A wide static slab whose top face is the plane y = 0.
GameObject* MakeGround(Engine& engine);
Rigidbody* AddBody(GameObject& object, float mass = 1.0f, bool gravity = true);

class ContactLog final : public Component {
  RG_COMPONENT(ContactLog, Component)

  std::vector<std::string>* journal = nullptr;
  std::string label;
  int collisionEnters = 0, collisionExits = 0, triggerEnters = 0, triggerExits = 0;
  Ref<Collider> lastOther;
  Ref<GameObject> lastOtherObject;
  Ref<Rigidbody> lastOtherBody;
  int lastContactCount = 0;
  Vec3 lastNormal{0.0f};
  Vec3 lastPoint{0.0f};
  Vec3 lastRelativeVelocity{0.0f};
  std::function<void(const Collision&)> onEnter;

  void OnCollisionEnter(const Collision& collision) override;
  void OnCollisionExit(const Collision& collision) override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void FixedUpdate() override { Note("fixed"); }
  void Update() override { Note("update"); }

 private:
  void Note(const std::string& what) {
    if (journal) journal->push_back(label + ":" + what);
  }
};

}  // namespace physics_test
