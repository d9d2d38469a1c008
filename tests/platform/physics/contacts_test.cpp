/*
 * Checks when collision and trigger callbacks are raised, on which objects and in what order, by
 * running small scenes and reading the results. A scene is built, a ContactLog is added where
 * callbacks matter, and the world is advanced by frames or seconds. The log counts calls and keeps
 * details of the last one; logs that share a journal also show the order of calls across objects.
 * Stepping must come between changing the scene and checking it, since contacts are found by the
 * simulation.
 */
#include "tests/platform/physics/physics_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace rg;
using namespace physics_test;
using testing_support::TestWorld;

namespace {

// Matches whole entries, so the line must carry the label, the colon and the exact text, as in
// "ball:exit Ground".
int CountOf(const std::vector<std::string>& journal, const std::string& line) {
  return static_cast<int>(std::count(journal.begin(), journal.end(), line));
}

TEST(Contacts, EnterIsRaisedOnceOnBothObjectsAfterTheStep) {
  TestWorld world;
  Engine& engine = world.engine();
  // One journal for both logs, since separate ones could not show which object was told first.
  std::vector<std::string> journal;
  GameObject* ground = MakeGround(engine);
  auto* groundLog = ground->AddComponent<ContactLog>();
  groundLog->journal = &journal;
  groundLog->label = "ground";
  GameObject* ball = MakeSphere(engine, "Ball", {0.0f, 1.0f, 0.0f});
  AddBody(*ball, 2.0f);
  auto* ballLog = ball->AddComponent<ContactLog>();
  ballLog->journal = &journal;
  ballLog->label = "ball";

  // The ball's centre starts at y = 1 and its radius is 0.5, so it falls 0.5 m before touching.
  // With gravity near 9.8 it lands at about sqrt(2 * 9.8 * 0.5) = 3.1 m/s, which is why the
  // relative velocity checked below may be expected to exceed 2.
  world.Seconds(2.0);
  EXPECT_EQ(ballLog->collisionEnters, 1) << "once per contact start, not per step of contact";
  EXPECT_EQ(groundLog->collisionEnters, 1);
  EXPECT_EQ(ballLog->collisionExits, 0);
  EXPECT_EQ(ballLog->lastOther.Get(), ground->GetComponent<Collider>());
  // The ground has a collider but no Rigidbody, so the ball sees a null body while the ground sees
  // the ball's.
  EXPECT_EQ(ballLog->lastOtherBody.Get(), nullptr);
  EXPECT_EQ(groundLog->lastOtherBody.Get(), ball->GetComponent<Rigidbody>());
  ASSERT_GT(ballLog->lastContactCount, 0);
  EXPECT_NEAR(ballLog->lastNormal.y, 1.0f, 1e-3f) << "the ball is pushed up, away from the ground";
  EXPECT_NEAR(groundLog->lastNormal.y, -1.0f, 1e-3f);
  EXPECT_NEAR(ballLog->lastPoint.y, 0.0f, 0.02f);
  EXPECT_GT(ballLog->lastRelativeVelocity.y, 2.0f) << "the ground comes up at the falling ball";

  // Order within the step of the first touch: the physics-step callbacks, the simulation, the
  // contacts (collider creation order: the ground first), then the per-frame callbacks.
  auto enter = std::find(journal.begin(), journal.end(), "ground:enter Ball");
  ASSERT_NE(enter, journal.end());
  // Guards the step back to enter - 1; both logs' "fixed" entries must already stand before the
  // first contact.
  ASSERT_GE(enter - journal.begin(), 2);
  EXPECT_EQ(*(enter - 1), "ball:fixed");
  EXPECT_EQ(*(enter + 1), "ball:enter Ground");
  EXPECT_EQ(*(enter + 2), "ground:update");

  // At 8 m/s upward the flight lasts about 2 * 8 / 9.8 = 1.6 s. After 0.5 s the ball is still
  // rising, so exactly one exit is due, and the 2 s that follow include the landing.
  ball->GetComponent<Rigidbody>()->SetVelocity({0.0f, 8.0f, 0.0f});
  world.Seconds(0.5);
  EXPECT_EQ(CountOf(journal, "ball:exit Ground"), 1);
  EXPECT_EQ(CountOf(journal, "ground:exit Ball"), 1);
  world.Seconds(2.0);
  EXPECT_EQ(ballLog->collisionEnters, 2) << "landing again is a new contact";
}

TEST(Contacts, TriggersReportEnterAndExitOnceAndDoNotBlock) {
  TestWorld world;
  Engine& engine = world.engine();
  GameObject* gate = MakeBox(engine, "Gate", {0.0f, 0.0f, 5.0f}, {4.0f, 4.0f, 1.0f});
  gate->GetComponent<Collider>()->SetIsTrigger(true);
  auto* gateLog = gate->AddComponent<ContactLog>();
  GameObject* runner = MakeSphere(engine, "Runner", Vec3(0.0f));
  Rigidbody* body = AddBody(*runner, 1.0f, false);
  auto* runnerLog = runner->AddComponent<ContactLog>();
  body->SetVelocity({0.0f, 0.0f, 5.0f});

  // The gate spans z from 4.5 to 5.5 and the runner has radius 0.5, so at 5 m/s they touch at 0.8
  // s (centre at 4) and part at 1.2 s (centre at 6). The checks at 1 s and 2 s fall well inside
  // and well past the gate.
  world.Seconds(1.0);
  EXPECT_EQ(gateLog->triggerEnters, 1);
  EXPECT_EQ(runnerLog->triggerEnters, 1);
  EXPECT_EQ(runnerLog->lastOther.Get(), gate->GetComponent<Collider>());
  EXPECT_EQ(gateLog->triggerExits, 0) << "still inside";
  world.Seconds(1.0);
  EXPECT_EQ(gateLog->triggerExits, 1);
  EXPECT_EQ(runnerLog->triggerExits, 1);
  EXPECT_EQ(gateLog->collisionEnters + runnerLog->collisionEnters, 0);
  EXPECT_NEAR(body->velocity().z, 5.0f, 1e-3f) << "a trigger does not slow what passes";
}

// In one step a pair ends, another goes on and others begin, their order among the pairs mixed:
// each end and each start is told once, the ends first, each group in the pairs' order.
TEST(Contacts, PairsEndingGoingOnAndStartingInOneStepAreEachToldOnce) {
  TestWorld world;
  Engine& engine = world.engine();
  std::vector<std::string> journal;
  // Two overlapping trigger zones, x from -2 to 2 and from 1 to 5.
  for (const auto& [name, x] : {std::pair{"G1", 0.0f}, std::pair{"G2", 3.0f}}) {
    GameObject* gate = MakeBox(engine, name, {x, 0.0f, 0.0f}, {4.0f, 4.0f, 40.0f});
    gate->GetComponent<Collider>()->SetIsTrigger(true);
    auto* log = gate->AddComponent<ContactLog>();
    log->journal = &journal;
    log->label = name;
  }
  struct Runner {
    const char* name;
    float z, firstX, thenX;
  };
  // R1 moves from G2 alone into the overlap, so its G2 pair goes on while a G1 pair starts. R2
  // swaps G1 for G2, and R3 leaves G2 for open space. The z values keep the runners clear of one
  // another.
  const Runner runners[] = {{"R1", -5.0f, 4.0f, 1.5f}, {"R2", 0.0f, -1.0f, 3.5f}, {"R3", 5.0f, 4.5f, 10.0f}};
  std::vector<Transform*> placed;
  for (const Runner& r : runners) {
    GameObject* runner = MakeSphere(engine, r.name, {r.firstX, 0.0f, r.z}, 0.2f);
    // Kinematic, so gravity does not move the runners and they stay where SetPosition puts them.
    AddBody(*runner)->SetIsKinematic(true);
    placed.push_back(&runner->transform());
  }
  // Drops the "fixed" and "update" entries and empties the journal, so a call returns only the
  // trigger events since the call before.
  auto contacts = [&] {
    std::vector<std::string> told;
    for (const std::string& line : journal)
      if (line.find("trigger") != std::string::npos) told.push_back(line);
    journal.clear();
    return told;
  };
  world.Frame();
  // Only the gates carry logs, so a pair shows up once, told from the gate's side. The gates
  // overlap each other too, but both are static and raise nothing.
  EXPECT_EQ(contacts(), (std::vector<std::string>{"G1:trigger enter R2", "G2:trigger enter R1", "G2:trigger enter R3"}));
  for (size_t i = 0; i < placed.size(); ++i) placed[i]->SetPosition({runners[i].thenX, 0.0f, runners[i].z});
  world.Frame();
  EXPECT_EQ(contacts(), (std::vector<std::string>{"G1:trigger exit R2", "G2:trigger exit R3", "G1:trigger enter R1",
                                                  "G2:trigger enter R2"}));
  world.Frames(3);
  EXPECT_EQ(contacts(), std::vector<std::string>{}) << "what goes on is not told again";
}

TEST(Contacts, StaticAgainstStaticAndKinematicAgainstStaticRaiseNothing) {
  TestWorld world;
  Engine& engine = world.engine();
  GameObject* wall = MakeBox(engine, "Wall", Vec3(0.0f));
  auto* wallLog = wall->AddComponent<ContactLog>();
  // On x the wall covers -0.5 to 0.5, this zone -0.1 to 0.9 and the lift below -1 to 0. All three
  // overlap pairwise, so a missing callback comes from the kinds of body involved and not from
  // distance.
  GameObject* zone = MakeBox(engine, "Zone", {0.4f, 0.0f, 0.0f});
  zone->GetComponent<Collider>()->SetIsTrigger(true);
  GameObject* lift = MakeBox(engine, "Lift", {-0.5f, 0.0f, 0.0f});
  AddBody(*lift)->SetIsKinematic(true);
  auto* liftLog = lift->AddComponent<ContactLog>();
  world.Frames(5);
  EXPECT_EQ(wallLog->collisionEnters + wallLog->triggerEnters, 0);
  EXPECT_EQ(liftLog->collisionEnters, 0) << "a kinematic body needs a dynamic one to collide";
  EXPECT_EQ(liftLog->triggerEnters, 1) << "but a kinematic body does enter triggers";
}

TEST(Contacts, ChildCollidersTellTheirObjectAndTheRigidBodysObject) {
  TestWorld world;
  Engine& engine = world.engine();
  MakeGround(engine);
  GameObject* robot = engine.CreateObject("Robot");
  robot->transform().SetPosition({0.0f, 0.6f, 0.0f});
  AddBody(*robot);
  auto* robotLog = robot->AddComponent<ContactLog>();
  // The foot has the collider and the robot has the body, so a single touch must reach both
  // objects.
  GameObject* foot = MakeSphere(engine, "Foot", {0.0f, 0.6f, 0.0f}, 0.5f, &robot->transform());
  auto* footLog = foot->AddComponent<ContactLog>();
  world.Seconds(1.0);
  EXPECT_EQ(footLog->collisionEnters, 1);
  EXPECT_EQ(robotLog->collisionEnters, 1);
}

TEST(Contacts, IgnoredPairsAndLayersPassThrough) {
  struct Case {
    const char* what;
    bool ignorePair;
    bool ignoreLayers;
  };
  for (const Case c : {Case{"pair", true, false}, Case{"layers", false, true}}) {
    TestWorld world;
    Engine& engine = world.engine();
    GameObject* ground = MakeGround(engine);
    ground->SetLayer(8);
    GameObject* ball = MakeSphere(engine, "Ball", {0.0f, 0.5f, 0.0f});
    ball->SetLayer(9);
    AddBody(*ball);
    auto* log = ball->AddComponent<ContactLog>();
    world.Frames(2);
    // The contact must exist before it is ignored: the test covers ending a live contact, not just
    // preventing a new one.
    ASSERT_EQ(log->collisionEnters, 1) << c.what;
    if (c.ignorePair) Physics::IgnoreCollision(*ball->GetComponent<Collider>(), *ground->GetComponent<Collider>());
    if (c.ignoreLayers) Physics::IgnoreLayerCollision(8, 9);
    world.Seconds(0.5);
    // Half a second of free fall is about 1.2 m, taking the centre from 0.5 to roughly -0.7.
    EXPECT_LT(ball->transform().position().y, -0.5f) << c.what;
    EXPECT_EQ(log->collisionEnters, 1) << c.what;
    // Cast at z = 3, away from the ball, so only the ground can be hit.
    EXPECT_TRUE(Physics::Raycast({0.0f, 5.0f, 3.0f}, Vectors::down)) << "queries still see the ground: " << c.what;

    if (c.ignorePair) Physics::IgnoreCollision(*ball->GetComponent<Collider>(), *ground->GetComponent<Collider>(), false);
    if (c.ignoreLayers) Physics::IgnoreLayerCollision(8, 9, false);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 9));
    // The ball is below the ground by now and has to be lifted above it to land again.
    ball->transform().SetPosition({0.0f, 2.0f, 0.0f});
    world.Seconds(1.0);
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.02f) << c.what;
    EXPECT_EQ(log->collisionEnters, 2) << c.what;
  }
}

