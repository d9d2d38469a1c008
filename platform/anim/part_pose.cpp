/*
 * Turns clip curves into local transforms by way of offsets from a rest pose. Bind resolves curve
 * paths to shared targets and records their rest transforms; after that, an evaluation runs
 * BeginLayer, Add for the playing clips and EndLayer for each layer from the bottom up, then
 * Apply. The sums belong to the layer in hand, while the offsets in each target carry the result
 * from one layer to the next. Changing the order of layers therefore changes the pose.
 */
#include "platform/anim/part_pose.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"

#include <algorithm>
#include <cmath>

namespace rg {

Vec3 PartCurve::Sample(float t, bool loop) const {
  // A curve without keys gives the neutral offset: scale multiplies the rest, so its neutral value
  // is one, not zero.
  if (keys.empty()) return property == CurveProperty::Scale ? Vec3(1.0f) : Vec3(0.0f);
  if (keys.size() == 1) return keys.front().value;
  // Subtracting the floor also wraps negative times: -0.25 becomes 0.75.
  t = loop ? t - std::floor(t) : std::clamp(t, 0.0f, 1.0f);
  const Key& first = keys.front();
  const Key& last = keys.back();
  if (t < first.time || t >= last.time) {
    if (!loop) return t < first.time ? first.value : last.value;
    // Across the end of the loop, from the last key to the first one of the next pass.
    const float span = first.time + 1.0f - last.time;
    // With keys at 0.1 and 0.8 the gap is 0.3 long; t = 0.9 lies 0.1 into it, and t = 0.05,
    // already in the next pass, lies 0.25 into it.
    const float into = t >= last.time ? t - last.time : t + 1.0f - last.time;
    return span > 0.0f ? last.value + (first.value - last.value) * (into / span) : first.value;
  }
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t >= keys[i].time) continue;
    const Key& a = keys[i - 1];
    const Key& b = keys[i];
    const float span = b.time - a.time;
    return span > 0.0f ? a.value + (b.value - a.value) * ((t - a.time) / span) : b.value;
  }
  return last.value;
}

void PartPose::Bind(Transform& root, const std::vector<const AnimationClip*>& clips, const std::string& owner) {
  // Rest is read from the transforms as they stand, so binding again while a pose is applied makes
  // that pose the new rest.
  Unbind();
  bound_ = true;
  std::unordered_map<std::string, int> byPath;
  for (const AnimationClip* clip : clips) {
    if (!clip || firstCurve_.count(clip)) continue;
    // A clip's curves take consecutive entries from this index on. Add relies on it, so every
    // curve must push one entry, even for a missing part, and a bound clip's curve list must not
    // change.
    firstCurve_.emplace(clip, curveTargets_.size());
    for (const PartCurve& curve : clip->curves) {
      auto it = byPath.find(curve.path);
      if (it == byPath.end()) {
        Transform* part = root.Find(curve.path);
        if (!part) Log::Warning(owner + ": clip '" + clip->name + "' moves '" + curve.path + "', which is not there");
        int index = -1;
        if (part) {
          index = static_cast<int>(targets_.size());
          Target target;
          target.transform = part;
          target.restPosition = part->localPosition();
          target.restRotation = part->localRotation();
          target.restScale = part->localScale();
          targets_.push_back(target);
        }
        // A missing part is remembered as -1, so other curves on the same path neither search nor
        // warn again.
        it = byPath.emplace(curve.path, index).first;
      }
      curveTargets_.push_back(it->second);
      if (it->second >= 0) targets_[static_cast<size_t>(it->second)].moves[static_cast<int>(curve.property)] = true;
    }
  }
}

void PartPose::Unbind() {
  targets_.clear();
  curveTargets_.clear();
  firstCurve_.clear();
  bound_ = false;
}

void PartPose::BeginLayer() {
  // Only the sums are cleared; position, rotation and scale still hold the layers below, which
  // EndLayer blends over.
  for (Target& t : targets_) {
    t.sumPosition = Vec3(0.0f);
    t.sumRotation = Vec4(0.0f);
    t.sumScale = Vec3(0.0f);
    t.weight[0] = t.weight[1] = t.weight[2] = 0.0f;
  }
}

void PartPose::Add(const AnimationClip& clip, float normalizedTime, float weight) {
  if (weight <= 0.0f || clip.curves.empty()) return;
  const auto it = firstCurve_.find(&clip);
  if (it == firstCurve_.end()) return;
  for (size_t c = 0; c < clip.curves.size(); ++c) {
    const int index = curveTargets_[it->second + c];
    if (index < 0) continue;
    const PartCurve& curve = clip.curves[c];
    Target& t = targets_[static_cast<size_t>(index)];
    const Vec3 value = curve.Sample(normalizedTime, clip.loop);
    switch (curve.property) {
      case CurveProperty::Position: t.sumPosition += value * weight; break;
      case CurveProperty::Rotation: {
        // Offsets stay within a half turn of rest, so the sum of their quaternions is taken on
        // one side of the sphere.
        Quat q = Euler(value);
        if (q.w < 0.0f) q = -q;
        t.sumRotation += Vec4(q.x, q.y, q.z, q.w) * weight;
        break;
      }
      case CurveProperty::Scale: t.sumScale += value * weight; break;
    }
    t.weight[static_cast<int>(curve.property)] += weight;
  }
}

void PartPose::EndLayer(bool first) {
  for (Target& t : targets_) {
    // What a layer does not say of a part is rest (the first layer) or the layers below it.
    const float wp = std::min(t.weight[0], 1.0f);
    const float wr = std::min(t.weight[1], 1.0f);
    const float ws = std::min(t.weight[2], 1.0f);
    // Dividing by the weight gives the average, which then counts by the clamped weight. Offsets 2
    // and 6 at weights 0.3 and 0.1 sum to 1.2 and average 3; at 0.4 over rest that gives 1.2.
    const Vec3 position = t.weight[0] > 0.0f ? t.sumPosition / t.weight[0] : Vec3(0.0f);
    const Vec4 r = t.weight[1] > 0.0f ? t.sumRotation / t.weight[1] : Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    const float length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
    const Quat rotation = length > 0.0f ? Quat(r.w / length, r.x / length, r.y / length, r.z / length) : QuatIdentity();
    const Vec3 scale = t.weight[2] > 0.0f ? t.sumScale / t.weight[2] : Vec3(1.0f);
    // The first layer starts from rest, not from the previous evaluation, so offsets do not build
    // up over frames.
    const Vec3 basePosition = first ? Vec3(0.0f) : t.position;
    const Quat baseRotation = first ? QuatIdentity() : t.rotation;
    const Vec3 baseScale = first ? Vec3(1.0f) : t.scale;
    t.position = basePosition + (position - basePosition) * wp;
    t.rotation = wr > 0.0f ? Nlerp(baseRotation, rotation, wr) : baseRotation;
    t.scale = baseScale + (scale - baseScale) * ws;
  }
}

void PartPose::Apply() const {
  for (const Target& t : targets_) {
    Transform* part = t.transform.Get();
    if (!part) continue;
    // Written from the stored rest, not the current transform, so repeated calls do not drift.
    if (t.moves[0]) part->SetLocalPosition(t.restPosition + t.position);
    if (t.moves[1]) part->SetLocalRotation(t.restRotation * t.rotation);
    if (t.moves[2]) part->SetLocalScale(t.restScale * t.scale);
  }
}

}  // namespace rg
