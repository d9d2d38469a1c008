// For packages built on Bullet themselves (the vehicle): the Bullet objects behind the layer.
// Game code has no use for this header.
#pragma once

class btActionInterface;
class btDiscreteDynamicsWorld;
class btRigidBody;

namespace rg {

class Engine;
class Rigidbody;

namespace PhysicsBullet {

// The Bullet body of a rigid body, once it is in the simulation (brought up to date first);
// nullptr while its object is inactive. The pointer lasts while the rigid body stays enabled.
btRigidBody* BodyOf(Rigidbody& rigidbody);
btDiscreteDynamicsWorld& WorldOf(Engine& engine);
// The Bullet body a rigid body not in the simulation yet (its object built asleep) will stand
// on when it comes on, made now and kept for it, outside the world until then: what is built on
// it ahead (a car's vehicle) costs nothing when the object wakes in a fight.
btRigidBody* PrepareBody(Rigidbody& rigidbody);
// An action (a vehicle) that acts on the body of `rigidbody` each step. It leaves the world
// when that body does, and is never called with a body that no longer exists.
void AttachAction(Rigidbody& rigidbody, btActionInterface& action);
void DetachAction(Engine& engine, btActionInterface& action);
// False once the action has left the world with its body.
bool IsActionAttached(Engine& engine, const btActionInterface& action);

}  // namespace PhysicsBullet
}  // namespace rg
