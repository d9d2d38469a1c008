/*
 * Builds a small scene in a fresh TestWorld for each test and puts rays, swept spheres and overlap
 * spheres to it through the static Physics calls. Many tests change a position, scale, layer or
 * shape and query again without running a frame, so the queries must pick up pending changes by
 * themselves. Casts fill a RaycastHit, which the tests compare with distances worked out from the
 * placed shapes; overlaps return a list of colliders whose order matters too. The last test also
 * steps the simulation, to tie a collider's enabled flag to contacts and sleeping bodies.
 */
#include "tests/platform/physics/physics_fixture.h"

#include <gtest/gtest.h>

using namespace rg;
using namespace physics_test;
using testing_support::TestWorld;

namespace {

// Slack for distances and contact points, in world units. Swept spheres get a wider tolerance
// where their contact point and normal are compared.
constexpr float kNear = 2e-3f;

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = kNear) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// ---------------------------------------------------------------- ray casts

TEST(Raycast, ReportsTheClosestColliderWithPointNormalAndDistance) {
  TestWorld world;
  GameObject* near = MakeBox(world.engine(), "Near", {0.0f, 0.0f, 5.0f});
  MakeBox(world.engine(), "Far", {0.0f, 0.0f, 9.0f});
  RaycastHit hit;
  // Distance is measured in world units, not in multiples of the direction: the near box is 1 deep
  // around z = 5, so its face is at 4.5, and the direction's length of 2 must not turn that into
  // 2.25.
  ASSERT_TRUE(Physics::Raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f}, hit));  // the direction need not be unit
  EXPECT_EQ(hit.collider(), near->GetComponent<Collider>());
  EXPECT_EQ(hit.transform(), &near->transform());
  // No body was added to this box, so the record has a collider and a transform but no rigidbody.
  EXPECT_EQ(hit.rigidbody(), nullptr);
  EXPECT_NEAR(hit.distance, 4.5f, kNear);
  ExpectNear(hit.point, {0.0f, 0.0f, 4.5f});
  ExpectNear(hit.normal, {0.0f, 0.0f, -1.0f});

  // The record from the successful cast is passed in again on purpose: only a miss that clears it
  // can make the collider null afterwards.
  EXPECT_FALSE(Physics::Raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, hit));
  EXPECT_EQ(hit.collider(), nullptr) << "a miss leaves the record empty";
}

TEST(Raycast, RangeMaskTriggersAndDegenerateRays) {
  TestWorld world;
  Engine& engine = world.engine();
  // The trigger stands in front of the wall on the same ray, so the collider that is reported
  // tells whether triggers were counted.
  GameObject* trigger = MakeBox(engine, "Trigger", {0.0f, 0.0f, 3.0f});
  trigger->GetComponent<Collider>()->SetIsTrigger(true);
  GameObject* wall = MakeBox(engine, "Wall", {0.0f, 0.0f, 6.0f});
  wall->SetLayer(9);
  const Collider* triggerCollider = trigger->GetComponent<Collider>();
  const Collider* wallCollider = wall->GetComponent<Collider>();

  struct Case {
    const char* what;
    float maxDistance;
    uint32_t mask;
    QueryTriggerInteraction triggers;
    bool globalHitsTriggers;
    const Collider* expected;
  };
  using Q = QueryTriggerInteraction;
  // The trigger's face is at z = 2.5 and the wall's at 5.5, so a range of 5.0 falls short of the
  // wall and 5.6 just reaches it. The wall is on layer 9: mask 1 holds only layer 0 and misses it,
  // while 513 = 512 + 1 holds layers 9 and 0. The rows about range and mask ignore triggers, since
  // the nearer trigger would otherwise answer first.
  const Case cases[] = {
      {"default: triggers are hit", INFINITY, Physics::kDefaultRaycastLayers, Q::UseGlobal, true, triggerCollider},
      {"ignore triggers", INFINITY, Physics::kDefaultRaycastLayers, Q::Ignore, true, wallCollider},
      {"global setting off", INFINITY, Physics::kDefaultRaycastLayers, Q::UseGlobal, false, wallCollider},
      {"collide overrides the setting", INFINITY, Physics::kAllLayers, Q::Collide, false, triggerCollider},
      {"out of range", 5.0f, Physics::kAllLayers, Q::Ignore, true, nullptr},
      {"just in range", 5.6f, Physics::kAllLayers, Q::Ignore, true, wallCollider},
      {"mask without the wall's layer", INFINITY, 1u, Q::Ignore, true, nullptr},
      {"mask 0 and 9", INFINITY, 513u, Q::Ignore, true, wallCollider},
      {"zero range", 0.0f, Physics::kAllLayers, Q::Collide, true, nullptr},
      {"negative range", -1.0f, Physics::kAllLayers, Q::Collide, true, nullptr},
  };
  for (const Case& c : cases) {
    // The setting is changed through a static call rather than on this world, so it is put back to
    // true after the loop; other tests here count on triggers being hit by default.
    Physics::SetQueriesHitTriggers(c.globalHitsTriggers);
    RaycastHit hit;
    const bool found = Physics::Raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, hit, c.maxDistance, c.mask, c.triggers);
    EXPECT_EQ(found, c.expected != nullptr) << c.what;
    EXPECT_EQ(hit.collider(), c.expected) << c.what;
  }
  Physics::SetQueriesHitTriggers(true);
  EXPECT_FALSE(Physics::Raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f})) << "no direction";
  EXPECT_FALSE(Physics::Raycast({NAN, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f})) << "not a number";
  RaycastHit none;
  // Floats near 1000 are about 6e-5 apart, so a reach of 1e-6 added to the origin rounds back to
  // the origin and the ray has no length left.
  EXPECT_FALSE(Physics::Raycast({0.0f, 0.0f, 1000.0f}, {0.0f, 0.0f, -1.0f}, none, 1e-6f)) << "a reach lost in the origin's float";
}

