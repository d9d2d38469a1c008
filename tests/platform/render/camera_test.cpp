// The camera's maths and which camera the window draws from.
#include "platform/render/render.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

using namespace rg;

namespace {

// Where a world point lands in normalised device coordinates, and its clip w.
struct Landing {
  Vec3 ndc;
  float w;
};
Landing Land(const Mat4& viewProjection, const Vec3& world) {
  const Vec4 clip = viewProjection * Vec4(world, 1.0f);
  return {Vec3(clip) / clip.w, clip.w};
}

TEST(CameraMath, PointsLandWhereTheLeftHandedFrameSays) {
  // A camera at (0, 2, -10) turned 90 degrees to the right looks along +x.
  const Vec3 eye(0.0f, 2.0f, -10.0f);
  const Quat turn = Euler(0.0f, 90.0f, 0.0f);
  const Mat4 vp = CameraMath::Perspective(60.0f, 16.0f / 9.0f, 0.3f, 1000.0f) * CameraMath::View(eye, turn);
  const Vec3 ahead = eye + turn * Vectors::forward * 10.0f;
  const Vec3 right = turn * Vectors::right;
  struct Case {
    const char* what;
    Vec3 point;
    float x;  // sign of the expected ndc x (0: at the centre)
    float y;
  } cases[] = {
      {"straight ahead", ahead, 0.0f, 0.0f},
      {"to the right", ahead + right * 2.0f, 1.0f, 0.0f},
      {"to the left", ahead - right * 2.0f, -1.0f, 0.0f},
      {"above", ahead + Vectors::up * 2.0f, 0.0f, 1.0f},
      {"below", ahead + Vectors::down * 2.0f, 0.0f, -1.0f},
  };
  for (const Case& c : cases) {
    const Landing l = Land(vp, c.point);
    EXPECT_GT(l.w, 0.0f) << c.what;
    for (const auto& [got, sign] : {std::pair{l.ndc.x, c.x}, std::pair{l.ndc.y, c.y}}) {
      if (sign == 0.0f) {
        EXPECT_NEAR(got, 0.0f, 1e-4f) << c.what;
      } else {
        EXPECT_GT(got * sign, 0.05f) << c.what;
        EXPECT_LT(got * sign, 1.0f) << c.what << " is off the screen";
      }
    }
    EXPECT_GT(l.ndc.z, -1.0f) << c.what;
    EXPECT_LT(l.ndc.z, 1.0f) << c.what;
  }
  // Behind the camera is behind it, not mirrored in front.
  EXPECT_LT(Land(vp, eye - turn * Vectors::forward * 5.0f).w, 0.0f);
}

TEST(CameraMath, TheClipPlanesBoundTheDepthRange) {
  const Mat4 vp = CameraMath::Perspective(60.0f, 1.0f, 0.5f, 100.0f) * CameraMath::View(Vec3(0.0f), QuatIdentity());
  EXPECT_NEAR(Land(vp, {0.0f, 0.0f, 0.5f}).ndc.z, -1.0f, 1e-4f);
  EXPECT_NEAR(Land(vp, {0.0f, 0.0f, 100.0f}).ndc.z, 1.0f, 1e-3f);
  // The field of view is the vertical one: a point at half its angle above the axis is at the top edge.
  const float halfAngle = 30.0f * kDeg2Rad;
  EXPECT_NEAR(Land(vp, {0.0f, std::tan(halfAngle) * 10.0f, 10.0f}).ndc.y, 1.0f, 1e-4f);
}

TEST(CameraMath, NonsenseSettingsStillMakeAFiniteProjection) {
  const struct {
    float fov, aspect, nearPlane, farPlane;
  } cases[] = {{0.0f, 1.0f, 0.3f, 1000.0f}, {200.0f, 1.0f, 0.3f, 1000.0f}, {60.0f, 0.0f, 0.3f, 1000.0f},
               {60.0f, 1.0f, 0.0f, 1000.0f}, {60.0f, 1.0f, 5.0f, 5.0f}, {60.0f, -2.0f, -1.0f, -10.0f}};
  for (const auto& c : cases) {
    const Mat4 p = CameraMath::Perspective(c.fov, c.aspect, c.nearPlane, c.farPlane);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(p[i][j])) << c.fov << " " << c.aspect << " " << c.nearPlane;
  }
}

TEST(Camera, TheMainCameraIsTheTaggedOneThatCanShow) {
  testing_support::TestWorld world;
  Engine& engine = world.engine();
  EXPECT_EQ(Camera::Main(engine), nullptr);

  Camera* first = engine.CreateObject("First")->AddComponent<Camera>();
  Camera* tagged = engine.CreateObject("Tagged")->AddComponent<Camera>();
  tagged->gameObject().SetTag("MainCamera");
  EXPECT_EQ(Camera::Main(engine), tagged);

  tagged->SetEnabled(false);
  EXPECT_EQ(Camera::Main(engine), first) << "a disabled camera shows nothing";
  tagged->SetEnabled(true);
  tagged->gameObject().SetActive(false);
  EXPECT_EQ(Camera::Main(engine), first) << "nor does one on an inactive object";
  first->SetEnabled(false);
  EXPECT_EQ(Camera::Main(engine), nullptr);
}

