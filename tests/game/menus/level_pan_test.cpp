// The map camera: the zoom's bounds, dragging with the mouse or a finger, pinching, and a
// pinch and a scroll in the same frame.
#include "game/menus/orv_level_pan.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

#include <cmath>

using testing_support::TestWorld;
using rg::InputEvent;

namespace {

const rg::Vec2 kCentre{640.0f, 360.0f};  // of the default screen

class MapCamera : public ::testing::Test {
 protected:
  void SetUp() override { world.engine().scenes().Register("Map", [](rg::Engine&) {}); }
  // A camera looking straight down at the map from `height`, with the pan on it.
  void Place(float height) {
    rg::Engine::BuildScope scope(world.engine());
    view = world.engine().CreateObject("Main Camera");
    view->SetTag("MainCamera");
    view->transform().SetPosition({0.0f, height, 0.0f});
    view->transform().SetEulerAngles({90.0f, 0.0f, 0.0f});
    camera = view->AddComponent<rg::Camera>();
    camera->fieldOfView = 60.0f;
    pan = view->AddComponent<Orv_LevelPan>();
  }
  // The size a camera at `height` shows with a 60 degree view.
  static float SizeAt(float height) { return height * std::tan(30.0f * rg::kDeg2Rad); }
  float Size() const { return pan->viewSize().value_or(-1.0f); }
  void Queue(const InputEvent& e) { world.engine().System<rg::InputSystem>().Queue(e); }

  TestWorld world;
  rg::GameObject* view = nullptr;
  rg::Camera* camera = nullptr;
  Orv_LevelPan* pan = nullptr;
};

TEST_F(MapCamera, TheWheelZoomsWithinTheBoundsAndAnOutOfRangeStartIsClampedOnTheNextFrame) {
  const struct {
    float height;
    float wheelSteps;  // 0: no input at all
    float size;
  } cases[] = {
      {10.0f, 0.0f, SizeAt(10.0f)},
      {10.0f, 10.0f, SizeAt(10.0f) - 1.0f},  // forwards zooms in
      {10.0f, -10.0f, SizeAt(10.0f) + 1.0f},
      {10.0f, 200.0f, 1.0f},
      {10.0f, -200.0f, 8.0f},
      {30.0f, 0.0f, 8.0f},  // a camera placed too far comes in without any input
      {1.0f, 0.0f, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.height << " " << c.wheelSteps);
    world.engine().scenes().LoadScene("Map");
    Place(c.height);
    if (c.wheelSteps != 0.0f) Queue(InputEvent::Wheel(c.wheelSteps));
    world.Frame();
    EXPECT_NEAR(Size(), c.size, 1e-3f);
    EXPECT_NEAR(view->transform().position().x, 0.0f, 1e-4f) << "zooming does not pan";
  }
}

TEST_F(MapCamera, DraggingKeepsTheTouchedMapPointUnderThePointer) {
  for (const bool finger : {false, true}) {
    SCOPED_TRACE(finger ? "finger" : "mouse");
    world.engine().scenes().LoadScene("Map");
    Place(10.0f);
    const rg::Vec2 start = kCentre + rg::Vec2{100.0f, -50.0f};
    if (finger) {
      Queue(InputEvent::TouchDown(0, start));
    } else {
      Queue(InputEvent::Pointer(start));
      Queue(InputEvent::Mouse(0, true));
    }
    world.Frame();
    const rg::Vec3 touched = *pan->MapPointAt(start);
    const rg::Vec2 path[] = {{900.0f, 300.0f}, {500.0f, 500.0f}, {200.0f, 100.0f}};
    for (const rg::Vec2 at : path) {
      Queue(finger ? InputEvent::TouchMove(0, at) : InputEvent::Pointer(at));
      world.Frame();
      const rg::Vec3 under = *pan->MapPointAt(at);
      EXPECT_NEAR(under.x, touched.x, 1e-3f);
      EXPECT_NEAR(under.z, touched.z, 1e-3f);
    }
    EXPECT_NEAR(view->transform().position().y, 10.0f, 1e-4f) << "dragging does not zoom";
    Queue(finger ? InputEvent::TouchUp(0, path[2]) : InputEvent::Mouse(0, false));
    world.Frame();
    const rg::Vec3 rest = view->transform().position();
    Queue(finger ? InputEvent::TouchMove(0, kCentre) : InputEvent::Pointer(kCentre));
    world.Frame();
    EXPECT_EQ(view->transform().position(), rest) << "a pointer that is not held moves nothing";
  }
}

TEST_F(MapCamera, SpreadingTheFingersZoomsInAndAScrollInTheSameFrameFollowsThePinch) {
  Place(1.5f / std::tan(30.0f * rg::kDeg2Rad));  // a view size of 1.5
  ASSERT_NEAR(Size(), 1.5f, 1e-4f);
  Queue(InputEvent::TouchDown(0, {540.0f, 360.0f}));
  Queue(InputEvent::TouchDown(1, {740.0f, 360.0f}));
  world.Frame();
  // 100 pixels more between the fingers zoom in by 1, to the bound; then the wheel zooms out
  // from there. The other order would end on the bound.
  Queue(InputEvent::TouchMove(0, {490.0f, 360.0f}));
  Queue(InputEvent::TouchMove(1, {790.0f, 360.0f}));
  Queue(InputEvent::Wheel(-3.0f));
  world.Frame();
  EXPECT_NEAR(Size(), 1.3f, 1e-4f);
  // Pinching them together zooms out.
  Queue(InputEvent::TouchMove(0, {590.0f, 360.0f}));
  Queue(InputEvent::TouchMove(1, {690.0f, 360.0f}));
  world.Frame();
  EXPECT_NEAR(Size(), 3.3f, 1e-4f);
}

TEST_F(MapCamera, TheFingerLeftAfterAPinchDragsFromWhereItIs) {
  Place(10.0f);
  Queue(InputEvent::TouchDown(0, {400.0f, 360.0f}));
  Queue(InputEvent::TouchDown(1, {800.0f, 360.0f}));
  world.Frame();
  Queue(InputEvent::TouchMove(0, {300.0f, 360.0f}));
  Queue(InputEvent::TouchMove(1, {900.0f, 360.0f}));
  world.Frame();
  Queue(InputEvent::TouchUp(1, {900.0f, 360.0f}));
  world.Frame();
  const rg::Vec3 afterPinch = view->transform().position();
  world.Frames(3);
  EXPECT_NEAR(glm::length(view->transform().position() - afterPinch), 0.0f, 1e-4f) << "no jump";
  Queue(InputEvent::TouchMove(0, {400.0f, 360.0f}));
  world.Frame();
  EXPECT_LT(view->transform().position().x, afterPinch.x) << "the map follows the finger to the right";
}

TEST_F(MapCamera, WithoutACameraLookingAtTheMapNothingMoves) {
  Place(10.0f);
  view->transform().SetEulerAngles({-30.0f, 0.0f, 0.0f});  // looking up, away from the map
  const rg::Vec3 at = view->transform().position();
  Queue(InputEvent::Wheel(5.0f));
  Queue(InputEvent::TouchDown(0, kCentre));
  world.Frame();
  Queue(InputEvent::TouchMove(0, kCentre + rg::Vec2{50.0f, 0.0f}));
  world.Frame();
  EXPECT_EQ(view->transform().position(), at);
  EXPECT_FALSE(pan->viewSize().has_value());
}

}  // namespace