TEST(Raycast, DefaultMaskLeavesOutTheIgnoreRayLayer) {
  TestWorld world;
  GameObject* box = MakeBox(world.engine(), "Box", {0.0f, 0.0f, 3.0f});
  box->SetLayer(Physics::kIgnoreRaycastLayer);
  EXPECT_FALSE(Physics::Raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}));
  // Asking for all layers by name finds the box, which shows that the miss above came from the
  // default mask and not from the box's place.
  EXPECT_TRUE(Physics::Raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 100.0f, Physics::kAllLayers));
  box->SetLayer(0);
  EXPECT_TRUE(Physics::Raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f})) << "a new layer counts at once";
}

TEST(Raycast, ColliderAroundTheOriginIsNotHit) {
  // The ground probe of a character starts inside its own capsule and must find the floor.
  TestWorld world;
  Engine& engine = world.engine();
  MakeGround(engine);
  GameObject* character = engine.CreateObject("Character");
  auto* capsule = character->AddComponent<CapsuleCollider>();
  // The capsule is 2 tall, so centred at y = 1 it spans 0 to 2 and its feet touch the ground. The
  // ray starts inside it at 0.1 and reaches down to -0.1, past the ground's surface at 0, hence a
  // distance of 0.1.
  capsule->SetCenter({0.0f, 1.0f, 0.0f});
  AddBody(*character)->SetFreezeRotation(true);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0.0f, 0.1f, 0.0f}, Vectors::down, hit, 0.2f));
  EXPECT_EQ(hit.collider()->gameObject().name(), "Ground");
  EXPECT_NEAR(hit.distance, 0.1f, kNear);
}

TEST(Raycast, SeesObjectsWhereGameCodeJustPutThem) {
  TestWorld world;
  GameObject* box = MakeBox(world.engine(), "Box", {0.0f, 0.0f, 5.0f});
  AddBody(*box, 1.0f, false);
  // The frame lets physics take in the box at its first place. The move and the scaling that
  // follow have no frame after them, so each cast must bring the moved box up to date itself.
  world.Frame();
  box->transform().SetPosition({0.0f, 0.0f, 20.0f});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, hit));
  EXPECT_NEAR(hit.distance, 19.5f, kNear);
  // A depth of 9 puts the near face 4.5 before the centre: 20 - 4.5 = 15.5.
  box->transform().SetLocalScale({1.0f, 1.0f, 9.0f});
  ASSERT_TRUE(Physics::Raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, hit));
  EXPECT_NEAR(hit.distance, 15.5f, kNear) << "a scaled object scales its collider";
}