TEST(ShapeRenderer, OnlyActiveEnabledRenderersAreDrawnInTheirObjectsFrame) {
  testing_support::TestWorld world;
  Engine& engine = world.engine();
  GameObject* parent = engine.CreateObject("Parent");
  parent->transform().SetPosition({10.0f, 0.0f, 0.0f});
  parent->transform().SetRotation(Euler(0.0f, 90.0f, 0.0f));
  GameObject* child = engine.CreateObject("Child", &parent->transform());
  child->transform().SetLocalPosition({0.0f, 1.0f, 0.0f});
  auto* shown = child->AddComponent<ShapeRenderer>();
  shown->center = {0.0f, 0.0f, 2.0f};  // two ahead of the child: the parent's forward is +x
  auto* disabled = engine.CreateObject("Off")->AddComponent<ShapeRenderer>();
  disabled->SetEnabled(false);
  GameObject* hidden = engine.CreateObject("Hidden");
  hidden->AddComponent<ShapeRenderer>();
  hidden->SetActive(false);

  const auto visible = ShapeRenderer::Visible(engine);
  ASSERT_EQ(visible.size(), 1u);
  EXPECT_EQ(visible[0], shown);
  const Vec3 centre = Vec3(shown->ShapeToWorld() * Vec4(0.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_NEAR(centre.x, 12.0f, 1e-4f);
  EXPECT_NEAR(centre.y, 1.0f, 1e-4f);
  EXPECT_NEAR(centre.z, 0.0f, 1e-4f);
}

// The window lights the scene with the strongest few point lights that are on: a flash of 3
// beats a lamp of 1; among equals the first in the scene wins; lights that are off, dark, of no
// reach or on a hidden object never count.
TEST(Light, TheStrongestLightsThatAreOnLightTheSceneFirstFoundFirstAmongEquals) {
  testing_support::TestWorld world;
  Engine& engine = world.engine();
  const auto light = [&](const char* name, float intensity, float range = 10.0f) {
    auto* l = engine.CreateObject(name)->AddComponent<Light>();
    l->intensity = intensity;
    l->range = range;
    return l;
  };
  Light* lampA = light("LampA", 1.0f);
  Light* flash = light("Flash", 3.0f);
  Light* lampB = light("LampB", 1.0f);
  Light* dim = light("Dim", 0.5f);
  light("Dark", 0.0f);
  light("NoReach", 5.0f, 0.0f);
  light("Off", 4.0f)->SetEnabled(false);
  light("Hidden", 6.0f)->gameObject().SetActive(false);

  const struct {
    size_t limit;
    std::vector<Light*> expected;
  } cases[] = {
      {0, {}},
      {1, {flash}},
      {2, {flash, lampA}},
      {3, {flash, lampA, lampB}},
      {8, {flash, lampA, lampB, dim}},
  };
  std::vector<Light*> kept;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    EXPECT_EQ(Light::Visible(engine, c.limit), c.expected);
    Light::Visible(engine, c.limit, kept);
    EXPECT_EQ(kept, c.expected) << "a kept list is filled anew";
  }
}

}  // namespace

namespace {

// Screen points and rays are each other's inverse: a point ahead lands where the ray through
// it comes from, the centre of the screen looks straight ahead, and what is behind says so.
TEST(Camera, ScreenPointsAndRaysMeetTheWorldWhereTheViewSeesIt) {
  testing_support::TestWorld world;
  GameObject* eye = world.engine().CreateObject("Eye");
  eye->transform().SetPosition({1.0f, 2.0f, 3.0f});
  eye->transform().SetRotation(Euler(10.0f, 30.0f, 0.0f));
  auto* camera = eye->AddComponent<Camera>();
  const Vec2 screen(1280.0f, 720.0f);

  Vec3 origin, direction;
  camera->ScreenPointToRay(screen * 0.5f, screen, origin, direction);
  EXPECT_GT(glm::dot(direction, eye->transform().forward()), 0.9999f);

  for (const Vec2 pixel : {Vec2(100.0f, 600.0f), Vec2(1200.0f, 20.0f), Vec2(640.0f, 360.0f)}) {
    camera->ScreenPointToRay(pixel, screen, origin, direction);
    const Vec3 seen = origin + direction * 25.0f;
    const Vec3 back = camera->WorldToScreenPoint(seen, screen);
    EXPECT_NEAR(back.x, pixel.x, 0.05f);
    EXPECT_NEAR(back.y, pixel.y, 0.05f);
    EXPECT_GT(back.z, 15.0f) << "in front, by its depth along the view";
  }
  const Vec3 behind = eye->transform().position() - eye->transform().forward() * 5.0f;
  EXPECT_LT(camera->WorldToScreenPoint(behind, screen).z, 0.0f);
}

}  // namespace
