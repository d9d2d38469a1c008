/*
 * Gives code built on Bullet itself the world and bodies behind the physics layer, and binds
 * actions to those bodies. Each binding is a record in the world's action list; Bullet holds the
 * action as well only while its body is in the world, so attaching and detaching both test
 * inWorld.
 */
#include "platform/physics/bullet_access.h"

#include "platform/physics/world_internal.h"

#include <algorithm>

namespace rg::PhysicsBullet {

btRigidBody* BodyOf(Rigidbody& rigidbody) {
  if (!PhysicsWorld::Impl::EntryOf(rigidbody)) return nullptr;
  // Sync may change the entry, so it is looked up again afterwards instead of being held across
  // the call.
  PhysicsWorld::Impl::EntryOf(rigidbody)->world->Sync();
  detail::BodyEntry* body = PhysicsWorld::Impl::EntryOf(rigidbody);
  return body && body->inWorld ? body->object.get() : nullptr;
}

btDiscreteDynamicsWorld& WorldOf(Engine& engine) { return engine.System<PhysicsWorld>().impl().world; }

btRigidBody* PrepareBody(Rigidbody& rigidbody) { return rigidbody.engine().System<PhysicsWorld>().impl().Prepare(rigidbody); }

void AttachAction(Rigidbody& rigidbody, btActionInterface& action) {
  detail::BodyEntry* body = PhysicsWorld::Impl::EntryOf(rigidbody);
  if (!body) return;
  PhysicsWorld::Impl& world = *body->world;
  // Dropping an earlier binding first keeps one record per action, even when it moves to another
  // body.
  DetachAction(world.engine, action);
  world.actions.push_back({body, &action});
  if (body->inWorld) world.world.addAction(&action);
}

void DetachAction(Engine& engine, btActionInterface& action) {
  PhysicsWorld* physics = engine.FindSystem<PhysicsWorld>();
  if (!physics) return;
  PhysicsWorld::Impl& world = physics->impl();
  auto it = std::find_if(world.actions.begin(), world.actions.end(),
                         [&](const PhysicsWorld::Impl::BoundAction& bound) { return bound.action == &action; });
  if (it == world.actions.end()) return;
  // The record's body is read here, so the erase has to come after.
  if (it->body->inWorld) world.world.removeAction(&action);
  world.actions.erase(it);
}

bool IsActionAttached(Engine& engine, const btActionInterface& action) {
  PhysicsWorld* physics = engine.FindSystem<PhysicsWorld>();
  if (!physics) return false;
  const auto& actions = physics->impl().actions;
  return std::any_of(actions.begin(), actions.end(),
                     [&](const PhysicsWorld::Impl::BoundAction& bound) { return bound.action == &action; });
}

}  // namespace rg::PhysicsBullet