TEST(Raycast, NamesTheColliderOfABodyMadeOfSeveral) {
  TestWorld world;
  Engine& engine = world.engine();
  GameObject* car = engine.CreateObject("Car");
  AddBody(*car, 1.0f, false);
  // Both parts are children of the car, which has the body but no collider of its own. A hit must
  // therefore name the part as collider and the car's body as rigidbody.
  GameObject* left = MakeBox(engine, "Left", {-2.0f, 0.0f, 0.0f}, Vec3(1.0f), &car->transform());
  GameObject* right = MakeSphere(engine, "Right", {2.0f, 0.0f, 0.0f}, 0.5f, &car->transform());
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({2.0f, 5.0f, 0.0f}, Vectors::down, hit));
  EXPECT_EQ(hit.collider(), right->GetComponent<Collider>());
  EXPECT_EQ(hit.rigidbody(), car->GetComponent<Rigidbody>());
  EXPECT_NEAR(hit.point.y, 0.5f, kNear);
  right->SetLayer(5);
  // Only the right part lies under this ray, so leaving out its layer 5 leaves nothing to hit,
  // although the car that owns the body was not moved to that layer.
  EXPECT_FALSE(Physics::Raycast({2.0f, 5.0f, 0.0f}, Vectors::down, 10.0f, ~Physics::LayerBit(5)))
      << "a part's own layer filters it";
  ASSERT_TRUE(Physics::Raycast({-2.0f, 5.0f, 0.0f}, Vectors::down, hit));
  EXPECT_EQ(hit.collider(), left->GetComponent<Collider>());
}

TEST(Raycast, HitRecordForgetsADestroyedCollider) {
  TestWorld world;
  GameObject* box = MakeBox(world.engine(), "Box", {0.0f, 0.0f, 5.0f});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, hit));
  // The record outlives the box. Its accessors must answer null from then on rather than hand out
  // a pointer to a destroyed component.
  world.engine().DestroyImmediate(box);
  EXPECT_EQ(hit.collider(), nullptr);
  EXPECT_EQ(hit.transform(), nullptr);
  EXPECT_FALSE(Physics::Raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, hit));
}

TEST(Raycast, MeshFacesAreHitFromTheFrontOnly) {
  TestWorld world;
  GameObject* floor = world.engine().CreateObject("Floor");
  floor->transform().SetPosition({0.0f, 1.0f, 0.0f});
  // Two triangles facing up.
  floor->AddComponent<MeshCollider>()->SetMesh({{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}}, {0, 1, 2, 0, 2, 3});
  RaycastHit hit;
  // The two triangles share the diagonal x = z, and the ray at (1, 1) runs right along that seam,
  // so a gap between neighbouring faces would show up here as a miss.
  ASSERT_TRUE(Physics::Raycast({1.0f, 5.0f, 1.0f}, Vectors::down, hit));
  EXPECT_NEAR(hit.point.y, 1.0f, kNear);
  ExpectNear(hit.normal, Vectors::up);
  EXPECT_FALSE(Physics::Raycast({1.0f, -5.0f, 1.0f}, Vectors::up)) << "from behind";
}

TEST(Raycast, HeightfieldGroundStartsAtItsObject) {
  TestWorld world;
  GameObject* terrain = world.engine().CreateObject("Terrain");
  terrain->transform().SetPosition({10.0f, 0.0f, 10.0f});
  // 3 x 2 samples, 2 units apart, rising along x: heights 0, 1, 2.
  terrain->AddComponent<HeightfieldCollider>()->SetHeights(3, 2, {0, 1, 2, 0, 1, 2}, 2.0f);
  struct Case {
    float x;
    float expectedHeight;
  };
  // The grid starts at the object's x = 10 and its columns are 2 apart, each 1 higher than the
  // last. At x = 10.5 the ray is a quarter of the way to the second column, which gives 0.25; x =
  // 12 is on that column, and 13 is halfway to the third. Both rows have the same heights, so z =
  // 11 between them changes nothing.
  for (const Case c : {Case{10.5f, 0.25f}, Case{12.0f, 1.0f}, Case{13.0f, 1.5f}}) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({c.x, 10.0f, 11.0f}, Vectors::down, hit)) << c.x;
    EXPECT_NEAR(hit.point.y, c.expectedHeight, kNear) << c.x;
  }
  EXPECT_FALSE(Physics::Raycast({9.0f, 10.0f, 11.0f}, Vectors::down)) << "before the first column";
}

