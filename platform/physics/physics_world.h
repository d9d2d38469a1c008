// The physics of one engine: a Bullet world that mirrors the scene's colliders and rigid bodies.
// Created on first use (engine.System<PhysicsWorld>(), or by the first collider or rigid body).
//
// Each fixed step: transforms moved by game code are handed to Bullet, pending forces are applied,
// the world is simulated, moving bodies write their placement back to their transforms, and then
// the contact callbacks run: exits before enters, each group in the creation order of the
// colliders, for a pair the first-created collider's side first. Each side is told on the
// collider's object and, when different, on its rigid body's object, every component there
// (disabled ones too, so that a contact can enable a behaviour). An enter is raised once when a
// contact starts, an exit once when it ends; a collider that is disabled or destroyed while
// touching raises no exit. Collision callbacks need a dynamic rigid body on one side, trigger
// callbacks a rigid body (kinematic will do) on one side.
#pragma once

#include "platform/core/engine.h"
#include "platform/physics/queries.h"

#include <memory>

namespace rg {

class PhysicsWorld final : public EngineSystem {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void FixedStep(float dt) override;
  void BeforeSceneUnload() override;

  bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
               QueryTriggerInteraction triggers);
  bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit, float maxDistance,
                  uint32_t layerMask, QueryTriggerInteraction triggers);
  int OverlapSphere(const Vec3& position, float radius, std::vector<Collider*>& results, uint32_t layerMask,
                    QueryTriggerInteraction triggers);

  void IgnoreCollision(const Collider& a, const Collider& b, bool ignore);
  bool GetIgnoreCollision(const Collider& a, const Collider& b) const;
  void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
  bool GetIgnoreLayerCollision(int layer1, int layer2) const;

  Vec3 gravity() const;
  void SetGravity(const Vec3& gravity);
  bool queriesHitTriggers() const;
  void SetQueriesHitTriggers(bool hit);
  void SyncTransforms();

  // Bodies in the Bullet world (for tests and diagnostics).
  int BodyCount() const;

  // The static facade's shortcut to the world of the engine it last served (forgotten when that
  // world goes): the look-up of a system by type costs as much as a short query.
  static PhysicsWorld* LastUsed(const Engine& engine);
  static void RememberLastUsed(const Engine& engine, PhysicsWorld& world);

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace rg
