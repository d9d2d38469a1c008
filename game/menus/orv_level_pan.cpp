#include "game/menus/orv_level_pan.h"

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_system.h"

#include <cmath>

RG_REGISTER(Orv_LevelPan, RG_METHOD(zoom))

namespace {

// Below this the view runs (nearly) parallel to the map and no point of it is under the pointer.
constexpr float kMinDownward = 1e-4f;

float HalfViewTangent(const rg::Camera& camera) {
  return std::tan(rg::Clamp(camera.fieldOfView, 1.0f, 179.0f) * 0.5f * rg::kDeg2Rad);
}

// Distance along `direction` from `origin` to the map plane; none when the ray never meets it.
std::optional<float> ToMap(const rg::Vec3& origin, const rg::Vec3& direction, float mapHeight) {
  if (direction.y > -kMinDownward) return std::nullopt;
  const float distance = (mapHeight - origin.y) / direction.y;
  if (distance <= 0.0f) return std::nullopt;
  return distance;
}

}  // namespace

rg::Camera* Orv_LevelPan::MapCamera() const { return rg::Camera::Main(engine()); }

std::optional<float> Orv_LevelPan::viewSize() const {
  const rg::Camera* camera = MapCamera();
  if (!camera) return std::nullopt;
  const rg::Transform& view = camera->transform();
  const auto distance = ToMap(view.position(), view.forward(), mapHeight);
  if (!distance) return std::nullopt;
  return *distance * HalfViewTangent(*camera);
}

std::optional<rg::Vec3> Orv_LevelPan::MapPointAt(rg::Vec2 screen) const {
  const rg::Camera* camera = MapCamera();
  if (!camera) return std::nullopt;
  const rg::UISystem* ui = engine().FindSystem<rg::UISystem>();
  const rg::Vec2 size = ui ? ui->screenSize() : rg::UISystem::kDefaultScreenSize;
  if (size.x <= 0.0f || size.y <= 0.0f) return std::nullopt;
  rg::Vec3 origin{0.0f};
  rg::Vec3 direction{0.0f};
  camera->ScreenPointToRay(screen, size, origin, direction);
  const auto distance = ToMap(origin, direction, mapHeight);
  if (!distance) return std::nullopt;
  return origin + direction * *distance;
}

void Orv_LevelPan::zoom(float increment) {
  rg::Camera* camera = MapCamera();
  const auto size = viewSize();
  if (!camera || !size) return;
  const float wanted = rg::Clamp(*size - increment, zoomOutMin, zoomOutMax);
  rg::Transform& view = camera->transform();
  // The distance to the map scales with the size: the same field of view shows less of it.
  const float tangent = HalfViewTangent(*camera);
  const float moveBy = (*size - wanted) / tangent;
  view.SetPosition(view.position() + view.forward() * moveBy);
}

rg::Vec2 Orv_LevelPan::PrimaryPointer() const {
  if (rg::Input::touchCount() > 0) return rg::Input::GetTouch(0).position;
  const rg::Vec3 mouse = rg::Input::mousePosition();
  return {mouse.x, mouse.y};
}

void Orv_LevelPan::Update() {
  const bool touched = rg::Input::touchCount() > 0;
  const bool wentDown = rg::Input::GetMouseButtonDown(0) ||
                        (touched && rg::Input::GetTouch(0).phase == rg::TouchPhase::Began);
  const bool pinching = rg::Input::touchCount() == 2;
  // The finger left on the map after a pinch drags from where it is now: the point it first
  // touched has moved away under the zoom, and the map would jump to catch it up.
  if (wentDown || (wasPinching_ && !pinching)) {
    if (const auto point = MapPointAt(PrimaryPointer())) touchStart = *point;
  }
  wasPinching_ = pinching;

  if (pinching) {
    const rg::Touch& a = rg::Input::GetTouch(0);
    const rg::Touch& b = rg::Input::GetTouch(1);
    const float before = glm::length((a.position - a.deltaPosition) - (b.position - b.deltaPosition));
    const float now = glm::length(a.position - b.position);
    zoom((now - before) * kPinchScale);
  } else if (rg::Input::GetMouseButton(0) || touched) {
    if (rg::Camera* camera = MapCamera()) {
      if (const auto point = MapPointAt(PrimaryPointer())) {
        rg::Transform& view = camera->transform();
        view.SetPosition(view.position() + (touchStart - *point));
      }
    }
  }
  zoom(rg::Input::GetAxis("Mouse ScrollWheel"));
}