TEST(ColliderShapes, BadMeshesAndHeightsAreRefusedWithAMessage) {
  TestWorld world;
  GameObject* object = world.engine().CreateObject("Broken");
  auto* mesh = object->AddComponent<MeshCollider>();
  mesh->SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 7});
  EXPECT_TRUE(world.log().Contains("MeshCollider on '/Broken': triangle index 7 is out of range (3 vertices)"));
  // Both indices are in range for two vertices, so only their number can be the reason for
  // refusal.
  mesh->SetMesh({{0, 0, 0}, {1, 0, 0}}, {0, 1});
  EXPECT_TRUE(world.log().Contains("2 triangle indices, not a multiple of 3"));
  auto* field = object->AddComponent<HeightfieldCollider>();
  field->SetHeights(3, 3, {0, 0, 0});
  EXPECT_TRUE(world.log().Contains("3 heights for a grid of 3 x 3"));
  // Four heights do fit a 2 x 2 grid, so the refusal must come from the NAN alone.
  field->SetHeights(2, 2, {0, 0, NAN, 0});
  EXPECT_TRUE(world.log().Contains("a height is not a finite number"));
  world.Frames(2);
  EXPECT_FALSE(Physics::Raycast({0.2f, 5.0f, 0.2f}, Vectors::down)) << "no shape, nothing to hit";
}

// ---------------------------------------------------------------- sphere casts

TEST(SphereCast, ReportsWhereTheSphereFirstTouches) {
  TestWorld world;
  GameObject* wall = MakeBox(world.engine(), "Wall", {0.0f, 0.0f, 5.0f});
  wall->SetLayer(15);
  RaycastHit hit;
  ASSERT_TRUE(Physics::SphereCast({0.0f, 0.0f, 0.0f}, 0.5f, {0.0f, 0.0f, 1.0f}, hit, 10.0f, Physics::LayerBit(15)));
  EXPECT_EQ(hit.collider(), wall->GetComponent<Collider>());
  EXPECT_NEAR(hit.distance, 4.0f, kNear) << "the centre stops half a unit before the face";
  // The contact point lies on the wall's face, half a unit beyond where the sphere's centre stops.
  ExpectNear(hit.point, {0.0f, 0.0f, 4.5f}, 0.02f);
  ExpectNear(hit.normal, {0.0f, 0.0f, -1.0f}, 0.02f);

  // The range limits the centre's travel, not the sphere's front: the centre would need 4.0 to
  // touch.
  EXPECT_FALSE(Physics::SphereCast({0.0f, 0.0f, 0.0f}, 0.5f, {0.0f, 0.0f, 1.0f}, hit, 3.9f)) << "out of range";
  EXPECT_FALSE(Physics::SphereCast({0.0f, 0.0f, 0.0f}, 0.5f, {0.0f, 0.0f, 1.0f}, hit, 10.0f, ~Physics::LayerBit(15)));
  EXPECT_FALSE(Physics::SphereCast({0.0f, 0.0f, 0.0f}, 0.5f, {0.0f, 0.0f, 1.0f}, hit, 0.0f)) << "no distance";
  EXPECT_FALSE(Physics::SphereCast({0.0f, 0.0f, 0.0f}, 0.5f, {0.0f, 0.0f, -1.0f}, hit));
  ASSERT_TRUE(Physics::SphereCast({0.0f, 0.0f, 0.0f}, 0.0f, {0.0f, 0.0f, 1.0f}, hit));
  EXPECT_NEAR(hit.distance, 4.5f, kNear) << "a radius of 0 casts a ray";
  // The centre passes 0.3 above the wall's top edge at y = 0.5. A sphere of radius 0.5 touches
  // that edge when it is still sqrt(0.25 - 0.09) = 0.4 before it, so the distance is about 4.1
  // instead of 4.0.
  ASSERT_TRUE(Physics::SphereCast({0.0f, 0.8f, 0.0f}, 0.5f, {0.0f, 0.0f, 1.0f}, hit));
  EXPECT_GT(hit.distance, 4.0f) << "a glancing touch on the top edge comes later";
}

TEST(SphereCast, PassesThroughWhatItStartsIn) {
  // The headroom probe starts inside the character's own capsule and must find the ceiling only.
  TestWorld world;
  Engine& engine = world.engine();
  GameObject* character = engine.CreateObject("Character");
  auto* capsule = character->AddComponent<CapsuleCollider>();
  capsule->SetCenter({0.0f, 1.0f, 0.0f});
  AddBody(*character, 1.0f, false);
  GameObject* ceiling = MakeBox(engine, "Ceiling", {0.0f, 2.15f, 0.0f}, {4.0f, 0.2f, 4.0f});
  ceiling->GetComponent<Collider>()->SetIsTrigger(true);
  const float r = capsule->radius() * 0.5f;
  RaycastHit hit;
  // The probe has half the capsule's radius and starts at its feet, wholly inside it. Its centre
  // travels up to y = 2, so its top passes 2 by r and meets the ceiling, whose underside is at
  // 2.15 - 0.1 = 2.05.
  ASSERT_TRUE(Physics::SphereCast({0.0f, r, 0.0f}, r, Vectors::up, hit, 2.0f - r, Physics::kAllLayers));
  EXPECT_EQ(hit.collider()->gameObject().name(), "Ceiling");
  EXPECT_FALSE(Physics::SphereCast({0.0f, r, 0.0f}, r, Vectors::up, hit, 2.0f - r, Physics::kAllLayers,
                                   QueryTriggerInteraction::Ignore))
      << "ignoring triggers, nothing is above";
}

