/*
 * Runs rigid bodies through a simulated world and checks what comes back in their transforms,
 * velocities and Bullet bodies. A test builds a TestWorld, or one for each case, places boxes and
 * spheres with the fixture's helpers, and then lets time pass by frames or seconds. One frame is
 * one physics step of 0.02 s, and the expected numbers are worked out from that. Pushes, kinematic
 * moves and new parents take effect at a step, so a frame has to pass before their results are
 * read. The last two tests look at the Bullet objects beneath the engine's own types.
 */
#include "platform/physics/bullet_access.h"
#include "tests/platform/physics/physics_fixture.h"

#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>

using namespace rg;
using namespace physics_test;
using testing_support::TestWorld;

namespace {

// The tolerance holds for each axis by itself, not for the distance between the two points, and a
// failure names the axis that is off.
void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A body floating alone, at rest.
struct FloatingBody {
  // The last argument leaves gravity off, so only a test's own pushes move the body. Angular drag
  // is set to zero because it would eat into the spin that the torque test checks to 1e-4.
  explicit FloatingBody(TestWorld& world, float mass = 2.0f) {
    object = MakeBox(world.engine(), "Body", Vec3(0.0f));
    body = AddBody(*object, mass, false);
    body->SetAngularDrag(0.0f);
  }
  // Both pointers belong to the world's engine, so a FloatingBody must not be used after its
  // TestWorld is gone.
  GameObject* object;
  Rigidbody* body;
};

TEST(Rigidbody, FallsOntoTheGroundAndComesToRest) {
  TestWorld world;
  Engine& engine = world.engine();
  MakeGround(engine);
  GameObject* crate = MakeBox(engine, "Crate", {0.0f, 3.0f, 0.0f});
  Rigidbody* body = AddBody(*crate, 5.0f);
  world.Frame();
  EXPECT_LT(crate->transform().position().y, 3.0f) << "the simulation writes back to the transform";
  // The unit box falls 2.5 units to its half height, which takes about 0.7 s. That leaves some 0.8
  // s of lying still: enough to settle, too little to fall asleep.
  world.Seconds(1.5);
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.02f);
  EXPECT_LT(Magnitude(body->velocity()), 0.05f);
  EXPECT_FALSE(body->IsSleeping()) << "a body rests a while before it sleeps";
  world.Seconds(3.0);
  EXPECT_TRUE(body->IsSleeping());
  EXPECT_NEAR(Angle(crate->transform().rotation(), QuatIdentity()), 0.0f, 0.5f);

  // A sleeping body is not moved by the simulation, so a push that did not wake it would be lost.
  body->AddForce({0.0f, 0.0f, 10.0f}, ForceMode::VelocityChange);
  EXPECT_FALSE(body->IsSleeping()) << "a push wakes it";
  body->Sleep();
  EXPECT_TRUE(body->IsSleeping());
  body->WakeUp();
  EXPECT_FALSE(body->IsSleeping());
}

TEST(Rigidbody, TheFourForceModes) {
  // Mass 2, one step of 0.02 s, a push of 10 along x.
  struct Case {
    ForceMode mode;
    float expectedSpeed;
  };
  // Force is 10 * 0.02 / 2 = 0.1 and Acceleration, which leaves out the mass, 10 * 0.02 = 0.2.
  // Impulse leaves out the time, 10 / 2 = 5, and VelocityChange leaves out both.
  for (const Case c : {Case{ForceMode::Force, 0.1f}, Case{ForceMode::Acceleration, 0.2f}, Case{ForceMode::Impulse, 5.0f},
                       Case{ForceMode::VelocityChange, 10.0f}}) {
    TestWorld world;
    FloatingBody b(world);
    b.body->AddForce({10.0f, 0.0f, 0.0f}, c.mode);
    EXPECT_EQ(b.body->velocity(), Vec3(0.0f)) << "pushes act at the next step";
    world.Frame();
    ExpectNear(b.body->velocity(), {c.expectedSpeed, 0.0f, 0.0f}, 1e-4f);
    // A push that was not cleared after its step would be added again here, and Force would read
    // 0.2.
    world.Frame();
    EXPECT_NEAR(b.body->velocity().x, c.expectedSpeed, 1e-4f) << "a push lasts one step";
  }
}

