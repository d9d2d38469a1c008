/*
 * Draws one dot for each enabled marker near the target and moves the dots every frame after the
 * frame's updates. Markers add and remove themselves in a list held by the engine, so they need no
 * reference to a map. Each LateUpdate first drops dots whose marker has gone, then walks that
 * list, making dots that are lacking and placing or hiding each by what MapPoint answers.
 */
#include "platform/packages/minimap/minimap.h"

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

#include <algorithm>

namespace rg {

RG_REGISTER(MinimapMarker, RG_METHOD(RemoveMinimapMarker))
RG_REGISTER(Minimap)

namespace {
// The markers that are on, in the order they came on.
class MinimapMarkers final : public EngineSystem {
 public:
  explicit MinimapMarkers(Engine&) {}
  std::vector<Ref<MinimapMarker>> markers;
};
}  // namespace

void MinimapMarker::OnEnable() { engine().System<MinimapMarkers>().markers.emplace_back(this); }

void MinimapMarker::OnDisable() {
  // FindSystem may give null, and then there is no list to leave. The same pass sweeps out
  // references whose marker no longer exists.
  if (auto* registry = engine().FindSystem<MinimapMarkers>())
    std::erase_if(registry->markers, [this](const Ref<MinimapMarker>& m) { return !m || m.Get() == this; });
}

void MinimapMarker::RemoveMinimapMarker() { SetEnabled(false); }

GameObject* Minimap::MakeIcon(const char* name, const Vec4& color, float size) {
  GameObject* icon = engine().CreateObject(name, &transform());
  icon->AddComponent<RectTransform>()->Place(Vec2(0.5f), Vec2(0.0f), Vec2(size));
  icon->AddComponent<Image>()->SetColor(color);
  return icon;
}

bool Minimap::MapPoint(const Vec3& world, Vec2& onMap) const {
  const Transform* centre = target.Get();
  const auto* rect = GetComponent<RectTransform>();
  if (!centre || !rect || !(worldRadius > 0.0f)) return false;
  // World x and z become map x and y; height is ignored. With a radius of 60 and a map 200 wide, a
  // marker 30 units along x lands at 30 / 60 * 100 = 50. Turning by minus the target's yaw keeps
  // its heading at the top.
  Vec3 offset = world - centre->position();
  if (rotateWithTarget) offset = Euler(0.0f, -centre->eulerAngles().y, 0.0f) * offset;
  const Vec2 flat(offset.x, offset.z);
  const Vec2 half = rect->sizeDelta * 0.5f;
  onMap = flat / worldRadius * half;
  return glm::length(flat) <= worldRadius;
}

void Minimap::LateUpdate() {
  if (!centre_) centre_ = MakeIcon("MinimapTarget", targetColor, 12.0f);
  // Runs before the list is looked up, so stale dots go even when there is no list.
  std::erase_if(dots_, [](Dot& dot) {
    const MinimapMarker* marker = dot.marker.Get();
    if (marker && marker->IsActiveAndEnabled()) return false;
    if (GameObject* icon = dot.icon.Get()) Engine::Current().Destroy(icon);
    return true;
  });
  const auto* registry = engine().FindSystem<MinimapMarkers>();
  if (!registry) return;
  for (const Ref<MinimapMarker>& entry : registry->markers) {
    MinimapMarker* marker = entry.Get();
    if (!marker || !marker->IsActiveAndEnabled()) continue;
    auto it = std::find_if(dots_.begin(), dots_.end(), [&](const Dot& d) { return d.marker.Get() == marker; });
    if (it == dots_.end()) {
      dots_.push_back({marker, MakeIcon("MinimapDot", marker->color, marker->size)});
      // push_back may move the dots in memory, so the iterator is taken afresh.
      it = dots_.end() - 1;
    }
    GameObject* icon = it->icon.Get();
    if (!icon) continue;
    Vec2 onMap;
    const bool inside = MapPoint(marker->transform().position(), onMap);
    icon->SetActive(inside);
    if (inside) icon->GetComponent<RectTransform>()->SetAnchoredPosition(onMap);
  }
}

// Dots are only hidden here, not dropped; the next LateUpdate shows those within the radius again.
void Minimap::OnDisable() {
  for (Dot& dot : dots_)
    if (GameObject* icon = dot.icon.Get()) icon->SetActive(false);
}

}  // namespace rg