TEST(SphereCast, SeesTheCrouchedCapsuleAtOnce) {
  TestWorld world;
  GameObject* character = world.engine().CreateObject("Character");
  auto* capsule = character->AddComponent<CapsuleCollider>();
  capsule->SetCenter({0.0f, 1.0f, 0.0f});
  AddBody(*character, 1.0f, false);
  world.Frame();
  RaycastHit hit;
  ASSERT_TRUE(Physics::SphereCast({0.0f, 5.0f, 0.0f}, 0.1f, Vectors::down, hit));
  EXPECT_NEAR(hit.point.y, 2.0f, kNear);
  capsule->SetHeight(capsule->height() * 0.5f);
  // Height and centre are halved together to keep the feet at 0: the capsule goes from spanning 0
  // to 2 to spanning 0 to 1. With the height alone it would span 0.5 to 1.5 and hang above the
  // floor.
  capsule->SetCenter(capsule->center() * 0.5f);
  ASSERT_TRUE(Physics::SphereCast({0.0f, 5.0f, 0.0f}, 0.1f, Vectors::down, hit));
  EXPECT_NEAR(hit.point.y, 1.0f, kNear);
  world.Frames(3);
  EXPECT_NEAR(character->transform().position().y, 0.0f, 1e-4f) << "resizing does not move the body";
}

// ---------------------------------------------------------------- overlaps

TEST(OverlapSphere, EveryTouchingColliderOnceInCreationOrder) {
  TestWorld world;
  Engine& engine = world.engine();
  // The robot made of two colliders comes first; the others are created out of spatial order.
  GameObject* robot = engine.CreateObject("Robot");
  AddBody(*robot, 1.0f, false);
  GameObject* body = MakeBox(engine, "Body", {1.0f, 0.0f, 0.0f}, Vec3(1.0f), &robot->transform());
  GameObject* head = MakeSphere(engine, "Head", {1.0f, 1.0f, 0.0f}, 0.3f, &robot->transform());
  // The box reaches from -2.4 to -1.4, so the sphere of radius 1.5 just touches it although its
  // centre is outside. The box at z = 3.6 starts at 3.1 and stays out.
  GameObject* far = MakeBox(engine, "Far", {-1.9f, 0.0f, 0.0f});
  GameObject* outside = MakeBox(engine, "Outside", {0.0f, 0.0f, 3.6f});
  GameObject* trigger = MakeSphere(engine, "Trigger", {0.0f, -1.0f, 0.0f});
  trigger->GetComponent<Collider>()->SetIsTrigger(true);
  GameObject* ignored = MakeBox(engine, "IgnoreRay", {0.0f, 1.5f, 0.0f});
  ignored->SetLayer(2);

  std::vector<Collider*> found;
  EXPECT_EQ(Physics::OverlapSphere(Vec3(0.0f), 1.5f, found), 5);
  // Comparing whole lists checks the order as well as the members, so a result sorted by distance
  // or by body would fail.
  const std::vector<Collider*> expected{body->GetComponent<Collider>(), head->GetComponent<Collider>(),
                                        far->GetComponent<Collider>(), trigger->GetComponent<Collider>(),
                                        ignored->GetComponent<Collider>()};
  EXPECT_EQ(found, expected) << "all layers by default, one entry per collider";
  (void)outside;

  EXPECT_EQ(Physics::OverlapSphere(Vec3(0.0f), 1.5f, Physics::kAllLayers, QueryTriggerInteraction::Ignore).size(), 4u);
  EXPECT_EQ(Physics::OverlapSphere(Vec3(0.0f), 1.5f, Physics::LayerBit(2)).size(), 1u);
  far->transform().SetPosition({-5.0f, 0.0f, 0.0f});
  EXPECT_EQ(Physics::OverlapSphere(Vec3(0.0f), 1.5f).size(), 4u) << "a moved collider is looked for where it is now";
}

