/*
 * Checks the small scene behaviours: spinning objects, teleport pads, the zooming image, the
 * hierarchy list and the turning sky. Each test builds a bare world, sets the component's public
 * fields, steps time or queues input, and compares the resulting transform, list or material
 * value. Teleports adds pads with trigger boxes and a falling walker, so that a teleport is set
 * off by real physics contact and not by a direct call.
 */
#include "game/world/scene_props.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

using namespace rg;
using testing_support::TestWorld;

namespace {

// The turned axis starts from 0 whatever angle the object had, while the other two keep theirs. At
// 90 degrees a second, Y reads 90 after 1 s, not 30 + 90 = 120. An axis value outside the enum
// behaves like X: 30 * 0.5 = 15.
TEST(ObjectRotator, SpinsOneAxisFromZeroAndKeepsTheOthers) {
  const struct {
    Axis axis;
    float speed;
    double seconds;
    Vec3 expected;
  } cases[] = {
      {Axis::Y, 90.0f, 1.0, {10.0f, 90.0f, 0.0f}},
      {Axis::Y, 90.0f, 4.0, {10.0f, 0.0f, 0.0f}},   // wrapped once round
      {Axis::Z, -45.0f, 1.0, {10.0f, 30.0f, -45.0f}},
      {Axis::X, 30.0f, 0.5, {15.0f, 30.0f, 0.0f}},  // from 0, not from its starting 10
      {static_cast<Axis>(7), 30.0f, 0.5, {15.0f, 30.0f, 0.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.axis));
    TestWorld world;
    GameObject* fan = world.engine().CreateObject("Fan");
    fan->transform().SetLocalEulerAngles({10.0f, 30.0f, 0.0f});
    auto* rotator = fan->AddComponent<ObjectRotator>();
    rotator->RotateAxis = c.axis;
    rotator->RotarSpeed = c.speed;
    world.Seconds(c.seconds);
    const Quat expected = Euler(c.expected);
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared with 1. Comparing Euler angles directly could fail on equal rotations written
    // differently.
    EXPECT_GT(std::fabs(glm::dot(fan->transform().localRotation(), expected)), 0.9999f)
        << "angles " << fan->transform().localEulerAngles().x << " " << fan->transform().localEulerAngles().y << " "
        << fan->transform().localEulerAngles().z;
  }
}

// Two teleport pads and a walker: a small body that falls into a pad's trigger.
struct Teleports : TestWorld {
  // The tag, the trigger and both ids are all set before the first frame. A target of -1 switches
  // the pad off, which the tests use for exits so that an arriving walker is not sent on.
  APETeleport* Pad(const char* name, Vec3 at, int id, int target) {
    GameObject* pad = engine().CreateObject(name);
    pad->SetTag("TeleportObj");
    pad->transform().SetPosition(at);
    auto* trigger = pad->AddComponent<BoxCollider>();
    trigger->SetSize({2.0f, 1.0f, 2.0f});
    trigger->SetIsTrigger(true);
    auto* teleport = pad->AddComponent<APETeleport>();
    teleport->teleportID = id;
    teleport->targetID = target;
    return teleport;
  }
  // The walker's lowest point starts 2.7 above the pad and the trigger's top is at 0.5, so it
  // falls 2.2 before contact. With gravity off it keeps a steady 10 units a second. It is returned
  // after the 20 frames, when any teleport has already happened.
  GameObject* DropWalkerOn(Vec3 at) {
    GameObject* walker = engine().CreateObject("Walker");
    walker->transform().SetPosition(at + Vec3(0.0f, 3.0f, 0.0f));
    walker->AddComponent<SphereCollider>()->SetRadius(0.3f);
    walker->AddComponent<Rigidbody>()->SetUseGravity(false);
    walker->GetComponent<Rigidbody>()->SetVelocity({0.0f, -10.0f, 0.0f});
    Frames(20);
    return walker;
  }
};

TEST(APETeleport, SendsWhatEntersToItsTargetTwoUnitsUp) {
  const struct {
    const char* name;
    int target;
    float arrivalX;  // the entry pad is at 0, pad 2 at 20
  } cases[] = {{"to pad 2", 2, 20.0f}, {"to no pad", 9, 0.0f}, {"switched off", -1, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Teleports world;
    world.Pad("Entry", {0.0f, 0.0f, 0.0f}, 1, c.target);
    world.Pad("Exit", {20.0f, 0.0f, 0.0f}, 2, -1);
    GameObject* walker = world.DropWalkerOn({0.0f, 0.0f, 0.0f});
    // Only x is compared, since the walker goes on falling after it arrives and its height depends
    // on the frame of contact.
    EXPECT_NEAR(walker->transform().position().x, c.arrivalX, 1e-3f);
  }
}

// Both exits carry id 5. The walker ends at -20, the place of the pad created last, so the search
// does not stop at its first match.
TEST(APETeleport, WithSeveralMatchesTheLastOneDecides) {
  Teleports world;
  world.Pad("Entry", {0.0f, 0.0f, 0.0f}, 1, 5);
  world.Pad("ExitA", {20.0f, 0.0f, 0.0f}, 5, -1);
  world.Pad("ExitB", {-20.0f, 0.0f, 0.0f}, 5, -1);
  GameObject* walker = world.DropWalkerOn({0.0f, 0.0f, 0.0f});
  EXPECT_NEAR(walker->transform().position().x, -20.0f, 1e-3f);
}

TEST(UIZoomImage, TheWheelZoomsBetweenTheStartingSizeAndTenTimesIt) {
  TestWorld world;
  Engine& engine = world.engine();
  InputSystem& input = engine.System<InputSystem>();
  GameObject* canvas = engine.CreateObject("Canvas");
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>();
  GameObject* map = engine.CreateObject("Map", &canvas->transform());
  map->AddComponent<RectTransform>()->Stretch();
  map->AddComponent<Image>();
  // The scale is set before the component is added, because the scale found at creation becomes
  // the lower limit: here 2, and ten times that, 20, the upper one.
  map->transform().SetLocalScale(Vec3(2.0f));
  map->AddComponent<UIZoomImage>();
  world.Frame();
  // Each call continues from the scale the previous one left, so the order of the expectations
  // matters. A wheel step adds a fixed 0.1: five steps take 2 to 2.5, and ten steps back take 20
  // to 19.
  auto scroll = [&](float steps) {
    input.Queue(InputEvent::Pointer({640.0f, 360.0f}));
    input.Queue(InputEvent::Wheel(steps));
    world.Frame();
    return map->transform().localScale().x;
  };
  EXPECT_FLOAT_EQ(scroll(-3.0f), 2.0f) << "never below its size at creation";
  EXPECT_FLOAT_EQ(scroll(5.0f), 2.5f);
  EXPECT_FLOAT_EQ(scroll(1000.0f), 20.0f) << "at most ten times";
  EXPECT_FLOAT_EQ(scroll(-10.0f), 19.0f);
}

// Every object has its own x, which serves as its label in the result. A1 comes before B, so a
// parent is followed by its whole subtree before the next sibling.
TEST(ArrayListTest, CollectsTheObjectAndEverythingBelowItFirstToLast) {
  TestWorld world;
  Engine& engine = world.engine();
  GameObject* route = engine.CreateObject("Route");
  route->transform().SetPosition({-1.0f, 0.0f, 0.0f});
  GameObject* a = engine.CreateObject("A", &route->transform());
  a->transform().SetPosition({0.5f, 0.0f, 0.0f});
  engine.CreateObject("A1", &a->transform())->transform().SetPosition({1.0f, 0.0f, 0.0f});
  engine.CreateObject("B", &route->transform())->transform().SetPosition({2.0f, 0.0f, 0.0f});
  auto* list = engine.CreateObject("List")->AddComponent<ArrayListTest>();
  list->MyObject = route;
  world.Frame();
  std::vector<float> xs;
  for (const auto& p : list->points) xs.push_back(p.position.x);
  EXPECT_EQ(xs, (std::vector<float>{-1.0f, 0.5f, 1.0f, 2.0f}));
}

TEST(RotateSkyBox, TheSkyTurnsWithGameTimeAndStandsStillWithIt) {
  TestWorld world;
  auto sky = std::make_shared<Material>("Sky");
  auto* rotate = world.engine().CreateObject("Sky")->AddComponent<RotateSkyBox>();
  rotate->myMatSky = sky;
  rotate->speed = 3.0f;
  world.Seconds(2.0);
  // 3 degrees a second for 2 s give 6. The tolerance of 0.1 allows for the angle being built up
  // frame by frame.
  EXPECT_NEAR(sky->GetFloat("_Rotation"), 6.0f, 0.1f);
  // With the time scale at 0, two more seconds of frames must leave the angle at 6, which shows
  // that it follows game time and not the number of frames.
  Time::SetTimeScale(0.0f);
  world.Seconds(2.0);
  EXPECT_NEAR(sky->GetFloat("_Rotation"), 6.0f, 0.1f);
}

}  // namespace
