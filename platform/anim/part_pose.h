// The pose that clips give the parts of an animated object: the parts their curves name, bound
// once by path, then each evaluation the weighted sum of what the playing clips say, written to
// the parts' local transforms. Layers after the first override the parts they animate, by the
// weight they have on them (a hit reaction fading in over the walk).
//
// Binding allocates; evaluation does not. Only what some clip animates is written: a part whose
// rotation no clip turns keeps whatever the game's code gives it.
#pragma once

#include "platform/anim/animator_controller.h"
#include "platform/core/component.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace rg {

class PartPose {
 public:
  // Binds the parts that `clips` name below `root`, their current local transforms as the rest
  // pose. A part that is not there is reported once, by `owner`'s name, and left out.
  void Bind(Transform& root, const std::vector<const AnimationClip*>& clips, const std::string& owner);
  void Unbind();
  bool bound() const { return bound_; }
  // Whether any bound clip moves a part; without that, nothing here needs to run.
  bool animates() const { return !targets_.empty(); }

  void BeginLayer();
  // Adds `clip` at `normalizedTime` (looping or held at its end as the clip says) with `weight`.
  void Add(const AnimationClip& clip, float normalizedTime, float weight);
  // The layer's sum becomes the pose (the first layer) or overrides it where it has weight.
  void EndLayer(bool first);
  // Writes the pose to the parts that are still there.
  void Apply() const;

 private:
  struct Target {
    Ref<Transform> transform;
    Vec3 restPosition{0.0f};
    Quat restRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 restScale{1.0f};
    bool moves[3] = {false, false, false};  // by CurveProperty
    // The pose, as offsets from rest.
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 scale{1.0f};
    // The layer being summed, and its weights per property.
    Vec3 sumPosition{0.0f};
    Vec4 sumRotation{0.0f};
    Vec3 sumScale{0.0f};
    float weight[3] = {0.0f, 0.0f, 0.0f};
  };

  std::vector<Target> targets_;
  std::vector<int> curveTargets_;  // per curve of each bound clip: its target, or -1
  std::unordered_map<const AnimationClip*, size_t> firstCurve_;
  bool bound_ = false;
};

}  // namespace rg
