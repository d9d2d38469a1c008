/*
 * Drives a car on flat ground through whole simulated seconds and checks speed, heading, steering
 * angle and wheel contact against loose bounds. CarScene builds the ground, the car and one wheel
 * model and lets the car settle. Most tests then give CarController its controls directly through
 * Move, which stay in force over the following steps until changed. The last one sets virtual axes
 * and buttons instead and lets CarUserControl pass them on.
 */
#include "platform/input/virtual_input.h"
#include "platform/packages/vehicle/car_controller.h"
#include "platform/packages/vehicle/car_user_control.h"
#include "tests/platform/physics/physics_fixture.h"

#include <gtest/gtest.h>

using namespace rg;
using namespace physics_test;
using testing_support::TestWorld;

namespace {

// Holds plain pointers to objects made in the world's engine and deletes none of them, so it must
// not be used after its TestWorld is gone; the tests declare the world first.
struct CarScene {
  explicit CarScene(TestWorld& world) {
    Engine& engine = world.engine();
    MakeGround(engine);
    car = engine.CreateObject("Car");
    car->transform().SetPosition({0.0f, 0.5f, 0.0f});
    auto* chassis = car->AddComponent<BoxCollider>();
    chassis->SetSize({1.8f, 0.6f, 4.0f});
    // The chassis box spans 0.3 to 0.9 above the car's origin. Lying on the ground it would put
    // the origin at -0.3, so a rest height above 0.05 can only come from the wheels.
    chassis->SetCenter({0.0f, 0.6f, 0.0f});
    body = AddBody(*car, 1000.0f);
    controller = car->AddComponent<CarController>();
    // The model is an object of its own, not a child of the car, so it reaches its place only if
    // the controller moves it there.
    wheel = engine.CreateObject("WheelModel");
    controller->wheelModels[CarController::FrontRight] = &wheel->transform();
    world.Seconds(1.0);  // settle on the suspension
  }
  float Heading() const { return car->transform().eulerAngles().y; }

