// Lines, lights and the sky: a beam drawn between points, point lights that brighten what is near
// them (a muzzle flash, an explosion), and the sky's material whose properties content animates.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rg {

class Engine;

// A band through its points, in world space, drawn as a flat-lit strip `width` across.
class LineRenderer final : public Component {
  RG_COMPONENT(LineRenderer, Component)

  float width = 0.1f;
  Vec4 color{1.0f, 0.9f, 0.4f, 1.0f};

  int positionCount() const { return static_cast<int>(positions_.size()); }
  void SetPositionCount(int count);
  // An index outside 0 to positionCount() - 1 is logged and changes nothing.
  void SetPosition(int index, const Vec3& position);
  Vec3 GetPosition(int index) const;
  const std::vector<Vec3>& positions() const { return positions_; }

  static std::vector<LineRenderer*> Visible(const Engine& engine);
  // The same into a list the caller keeps: a frame's drawing allocates nothing once warm.
  static void Visible(const Engine& engine, std::vector<LineRenderer*>& out);

 private:
  std::vector<Vec3> positions_{Vec3(0.0f), Vec3(0.0f, 0.0f, 1.0f)};
};

// A point light: full `intensity` at its object, fading to nothing at `range`.
class Light final : public Component {
  RG_COMPONENT(Light, Component)

  Vec3 color{1.0f, 0.85f, 0.6f};
  float intensity = 1.0f;
  float range = 10.0f;

  // The strongest lights that are on, at most `limit`.
  static std::vector<Light*> Visible(const Engine& engine, size_t limit);
  // The same into a list the caller keeps, strongest first (the first found among equals).
  static void Visible(const Engine& engine, size_t limit, std::vector<Light*>& out);
};

// Named float properties of a look, as content sets and animates them ("_Rotation" of the sky).
class Material {
 public:
  explicit Material(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  void SetFloat(std::string_view property, float value) { floats_[std::string(property)] = value; }
  // 0 for a property never set.
  float GetFloat(std::string_view property) const;
  Vec4 tint{0.45f, 0.62f, 0.82f, 1.0f};

 private:
  std::string name_;
  std::map<std::string, float, std::less<>> floats_;
};

// The scene's sky: when set, its tint is the background behind everything the cameras see.
namespace RenderSettings {
const std::shared_ptr<Material>& skybox(const Engine& engine);
void SetSkybox(Engine& engine, std::shared_ptr<Material> material);
}  // namespace RenderSettings

}  // namespace rg