TEST(Rigidbody, TorqueModesAndKinematicBodiesIgnoringForces) {
  TestWorld world;
  FloatingBody b(world);
  b.body->AddTorque({0.0f, 3.0f, 0.0f}, ForceMode::VelocityChange);
  b.body->AddTorque({0.0f, 50.0f, 0.0f}, ForceMode::Acceleration);
  world.Frame();
  // Both modes leave out the inertia, so the box's shape does not matter, and the two add up in
  // one step: 3 + 50 * 0.02 = 4.
  ExpectNear(b.body->angularVelocity(), {0.0f, 3.0f + 50.0f * 0.02f, 0.0f}, 1e-4f);

  FloatingBody k(world);
  // Both boxes are made at the origin; this one is moved away before the next step, or they would
  // overlap.
  k.object->transform().SetPosition({5.0f, 0.0f, 0.0f});
  k.body->SetIsKinematic(true);
  k.body->AddForce({100.0f, 0.0f, 0.0f}, ForceMode::VelocityChange);
  // The blast is 0.5 from the box's near face and reaches 5, so a body that took forces would
  // surely move.
  k.body->AddExplosionForce(100.0f, {4.0f, 0.0f, 0.0f}, 5.0f);
  world.Frames(3);
  EXPECT_EQ(k.object->transform().position(), Vec3(5.0f, 0.0f, 0.0f));
}

TEST(Rigidbody, ExplosionFallsOffLinearlyAndStopsAtTheRadius) {
  // A unit box whose near face is `gap` away from the blast; an impulse of 100 on mass 1.
  struct Case {
    float gap;
    float radius;
    float expectedSpeed;
  };
  // The push is scaled by 1 - gap / radius: a gap of 2.5 in a radius of 10 leaves 75 of 100, and
  // 10.5 is out of reach. A radius of 0 means no falloff, so the last case gets the full 100 from
  // 20 units away.
  for (const Case c : {Case{0.0f, 10.0f, 100.0f}, Case{2.5f, 10.0f, 75.0f}, Case{5.0f, 10.0f, 50.0f},
                       Case{9.5f, 10.0f, 5.0f}, Case{10.5f, 10.0f, 0.0f}, Case{20.0f, 0.0f, 100.0f}}) {
    TestWorld world;
    FloatingBody b(world, 1.0f);
    // The half width puts the near face, not the centre, at the gap. Measured to the centre, the
    // first case would give 95 instead of 100.
    b.object->transform().SetPosition({c.gap + 0.5f, 0.0f, 0.0f});
    b.body->AddExplosionForce(100.0f, Vec3(0.0f), c.radius, 0.0f, ForceMode::Impulse);
    world.Frame();
    ExpectNear(b.body->velocity(), {c.expectedSpeed, 0.0f, 0.0f}, 1e-3f);
    EXPECT_NEAR(Magnitude(b.body->angularVelocity()), 0.0f, 1e-4f) << "a push through the middle does not spin";
  }
}

TEST(Rigidbody, ExplosionUpwardModifierLifts) {
  TestWorld world;
  FloatingBody b(world, 1.0f);
  b.object->transform().SetPosition({5.5f, 0.0f, 0.0f});
  b.body->AddExplosionForce(100.0f, Vec3(0.0f), 10.0f, 3.0f, ForceMode::Impulse);
  world.Frame();
  const Vec3 v = b.body->velocity();
  // The near face is 5 units from the true centre, half the radius, so half of 100 remains.
  // Counted from the lowered point it would be about 5.59 units away and give some 44.
  EXPECT_NEAR(Magnitude(v), 50.0f, 1e-2f) << "the falloff counts from the true centre";
  // The modifier changes the direction only: from 3 units below, the way to the box's middle is
  // 5.5 across and 3 up.
  EXPECT_NEAR(v.y / v.x, 3.0f / 5.5f, 1e-3f) << "pushed from 3 units below the centre";
}

