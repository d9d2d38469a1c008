/*
 * Collects the lines and lights worth drawing and stores line points, material properties and the
 * sky's material. Each Visible that returns a vector wraps the one filling a caller's list, which
 * is cleared first. The sky's material lives in an engine system, so each engine has its own.
 */
#include "platform/render/lights.h"

#include "platform/core/engine.h"

#include <algorithm>

namespace rg {

RG_REGISTER(LineRenderer)
RG_REGISTER(Light)

void LineRenderer::SetPositionCount(int count) { positions_.resize(static_cast<size_t>(std::max(0, count)), Vec3(0.0f)); }

void LineRenderer::SetPosition(int index, const Vec3& position) {
  if (index < 0 || index >= positionCount()) {
    Log::Warning("LineRenderer on " + gameObject().name() + " has no point " + std::to_string(index));
    return;
  }
  positions_[static_cast<size_t>(index)] = position;
}

Vec3 LineRenderer::GetPosition(int index) const {
  // Unlike SetPosition, a bad index is not logged and reads as the origin.
  return index >= 0 && index < positionCount() ? positions_[static_cast<size_t>(index)] : Vec3(0.0f);
}

void LineRenderer::Visible(const Engine& engine, std::vector<LineRenderer*>& out) {
  out.clear();
  thread_local std::vector<LineRenderer*> own;  // one object's, kept between calls
  engine.ForEachObject([&out](GameObject& go) {
    if (!go.activeInHierarchy()) return;
    go.GetComponents(own);
    // One point spans no segment, so a line needs at least two.
    for (LineRenderer* r : own)
      if (r->enabled() && r->positionCount() > 1) out.push_back(r);
  });
}

std::vector<LineRenderer*> LineRenderer::Visible(const Engine& engine) {
  std::vector<LineRenderer*> out;
  Visible(engine, out);
  return out;
}

void Light::Visible(const Engine& engine, size_t limit, std::vector<Light*>& out) {
  out.clear();
  if (limit == 0) return;
  thread_local std::vector<Light*> own;  // one object's, kept between calls
  engine.ForEachObject([&out, limit](GameObject& go) {
    if (!go.activeInHierarchy()) return;
    go.GetComponents(own);
    for (Light* l : own) {
      if (!l->enabled() || l->intensity <= 0.0f || l->range <= 0.0f) continue;
      // After the lights at least as strong, so that equals keep the order they were found in.
      const auto at = std::upper_bound(out.begin(), out.end(), l->intensity,
                                       [](float intensity, const Light* other) { return intensity > other->intensity; });
      // The list stays sorted and never outgrows `limit` by more than one. With limit 2 and
      // intensities 5 and 3 held, another 3 would land at index 2 and is skipped, while a 4 goes
      // in at index 1 and the old 3 is popped.
      if (static_cast<size_t>(at - out.begin()) >= limit) continue;
      out.insert(at, l);
      if (out.size() > limit) out.pop_back();
    }
  });
}

std::vector<Light*> Light::Visible(const Engine& engine, size_t limit) {
  std::vector<Light*> out;
  Visible(engine, limit, out);
  return out;
}

float Material::GetFloat(std::string_view property) const {
  // The map's transparent comparison lets the view be looked up without building a string.
  const auto it = floats_.find(property);
  return it == floats_.end() ? 0.0f : it->second;
}

namespace {
class Sky final : public EngineSystem {
 public:
  explicit Sky(Engine&) {}
  std::shared_ptr<Material> material;
};
}  // namespace

const std::shared_ptr<Material>& RenderSettings::skybox(const Engine& engine) {
  // Returned by reference when there is no Sky, so it has to outlive the call.
  static const std::shared_ptr<Material> none;
  const Sky* sky = engine.FindSystem<Sky>();
  return sky ? sky->material : none;
}

void RenderSettings::SetSkybox(Engine& engine, std::shared_ptr<Material> material) {
  engine.System<Sky>().material = std::move(material);
}

}  // namespace rg