  GameObject* car;
  Rigidbody* body;
  CarController* controller;
  GameObject* wheel;
};

TEST(CarController, RestsOnItsWheelsAndDrivesForward) {
  TestWorld world;
  CarScene scene(world);
  EXPECT_EQ(scene.controller->wheelsOnGround(), 4);
  const float restHeight = scene.car->transform().position().y;
  EXPECT_GT(restHeight, 0.05f) << "held up by the suspension, not lying on the chassis";
  EXPECT_NEAR(scene.controller->currentSpeed(), 0.0f, 0.5f);
  const Vec3 wheelAt = scene.wheel->transform().position();
  EXPECT_NEAR(wheelAt.x, 0.8f, 0.05f);
  EXPECT_NEAR(wheelAt.y, 0.4f, 0.05f) << "the wheel model sits on the ground by its radius";

  scene.controller->Move(0.0f, 1.0f, 0.0f, 0.0f);
  world.Seconds(3.0);
  EXPECT_GT(scene.controller->currentSpeed(), 30.0f);
  EXPECT_GT(scene.car->transform().position().z, 10.0f);
  EXPECT_NEAR(scene.car->transform().position().x, 0.0f, 0.3f);
}

TEST(CarController, SteersTheWaySteeringPoints) {
  for (const float steering : {1.0f, -1.0f}) {
    TestWorld world;
    CarScene scene(world);
    scene.controller->Move(steering, 0.6f, 0.0f, 0.0f);
    world.Seconds(2.0);
    EXPECT_NEAR(scene.controller->currentSteerAngle(), steering * 25.0f, 1e-4f);
    // The turn is signed: a left turn of -20 times steering -1 gives 20, so one bound checks both
    // directions.
    const float turned = DeltaAngle(0.0f, scene.Heading());
    EXPECT_GT(turned * steering, 10.0f) << "steering " << steering << " turned " << turned;
  }
}

TEST(CarController, FootbrakeStopsThenReverses) {
  TestWorld world;
  CarScene scene(world);
  scene.controller->Move(0.0f, 1.0f, 0.0f, 0.0f);
  world.Seconds(2.0);
  const float cruising = scene.controller->currentSpeed();
  ASSERT_GT(cruising, 20.0f);
  // The footbrake runs from 0 to -1. The same held command first slows the car and then, once it
  // has stopped, drives it backwards, which shows as a negative speed.
  scene.controller->Move(0.0f, 0.0f, -1.0f, 0.0f);
  world.Seconds(0.5);
  EXPECT_LT(scene.controller->currentSpeed(), cruising - 10.0f) << "braking";
  world.Seconds(4.0);
  EXPECT_LT(scene.controller->currentSpeed(), -3.0f) << "then backing up";

  scene.controller->Move(0.0f, 0.0f, 0.0f, 1.0f);
  world.Seconds(3.0);
  EXPECT_NEAR(scene.controller->currentSpeed(), 0.0f, 1.0f) << "the handbrake holds it";
}

TEST(CarController, OutOfRangeControlsAreCutAndARebuiltBodyIsFollowed) {
  TestWorld world;
  CarScene scene(world);
  // Steering 5 is cut to 1, which gives the full 25 degrees, and the NAN handbrake must not spread
  // into the vehicle.
  scene.controller->Move(5.0f, 7.0f, 3.0f, NAN);  // footbrake above 0 means none
  EXPECT_NEAR(scene.controller->currentSteerAngle(), 0.0f, 1e-6f) << "applied at the next step";
  world.Frame();
  EXPECT_NEAR(scene.controller->currentSteerAngle(), 25.0f, 1e-4f);

  // The throttle is set before the body goes away and not again after it returns, so the speed
  // reached later shows that the controls outlast the rebuilding.
  scene.controller->Move(0.0f, 1.0f, 0.0f, 0.0f);
  scene.body->SetEnabled(false);
  world.Frames(5);
  EXPECT_EQ(scene.controller->wheelsOnGround(), 0) << "no body, no vehicle";
  scene.body->SetEnabled(true);
  world.Seconds(2.0);
  EXPECT_EQ(scene.controller->wheelsOnGround(), 4);
  EXPECT_GT(scene.controller->currentSpeed(), 10.0f);

  // The controller switched off and on, as when the robot changes back into the car: its
  // vehicle is made again in the same room, and drives on.
  scene.controller->Move(0.0f, 0.0f, 0.0f, 1.0f);
  world.Seconds(3.0);
  // No Move is called during these rounds: the handbrake set beforehand must still hold after
  // three rebuilds.
  for (int change = 0; change < 3; ++change) {
    scene.controller->SetEnabled(false);
    world.Frame();
    EXPECT_EQ(scene.controller->wheelsOnGround(), 0) << change;
    scene.controller->SetEnabled(true);
    world.Seconds(0.5);
    EXPECT_EQ(scene.controller->wheelsOnGround(), 4) << change;
  }
  EXPECT_NEAR(scene.controller->currentSpeed(), 0.0f, 1.0f) << "held by the handbrake again";
  scene.controller->Move(0.0f, 1.0f, 0.0f, 0.0f);
  world.Seconds(1.0);
  EXPECT_GT(scene.controller->currentSpeed(), 5.0f);
}

// The driver reads the input layer at every step: the stick drives, pulled back it reverses,
// the jump button holds the car, and switching the driver off lets go of everything.
TEST(CarUserControl, DrivesTheCarFromTheVirtualAxes) {
  TestWorld world;
  CarScene scene(world);
  auto* driver = scene.car->AddComponent<CarUserControl>();

  VirtualInput::SetAxis("Vertical", 1.0f);
  VirtualInput::SetAxis("Horizontal", -0.5f);
  world.Seconds(2.0);
  EXPECT_GT(scene.controller->currentSpeed(), 20.0f);
  // Half the stick to the left gives half the full lock: -0.5 * 25 = -12.5.
  EXPECT_NEAR(scene.controller->currentSteerAngle(), -12.5f, 1e-3f);

  VirtualInput::SetAxis("Horizontal", 0.0f);
  VirtualInput::SetAxis("Vertical", -1.0f);
  world.Seconds(5.0);
  EXPECT_LT(scene.controller->currentSpeed(), -3.0f) << "braked, then backing up";

  VirtualInput::SetAxis("Vertical", 0.0f);
  VirtualInput::PressButton("Jump");
  world.Seconds(3.0);
  EXPECT_NEAR(scene.controller->currentSpeed(), 0.0f, 1.0f) << "the handbrake holds it";
  // Let go here so that a held handbrake cannot be what keeps the car still in the last check.
  VirtualInput::ReleaseButton("Jump");

  VirtualInput::SetAxis("Vertical", 1.0f);
  world.Frame();
  // The stick stays fully forward. If the controller kept the driver's last controls, two seconds
  // would take it past 20, as in the first part; a speed near 0 means they were reset.
  driver->SetEnabled(false);
  world.Seconds(2.0);
  EXPECT_NEAR(scene.controller->currentSpeed(), 0.0f, 2.0f) << "nobody at the wheel";
}

}  // namespace