TEST(Rigidbody, FrozenRotationHoldsUnderAnOffCentrePush) {
  struct Case {
    const char* what;
    RigidbodyConstraints constraints;
    Vec3 pushAt;
    bool expectSpin;
  };
  const Case cases[] = {
      {"free", RigidbodyConstraints::None, {0.5f, 0.0f, 0.0f}, true},
      {"all rotation frozen", RigidbodyConstraints::FreezeRotation, {0.5f, 0.0f, 0.0f}, false},
      {"y frozen, push turning about y", RigidbodyConstraints::FreezeRotationY, {0.5f, 0.0f, 0.0f}, false},
      {"y frozen, push turning about x", RigidbodyConstraints::FreezeRotationY, {0.0f, 0.5f, 0.0f}, true},
  };
  for (const Case& c : cases) {
    TestWorld world;
    FloatingBody b(world, 1.0f);
    b.body->SetConstraints(c.constraints);
    // The turning effect is the offset crossed with the push. Along z at 0.5 on x it turns the box
    // about y; at 0.5 on y it turns it about x, which a lock on y does not stop.
    b.body->AddForceAtPosition({0.0f, 0.0f, 10.0f}, c.pushAt, ForceMode::Impulse);
    world.Frames(10);
    // The same in every case: a rotation lock takes the spin away but nothing from the push
    // itself.
    ExpectNear(b.body->velocity(), {0.0f, 0.0f, 10.0f}, 1e-3f);
    const float turned = Angle(b.object->transform().rotation(), QuatIdentity());
    if (c.expectSpin) EXPECT_GT(turned, 5.0f) << c.what;
    else EXPECT_NEAR(turned, 0.0f, 1e-3f) << c.what;
  }
}

TEST(Rigidbody, FrozenPositionAxisAndGravitySwitch) {
  TestWorld world;
  FloatingBody b(world, 1.0f);
  b.body->SetConstraints(RigidbodyConstraints::FreezePositionX);
  b.body->SetUseGravity(true);
  b.body->AddForce({10.0f, 0.0f, 10.0f}, ForceMode::VelocityChange);
  world.Frames(10);
  const Vec3 p = b.object->transform().position();
  // Compared exactly, since a locked axis must not drift at all, while z covers 10 * 0.2 s = 2
  // units and y falls about 0.2.
  EXPECT_EQ(p.x, 0.0f);
  EXPECT_LT(p.y, -0.1f);
  EXPECT_NEAR(p.z, 2.0f, 1e-3f);
  b.body->SetUseGravity(false);
  // Switching gravity off keeps the falling speed already gained; it only stops adding to it.
  const float vy = b.body->velocity().y;
  world.Frames(10);
  EXPECT_NEAR(b.body->velocity().y, vy, 1e-5f);
}

TEST(Rigidbody, DragSlowsByTheStepFormula) {
  TestWorld world;
  FloatingBody b(world, 1.0f);
  b.body->SetDrag(5.0f);
  b.body->SetVelocity({10.0f, 0.0f, 0.0f});
  world.Frames(10);
  // Each step divides the speed by 1 + 5 * 0.02 = 1.1, which leaves about 3.86 after ten.
  // Multiplying by 1 - 0.1 each step would give about 3.49, so the check tells the two formulas
  // apart.
  EXPECT_NEAR(b.body->velocity().x, 10.0f / std::pow(1.1f, 10.0f), 1e-3f);
}

TEST(Rigidbody, KinematicPushesDynamicAndIsNotPushed) {
  TestWorld world;
  Engine& engine = world.engine();
  GameObject* pusher = MakeBox(engine, "Pusher", Vec3(0.0f));
  Rigidbody* kinematic = AddBody(*pusher, 1.0f, false);
  kinematic->SetIsKinematic(true);
  GameObject* crate = MakeBox(engine, "Crate", {2.0f, 0.0f, 0.0f});
  Rigidbody* dynamic = AddBody(*crate, 1.0f, false);

  for (int i = 1; i <= 40; ++i) {
    // A new target 0.05 further on each step amounts to 2.5 units a second. The faces start 1 unit
    // apart, so they meet about half way through the 40 steps.
    kinematic->MovePosition({0.05f * static_cast<float>(i), 0.0f, 0.0f});
    world.Frame();
    EXPECT_NEAR(pusher->transform().position().x, 0.05f * static_cast<float>(i), 1e-5f) << "the script decides";
  }
  // The pusher ends at 2 with its front face at 2.5, so a crate that was shoved along has its
  // centre at 3 or beyond, less a little overlap.
  EXPECT_GT(crate->transform().position().x, 2.9f) << "the crate was shoved along";
  EXPECT_GT(dynamic->velocity().x, 1.0f);

  // A crate thrown back at the pusher bounces off it; the pusher stays put.
  dynamic->SetVelocity({-20.0f, 0.0f, 0.0f});
  // No new target is given from here on, so the pusher must hold this exact place against the
  // crate, and its velocity must go back to zero.
  const Vec3 parked = pusher->transform().position();
  world.Frames(20);
  EXPECT_EQ(pusher->transform().position(), parked);
  // Two unit boxes that touch have their centres 1 apart; 0.01 is left for overlap at the contact.
  EXPECT_GT(crate->transform().position().x, parked.x + 0.99f);
  EXPECT_EQ(kinematic->velocity(), Vec3(0.0f)) << "standing still";
}

