// What an animator plays: clips, the states that play them and the transitions between states,
// decided by named parameters. Content builds these descriptions; animators share them.
#pragma once

#include "platform/core/math.h"
#include "platform/core/type_info.h"

#include <memory>
#include <string>
#include <vector>

namespace rg {

// A curve on one property of one part of the animated object, keyed at normalised times (0 at
// the start of the clip, 1 at its end) and read linearly between keys; a looping clip runs from
// its last key back to its first. Values are offsets from the part's rest pose (the pose it had
// when the clip first played on it), so that one walk serves robots of many builds: a position
// adds to the rest position, a rotation (Euler degrees) turns after the rest rotation, a scale
// multiplies the rest scale.
enum class CurveProperty : uint8_t { Position, Rotation, Scale };

struct PartCurve {
  struct Key {
    float time = 0.0f;
    Vec3 value{0.0f};
  };
  std::string path;  // of the part below the animated object: "Model/Hips/ThighL"
  CurveProperty property = CurveProperty::Rotation;
  std::vector<Key> keys;  // by rising time

  Vec3 Sample(float normalizedTime, bool loop) const;
};

// A clip, as far as the game can see it: how long it lasts, whether it loops, how it carries
// its object (root motion, in the object's own space) and the events it raises on the way.
struct AnimationClip {
  struct Event {
    float time = 0.0f;  // normalised: 0 at the start of the clip, 1 at its end
    std::string function;
    Arg argument;
  };

  std::string name;
  float length = 1.0f;  // seconds
  bool loop = true;
  Vec3 rootVelocity{0.0f};    // units per second
  float rootTurnSpeed = 0.0f;  // degrees per second about the object's up axis
  std::vector<Event> events;
  std::vector<PartCurve> curves;  // what the clip moves; none: it only times and carries
};

// A state plays one clip, or blends clips by a float parameter (idle, walk and run by speed).
struct Motion {
  struct Blend {
    float threshold = 0.0f;
    std::shared_ptr<const AnimationClip> clip;
  };
  std::shared_ptr<const AnimationClip> clip;
  std::string blendParameter;
  std::vector<Blend> blends;  // by rising threshold

  static Motion Clip(std::shared_ptr<const AnimationClip> clip) { return {std::move(clip), {}, {}}; }
  static Motion BlendBy(std::string parameter, std::vector<Blend> blends) {
    return {nullptr, std::move(parameter), std::move(blends)};
  }
};

struct AnimatorState {
  std::string name;
  Motion motion;
  float speed = 1.0f;
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

// A condition on a parameter: If and IfNot read a bool or a trigger, the others compare a
// number with `threshold`.
struct Condition {
  std::string parameter;
  ConditionMode mode = ConditionMode::If;
  float threshold = 0.0f;
};

struct Transition {
  std::string from;  // empty: from any state
  std::string to;
  std::vector<Condition> conditions;
  // With an exit time the transition waits until the source state has played that far
  // (normalised, 0.9 is near the end of its clip); without one only the conditions count.
  bool hasExitTime = false;
  float exitTime = 1.0f;
  float duration = 0.1f;  // seconds of cross-fade
  bool canTransitionToSelf = false;
};

enum class ParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  ParameterType type = ParameterType::Float;
  float defaultValue = 0.0f;
};

struct AnimatorLayer {
  std::string name;
  std::vector<AnimatorState> states;
  std::string defaultState;  // empty: the first state
  std::vector<Transition> transitions;  // tried in order
};

struct AnimatorController {
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorLayer> layers;

  // Every transition and default state names a state of its layer, every blend names a
  // parameter, and no clip lasts zero seconds. Problems are described, one a line.
  std::vector<std::string> Check() const;
};

}  // namespace rg
