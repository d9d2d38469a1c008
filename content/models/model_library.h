// The machines' looks and moves as a designer writes them: models in content/models/*.json (a
// tree of parts, each a pivot that may carry one shape) and clip sets in content/clips/*.json
// (clips with curves on those parts, root motion and events). Both are read by one loader that
// names the file and the path of every bad value ("rivet.json: parts[0].parts[2].size: expected
// 3 numbers"), once per engine, when a scene first asks for them.
//
// Model file: {"scale": 1, "materials": {"armour": [r, g, b]}, "parts": [PART, ...]}, where
// PART is {"name", "offset", "rotation", "scale", "shape", "size", "pivot", "material" or
// "color", "bevel", "taper", "thickness", "parts"}; only "name" is required, and a part without a
// shape is a bare joint. "offset" places the part's pivot in its parent, "pivot" is the point of
// the shape it turns about (the shape's centre is at minus it), "rotation" is in Euler degrees.
//
// Clip file: {"clips": [{"name", "length", "loop", "rootVelocity", "rootTurnSpeed",
// "events": [{"time", "call", "argument"}], "curves": [{"path", "position" | "rotation" |
// "scale": [[time, [x, y, z]], ...]}]}]}; times are fractions of the clip, paths run from the
// animated object ("Model/Hips/ThighL").
#pragma once

#include "platform/anim/animator_controller.h"
#include "platform/core/engine.h"
#include "platform/render/shape_renderer.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace content {

struct PartDesign {
  std::string name;
  rg::Vec3 offset{0.0f};
  rg::Vec3 rotation{0.0f};  // Euler degrees
  rg::Vec3 scale{1.0f};
  std::optional<rg::Shape> shape;
  rg::Vec3 size{1.0f};
  rg::Vec3 pivot{0.0f};
  rg::Vec4 color{1.0f};
  float bevel = 0.15f;
  float taper = 0.5f;
  float thickness = 0.25f;
  std::vector<PartDesign> parts;
};

struct ModelDesign {
  std::string name;  // the file's name without ".json"
  float scale = 1.0f;
  std::vector<PartDesign> parts;
};

using ClipSet = std::vector<std::shared_ptr<const rg::AnimationClip>>;

// Reading a text; on a bad value, nothing and the reason, prefixed by `file`.
std::optional<ModelDesign> ParseModel(const std::string& name, const std::string& text, std::string& error);
std::optional<ClipSet> ParseClips(const std::string& file, const std::string& text, std::string& error);

// Builds `design` under `parent` as one object named `name` (scaled by the model's scale) with
// its parts below it, each a child object with the part's shape; returns the model's object.
rg::GameObject* BuildModel(rg::Engine& engine, const ModelDesign& design, rg::Transform* parent,
                           const std::string& name = "Model");

// Every model and clip set of the content folder, read on first use and kept for the engine's life.
class ModelLibrary final : public rg::EngineSystem {
 public:
  explicit ModelLibrary(rg::Engine& engine);
  // Reads the files of another folder instead (tests, tools); the folder holds models/ and clips/.
  void Load(const std::string& contentFolder);

  // The model or clip that content names; a missing one is logged as an error and gives nothing.
  const ModelDesign* Model(const std::string& name) const;
  std::shared_ptr<const rg::AnimationClip> Clip(const std::string& set, const std::string& name) const;
  // A clip, or a silent one of a second that moves nothing when the set lacks it, so that a gap
  // in content costs the look and not the state machine that plays it.
  std::shared_ptr<const rg::AnimationClip> ClipOrStill(const std::string& set, const std::string& name) const;

  const std::map<std::string, ModelDesign>& models() const { return models_; }
  const std::map<std::string, ClipSet>& clipSets() const { return clips_; }
  // Every file that could not be read, with the reason.
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  std::map<std::string, ModelDesign> models_;
  std::map<std::string, ClipSet> clips_;
  std::vector<std::string> problems_;
};

}  // namespace content