TEST(OverlapSphere, ZeroRadiusFindsOnlyWhatContainsThePoint) {
  TestWorld world;
  Engine& engine = world.engine();
  GameObject* around = MakeBox(engine, "Around", Vec3(0.0f), Vec3(2.0f));
  // The sphere's nearest point is at x = 1.1, so it does not contain the origin.
  MakeSphere(engine, "Beside", {1.6f, 0.0f, 0.0f});
  GameObject* capsule = engine.CreateObject("Capsule");
  capsule->AddComponent<CapsuleCollider>();  // its axis runs through the point
  const std::vector<Collider*> found = Physics::OverlapSphere(Vec3(0.0f), 0.0f);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], around->GetComponent<Collider>());
  EXPECT_EQ(found[1], capsule->GetComponent<Collider>());
}

TEST(OverlapSphere, FindsMeshesAndHeightfieldsItTouches) {
  TestWorld world;
  Engine& engine = world.engine();
  GameObject* floor = engine.CreateObject("Floor");
  floor->AddComponent<MeshCollider>()->SetMesh({{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}}, {0, 1, 2, 0, 2, 3});
  GameObject* terrain = engine.CreateObject("Terrain");
  terrain->transform().SetPosition({20.0f, 0.0f, 0.0f});
  terrain->AddComponent<HeightfieldCollider>()->SetHeights(2, 2, {0, 0, 0, 0}, 10.0f);
  // The sphere's centre is above the seam of both triangles and it touches each of them, yet the
  // mesh counts as one collider. The centre's height against the radius of 0.5 decides: 0.4
  // touches, 0.6 does not.
  EXPECT_EQ(Physics::OverlapSphere({0.0f, 0.4f, 0.0f}, 0.5f).size(), 1u);
  EXPECT_TRUE(Physics::OverlapSphere({0.0f, 0.6f, 0.0f}, 0.5f).empty());
  // The terrain covers x from 20 to 30 and z from 0 to 10, so this is the middle of its only cell,
  // far from the mesh floor.
  EXPECT_EQ(Physics::OverlapSphere({25.0f, 0.3f, 5.0f}, 0.5f).size(), 1u);
  EXPECT_TRUE(Physics::OverlapSphere({25.0f, 0.6f, 5.0f}, 0.5f).empty());
}

// ---------------------------------------------------------------- enabled flag

TEST(ColliderEnabled, DisabledIsGoneFromQueriesAndContactsUntilEnabledAgain) {
  TestWorld world;
  Engine& engine = world.engine();
  GameObject* ground = MakeGround(engine);
  auto* groundLog = ground->AddComponent<ContactLog>();
  GameObject* ball = MakeSphere(engine, "Ball", {0.0f, 0.5f, 0.0f});
  AddBody(*ball);
  world.Seconds(3.0);
  // The ball must be asleep for the next part to mean anything: a resting body that nobody wakes
  // would hang in the air once the ground is gone.
  ASSERT_TRUE(ball->GetComponent<Rigidbody>()->IsSleeping());
  ASSERT_EQ(groundLog->collisionEnters, 1);

  Collider* groundCollider = ground->GetComponent<Collider>();
  groundCollider->SetEnabled(false);
  // The ray goes down at x = 5, clear of the ball, so only the ground could answer it.
  EXPECT_FALSE(Physics::Raycast({5.0f, 5.0f, 0.0f}, Vectors::down));
  world.Seconds(0.5);
  EXPECT_LT(ball->transform().position().y, -0.5f) << "the sleeping ball falls when its ground goes";
  EXPECT_EQ(groundLog->collisionExits, 0) << "a disabled collider raises no exit";

  // The ball has fallen below the ground's surface by now. It is lifted clear and its fall speed
  // cleared before the ground returns, so that it lands from 0.1 above and makes a new contact.
  ball->transform().SetPosition({0.0f, 0.6f, 0.0f});
  ball->GetComponent<Rigidbody>()->SetVelocity(Vec3(0.0f));
  groundCollider->SetEnabled(true);
  EXPECT_TRUE(Physics::Raycast({5.0f, 5.0f, 0.0f}, Vectors::down));
  world.Seconds(1.0);
  EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.02f);
  EXPECT_EQ(groundLog->collisionEnters, 2) << "touching again is a new contact";
}

}  // namespace