// A pair ignored while one side is out of the world (disabled, or not yet enabled, as a
// projectile set up before its first step) stays ignored when it enters.
TEST(Contacts, APairIgnoredWhileOneSideIsDisabledStaysIgnored) {
  TestWorld world;
  Engine& engine = world.engine();
  GameObject* ground = MakeGround(engine);
  GameObject* ball = MakeSphere(engine, "Ball", {0.0f, 0.5f, 0.0f});
  AddBody(*ball);
  Collider* collider = ball->GetComponent<Collider>();
  // No step runs before the collider is enabled again, so the ignore is set purely while it is
  // disabled.
  collider->SetEnabled(false);
  Physics::IgnoreCollision(*collider, *ground->GetComponent<Collider>());
  collider->SetEnabled(true);
  world.Seconds(0.5);
  EXPECT_LT(ball->transform().position().y, -0.5f);
}

TEST(Contacts, ProjectileIgnoringItsOwnerAmongTheOwnersParts) {
  TestWorld world;
  Engine& engine = world.engine();
  GameObject* tank = engine.CreateObject("Tank");
  AddBody(*tank, 10.0f, false);
  GameObject* hull = MakeBox(engine, "Hull", Vec3(0.0f), {2.0f, 1.0f, 2.0f}, &tank->transform());
  GameObject* turret = MakeBox(engine, "Turret", {0.0f, 1.0f, 0.0f}, Vec3(1.0f), &tank->transform());
  GameObject* shell = MakeSphere(engine, "Shell", {0.0f, 1.0f, 0.0f}, 0.2f);  // spawned inside the turret
  Rigidbody* shellBody = AddBody(*shell, 1.0f, false);
  auto* log = shell->AddComponent<ContactLog>();
  // Ignoring applies to this pair of colliders, not to the tank's body, so the hull under the same
  // body still collides.
  Physics::IgnoreCollision(*shell->GetComponent<Collider>(), *turret->GetComponent<Collider>());
  shellBody->SetVelocity({0.0f, -5.0f, 0.0f});
  // The shell's lowest point is at 0.8 and the hull's top at 0.5; 0.3 m at 5 m/s takes 0.06 s.
  world.Frames(4);
  ASSERT_EQ(log->collisionEnters, 1) << "the turret is ignored, the hull is not";
  EXPECT_EQ(log->lastOther.Get(), hull->GetComponent<Collider>());
}