TEST(Rigidbody, KinematicMovedByItsTransformJumpsWithoutShoving) {
  TestWorld world;
  Engine& engine = world.engine();
  GameObject* platform = MakeBox(engine, "Platform", Vec3(0.0f));
  AddBody(*platform, 1.0f, false)->SetIsKinematic(true);
  GameObject* crate = MakeBox(engine, "Crate", {5.0f, 0.0f, 0.0f});
  Rigidbody* dynamic = AddBody(*crate, 1.0f, false);
  world.Frame();
  // The platform's right face lands at 4.7, 0.2 inside the crate, whose left face is at 4.5. Taken
  // as motion, 4.2 units in one step would be 210 units a second, far above the bound below.
  platform->transform().SetPosition({4.2f, 0.0f, 0.0f});
  world.Frames(3);
  EXPECT_LT(Magnitude(dynamic->velocity()), 20.0f) << "overlap is resolved, no speed is handed on";
  EXPECT_EQ(platform->transform().position(), Vec3(4.2f, 0.0f, 0.0f));
}

TEST(Rigidbody, CollidersOnTheObjectAndItsChildrenFormOneBody) {
  TestWorld world;
  Engine& engine = world.engine();
  MakeGround(engine);
  GameObject* dumbbell = MakeSphere(engine, "Dumbbell", {0.0f, 3.0f, 0.0f});
  Rigidbody* body = AddBody(*dumbbell);
  // With the rotation locked the pair cannot tip or roll, so the weight stays exactly 2 units to
  // the side.
  body->SetFreezeRotation(true);
  GameObject* weight = MakeSphere(engine, "Weight", {2.0f, 3.0f, 0.0f}, 0.5f, &dumbbell->transform());
  EXPECT_EQ(weight->GetComponent<Collider>()->attachedRigidbody(), body);
  world.Seconds(2.0);
  // Static colliders count as bodies too, which is why the ground is one of the two.
  EXPECT_EQ(engine.System<PhysicsWorld>().BodyCount(), 2) << "ground and one body";
  EXPECT_NEAR(dumbbell->transform().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(weight->transform().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(weight->transform().position().x, 2.0f, 1e-3f) << "the child rides along";

  // Taking the rigid body away leaves two static spheres where they stand.
  body->SetEnabled(false);
  // The collider's answer changes at once, while the body count is read after some steps: the
  // ground and two static spheres.
  EXPECT_EQ(weight->GetComponent<Collider>()->attachedRigidbody(), nullptr);
  world.Frames(5);
  EXPECT_EQ(engine.System<PhysicsWorld>().BodyCount(), 3);
  EXPECT_NEAR(dumbbell->transform().position().y, 0.5f, 0.02f);
}

TEST(Rigidbody, ReparentingMovesAColliderToAnotherBody) {
  TestWorld world;
  Engine& engine = world.engine();
  GameObject* a = MakeBox(engine, "A", Vec3(0.0f));
  Rigidbody* bodyA = AddBody(*a, 1.0f, false);
  GameObject* b = MakeBox(engine, "B", {10.0f, 0.0f, 0.0f});
  Rigidbody* bodyB = AddBody(*b, 1.0f, false);
  GameObject* part = MakeSphere(engine, "Part", {0.0f, 2.0f, 0.0f}, 0.5f, &a->transform());
  world.Frame();
  EXPECT_EQ(part->GetComponent<Collider>()->attachedRigidbody(), bodyA);
  // The part has no rigid body of its own, so it belongs to the nearest one above it, and a new
  // parent means a new body.
  part->transform().SetParent(&b->transform());
  world.Frame();
  EXPECT_EQ(part->GetComponent<Collider>()->attachedRigidbody(), bodyB);
  bodyB->AddForce({0.0f, 0.0f, 5.0f}, ForceMode::VelocityChange);
  world.Frames(10);
  // B moves at 5 units a second for ten steps of 0.02 s, so the part goes 1 unit with it, while A,
  // its former body, stays where it was.
  EXPECT_NEAR(part->transform().position().z, 1.0f, 1e-3f);
  EXPECT_NEAR(a->transform().position().z, 0.0f, 1e-5f);
}

// A static collider at the top of the hierarchy, put under a moving body and taken out again; and
// a body of its own put under another, which it does not join.
TEST(Rigidbody, ReparentingTakesAColliderIntoABodyAndOutAgain) {
  TestWorld world;
  Engine& engine = world.engine();
  PhysicsWorld& physics = engine.System<PhysicsWorld>();
  GameObject* carrier = MakeBox(engine, "Carrier", Vec3(0.0f));
  Rigidbody* body = AddBody(*carrier, 1.0f, false);
  GameObject* loose = MakeBox(engine, "Loose", {0.0f, 3.0f, 0.0f});
  GameObject* rider = MakeBox(engine, "Rider", {0.0f, 6.0f, 0.0f});
  AddBody(*rider, 1.0f, false);
  world.Frame();
  // No ground is made in this test: the three are the carrier, the loose box as a static body, and
  // the rider.
  ASSERT_EQ(physics.BodyCount(), 3);

  loose->transform().SetParent(&carrier->transform());
  rider->transform().SetParent(&carrier->transform());
  world.Frame();
  EXPECT_EQ(physics.BodyCount(), 2) << "the loose box joins the carrier, the rider keeps its own body";
  body->AddForce({0.0f, 0.0f, 5.0f}, ForceMode::VelocityChange);
  world.Frames(10);
  EXPECT_NEAR(loose->transform().position().z, 1.0f, 1e-3f);

  loose->transform().SetParent(nullptr);
  world.Frame();
  EXPECT_EQ(physics.BodyCount(), 3);
  // Read after the release, as the place the box must keep; anything it still took from the
  // carrier would show as a drift over the next ten steps.
  const float left = loose->transform().position().z;
  world.Frames(10);
  EXPECT_NEAR(loose->transform().position().z, left, 1e-5f) << "out of the carrier it stays put";
  // The carrier has gone 21 steps of 0.1 units since its push, about 2.1, so letting the box go
  // did not stop it.
  EXPECT_GT(carrier->transform().position().z, 1.9f);
}

}  // namespace

// The bodies and shapes of colliders gone are kept and made anew for the next ones: what a
// shot was set to (its size, drag, locks, gravity, motion) must not reach the next one.
TEST(Rigidbody, ABodyMadeFromAGoneOnesStartsAsAFreshOne) {
  TestWorld world;
  Engine& engine = world.engine();
  MakeGround(engine);
  GameObject* shot = MakeSphere(engine, "Shot", {0.0f, 1.0f, 0.0f}, 0.1f);
  GameObject* slab = MakeBox(engine, "Slab", {3.0f, 1.0f, 0.0f}, Vec3(2.0f, 0.1f, 1.0f));
  // Both are given settings unlike the defaults, and gravity is off, so that each one would show
  // if it reached a later body.
  for (GameObject* gone : {shot, slab}) {
    Rigidbody* body = AddBody(*gone, 0.2f, false);
    body->SetDrag(3.0f);
    body->SetAngularDrag(2.0f);
    body->SetConstraints(RigidbodyConstraints::FreezeRotation);
    body->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
    body->SetVelocity({30.0f, 0.0f, 5.0f});
  }
  // These steps bring the settings into the simulation before the objects go, and the frame after
  // Destroy lets their bodies be given back before new ones are made.
  world.Frames(10);
  engine.Destroy(shot);
  engine.Destroy(slab);
  world.Frame();

  // The same two kinds of shape as the gone ones but in other sizes, so a reused shape that kept
  // its old size would show in the resting heights.
  GameObject* ball = MakeSphere(engine, "Ball", {0.0f, 20.0f, 0.0f}, 0.4f);
  GameObject* crate = MakeBox(engine, "Crate", {6.0f, 20.0f, 0.0f}, Vec3(1.0f, 2.0f, 1.0f));
  Rigidbody* ballBody = AddBody(*ball, 1.0f);
  Rigidbody* crateBody = AddBody(*crate, 1.0f);
  ballBody->SetVelocity({1.0f, 0.0f, 0.0f});
  crateBody->SetAngularVelocity({0.0f, 2.0f, 0.0f});
  world.Seconds(1.0);
  for (Rigidbody* body : {ballBody, crateBody}) {
    // The old drag of 3 would hold the fall to a little over 3 units a second, and the old gravity
    // setting would leave it at none.
    EXPECT_NEAR(body->velocity().y, -9.81f, 0.25f) << "falls freely, with gravity and without drag";
    EXPECT_EQ(body->collisionDetectionMode(), CollisionDetectionMode::Discrete);
  }
  // There is no linear drag by default; the old drag would have left only about 0.05 of this
  // speed.
  EXPECT_NEAR(ballBody->velocity().x, 1.0f, 1e-3f);
  // Two radians a second for a second, less the default angular drag's few degrees: the gone
  // body's lock would hold it at none, its drag at about fifty.
  EXPECT_GT(Angle(crate->transform().rotation(), QuatIdentity()), 100.0f) << "turns freely (in degrees)";
  // The fall of some 19 units takes about 2 s in all, so both have landed and settled by the end
  // of these 4 s.
  world.Seconds(4.0);
  EXPECT_NEAR(ball->transform().position().y, 0.4f, 0.02f) << "rests on its own radius";
  EXPECT_NEAR(crate->transform().position().y, 1.0f, 0.02f) << "rests on its own half height";
}

// A rigid body switched off and on again stands on the same Bullet body, made anew from what the
// rigid body says, so that what holds on to that body (a car's vehicle) holds on to it still;
// one destroyed while off gives its Bullet body back for the next.
TEST(Rigidbody, SwitchedOffAndOnItStandsOnItsOwnBulletBodyMadeAnew) {
  TestWorld world;
  Engine& engine = world.engine();
  MakeGround(engine);
  GameObject* crate = MakeBox(engine, "Crate", {0.0f, 5.0f, 0.0f}, Vec3(1.0f));
  Rigidbody* body = AddBody(*crate, 1.0f);
  world.Frames(3);
  // Kept only to compare addresses and to read the mass once the body is back in use.
  btRigidBody* before = PhysicsBullet::BodyOf(*body);
  ASSERT_NE(before, nullptr);
  crate->SetActive(false);  // as a car is when the robot changes back
  world.Frames(3);
  EXPECT_EQ(PhysicsBullet::BodyOf(*body), nullptr) << "out of the world while off";
  // Bodies coming and going meanwhile take nothing of it, nor one still there when it is back.
  for (int i = 0; i < 3; ++i) {
    GameObject* shot = MakeSphere(engine, "Shot", {4.0f + static_cast<float>(i), 1.0f, 0.0f}, 0.1f);
    AddBody(*shot, 0.1f);
    world.Frame();
    // The third shot stays alive. Had it been handed the crate's Bullet body, the crate could not
    // get that same body back below.
    if (i < 2) engine.Destroy(shot);
    world.Frame();
  }
  // Changed while there is no body in the world to take it, so the 3 read below can only come from
  // the rigid body when it is switched on again.
  body->SetMass(3.0f);
  crate->SetActive(true);
  world.Frame();
  EXPECT_EQ(PhysicsBullet::BodyOf(*body), before);
  EXPECT_NEAR(1.0f / before->getInvMass(), 3.0f, 1e-4f) << "made from the rigid body as it is now";
  world.Seconds(3.0);
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.02f) << "falls and rests on its half height";

  crate->SetActive(false);
  world.Frame();
  engine.Destroy(crate);
  world.Frame();
  GameObject* next = MakeBox(engine, "Next", {3.0f, 5.0f, 0.0f}, Vec3(1.0f));
  Rigidbody* nextBody = AddBody(*next, 1.0f);
  world.Frame();
  // The shots' bodies were given back before; the crate's came back last, after it was destroyed
  // while switched off, and it is the one the next box gets.
  EXPECT_EQ(PhysicsBullet::BodyOf(*nextBody), before) << "the gone one's Bullet body, given back";
}

// The world makes room for a fight with bodies of its own before the level's first: none of them
// is left behind, in the world, its pairs or its contacts.
TEST(Rigidbody, TheWorldStartsEmptyAfterMakingItsRoom) {
  TestWorld world;
  btDiscreteDynamicsWorld& bullet = PhysicsBullet::WorldOf(world.engine());
  // Asked before any frame has run, so that no step can have cleared leftover pairs or contacts
  // first.
  EXPECT_EQ(bullet.getNumCollisionObjects(), 0);
  EXPECT_EQ(bullet.getDispatcher()->getNumManifolds(), 0);
  EXPECT_EQ(bullet.getPairCache()->getNumOverlappingPairs(), 0);
  GameObject* crate = MakeBox(world.engine(), "Crate", {0.0f, 3.0f, 0.0f}, Vec3(1.0f));
  AddBody(*crate, 1.0f);
  world.Frame();
  EXPECT_EQ(bullet.getNumCollisionObjects(), 1) << "the level's own bodies only";
}
