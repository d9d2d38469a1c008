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
  const float ratio = aspect > 1e-4f ? aspect : 1.0f;
  const float zNear = std::max(nearPlane, 1e-3f);
  const float zFar = std::max(farPlane, zNear * 1.001f);
  return glm::perspectiveLH_NO(fov * kDeg2Rad, ratio, zNear, zFar);
}

Mat4 Camera::ViewMatrix() const { return CameraMath::View(transform().position(), transform().rotation()); }

Mat4 Camera::ProjectionMatrix(float aspect) const {
  return CameraMath::Perspective(fieldOfView, aspect, nearClipPlane, farClipPlane);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world, Vec2 screenPixels) const {
  const float aspect = screenPixels.y > 0.0f ? screenPixels.x / screenPixels.y : 1.0f;
  const Vec4 eye = ViewMatrix() * Vec4(world, 1.0f);
  const Vec4 clip = ProjectionMatrix(aspect) * eye;
  // A point in the camera's own plane has no screen position; keep it finite.
  const float w = std::fabs(clip.w) > 1e-6f ? clip.w : 1e-6f;
  const Vec2 ndc(clip.x / w, clip.y / w);
  return {(ndc.x + 1.0f) * 0.5f * screenPixels.x, (ndc.y + 1.0f) * 0.5f * screenPixels.y, eye.z};
}

Camera* Camera::Main(const Engine& engine) {
  for (GameObject* tagged : engine.FindGameObjectsWithTag("MainCamera"))
    for (Camera* camera : tagged->GetComponents<Camera>())
      if (camera->IsActiveAndEnabled()) return camera;
  for (Camera* camera : engine.FindObjectsOfType<Camera>())
    if (camera->enabled()) return camera;
  return nullptr;
}

}  // namespace rg