TEST(Contacts, CallbacksMayDestroyEitherSide) {
  TestWorld world;
  Engine& engine = world.engine();
  MakeGround(engine);
  std::vector<GameObject*> balls;
  for (int i = 0; i < 3; ++i) {
    // Equal heights bring the balls down together, 3 m apart so that they do not touch each other.
    GameObject* ball = MakeSphere(engine, "Ball", {static_cast<float>(i) * 3.0f, 0.6f, 0.0f});
    AddBody(*ball);
    auto* log = ball->AddComponent<ContactLog>();
    // Each returns at once: the first one frees this very callback.
    log->onEnter = [&engine, ball, i](const Collision& c) {
      if (i == 0) return engine.DestroyImmediate(ball);  // itself, at once
      if (i == 1) return engine.Destroy(ball);           // itself, at the end of the frame
      c.collider->SetEnabled(false);                     // the ground under everyone
    };
    balls.push_back(ball);
  }
  world.Seconds(1.0);
  // The other two pointers refer to destroyed objects by now, so only balls[2] may still be used.
  EXPECT_EQ(engine.Find("Ball"), balls[2]);
  // The ray goes down where the first ball stood: it misses only if both that ball and the
  // ground's collider are gone.
  EXPECT_FALSE(Physics::Raycast({0.0f, 5.0f, 0.0f}, Vectors::down));
  EXPECT_LT(balls[2]->transform().position().y, -0.5f);
}

}  // namespace
