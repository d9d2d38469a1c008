/*
 * Turns a camera's pose and lens settings into matrices, maps points between world and screen, and
 * picks the engine's main camera. WorldToScreenPoint and ScreenPointToRay use the same
 * projection-times-view product, one forward and one inverted, so they undo each other only when
 * given the same screen size. Main keeps its last answer in g_main, shared by all engines, and
 * falls back on FindMain when that answer no longer holds.
 */
#include "platform/render/camera.h"

#include "platform/core/engine.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace rg {

RG_REGISTER(Camera)

Mat4 CameraMath::View(const Vec3& position, const Quat& rotation) {
  const Mat4 world = glm::translate(Mat4(1.0f), position) * glm::mat4_cast(rotation);
  return glm::inverse(world);
}

Mat4 CameraMath::Perspective(float fieldOfViewDegrees, float aspect, float nearPlane, float farPlane) {
  const float fov = Clamp(fieldOfViewDegrees, 1.0f, 179.0f);
  // A zero, negative or NaN aspect fails this test and becomes 1.
  const float ratio = aspect > 1e-4f ? aspect : 1.0f;
  const float zNear = std::max(nearPlane, 1e-3f);
  // Keeps the clip range from collapsing, which would divide by zero: near 0.3 with far 0.1 gives
  // far 0.3003.
  const float zFar = std::max(farPlane, zNear * 1.001f);
  return glm::perspectiveLH_NO(fov * kDeg2Rad, ratio, zNear, zFar);
}

Mat4 Camera::ViewMatrix() const { return CameraMath::View(transform().position(), transform().rotation()); }

Mat4 Camera::ProjectionMatrix(float aspect) const {
  return CameraMath::Perspective(fieldOfView, aspect, nearClipPlane, farClipPlane);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world, Vec2 screen) const {
  const float aspect = screen.y > 0.0f ? screen.x / screen.y : 1.0f;
  const Vec4 clip = ProjectionMatrix(aspect) * ViewMatrix() * Vec4(world, 1.0f);
  const float depth = glm::dot(world - transform().position(), transform().forward());
  // A point level with the camera has w near 0 and no place on the screen. Behind the camera w is
  // negative and x and y come out mirrored, so callers must check z first.
  if (std::abs(clip.w) < 1e-6f) return {0.0f, 0.0f, depth};
  const Vec2 ndc = Vec2(clip) / clip.w;
  return {(ndc.x * 0.5f + 0.5f) * screen.x, (ndc.y * 0.5f + 0.5f) * screen.y, depth};
}

void Camera::ScreenPointToRay(Vec2 point, Vec2 screen, Vec3& origin, Vec3& direction) const {
  const float aspect = screen.y > 0.0f ? screen.x / screen.y : 1.0f;
  const Mat4 inverse = glm::inverse(ProjectionMatrix(aspect) * ViewMatrix());
  // Undoes the mapping above: on a 1920 wide screen, x 1440 becomes 0.5.
  const Vec2 ndc(screen.x > 0.0f ? point.x / screen.x * 2.0f - 1.0f : 0.0f,
                 screen.y > 0.0f ? point.y / screen.y * 2.0f - 1.0f : 0.0f);
  const Vec4 nearPoint = inverse * Vec4(ndc, -1.0f, 1.0f);
  const Vec4 farPoint = inverse * Vec4(ndc, 1.0f, 1.0f);
  origin = Vec3(nearPoint) / nearPoint.w;
  const Vec3 to = Vec3(farPoint) / farPoint.w - origin;
  direction = glm::length(to) > 0.0f ? glm::normalize(to) : transform().forward();
}

namespace {

Camera* FindMain(const Engine& engine, bool& tagged) {
  Camera* found = nullptr;
  tagged = true;
  engine.ForEachWithTag("MainCamera", [&](GameObject& object) {
    // The walk over objects cannot stop early, so `found` turns the remaining visits into no-ops
    // and the first match wins.
    for (size_t i = 0; !found && i < object.components().size(); ++i)
      if (auto* camera = object.components()[i].get(); camera->Type().IsA(Camera::StaticType()))
        if (camera->IsActiveAndEnabled()) found = static_cast<Camera*>(camera);
  });
  if (found) return found;
  tagged = false;
  engine.ForEachObject([&](GameObject& object) {
    if (found || !object.activeInHierarchy()) return;
    for (size_t i = 0; !found && i < object.components().size(); ++i)
      if (auto* camera = object.components()[i].get(); camera->Type().IsA(Camera::StaticType()) && camera->enabled())
        found = static_cast<Camera*>(camera);
  });
  return found;
}

// Many readers ask for the main camera every frame (each enemy's health bar): it is looked for
// once a frame, and looked for again only when the one found stops qualifying.
struct MainCamera {
  const Engine* engine = nullptr;
  int frame = -1;
  Ref<Camera> camera;
  // Which of FindMain's two searches found the camera, hence which test it must keep passing.
  bool tagged = false;
};
MainCamera g_main;

}  // namespace

Camera* Camera::Main(const Engine& engine) {
  const int frame = engine.time().frameCount;
  if (g_main.engine == &engine && g_main.frame == frame) {
    // A null result is never reused: without a camera, each call searches again.
    Camera* cached = g_main.camera.Get();
    if (cached && (g_main.tagged ? cached->IsActiveAndEnabled() && cached->gameObject().CompareTag("MainCamera")
                                 : cached->enabled() && cached->gameObject().activeInHierarchy()))
      return cached;
  }
  bool tagged = false;
  Camera* found = FindMain(engine, tagged);
  g_main = {&engine, frame, found, tagged};
  return found;
}

}  // namespace rg
