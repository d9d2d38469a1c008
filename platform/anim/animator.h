// An animator: plays the states of its controller, moved from state to state by named
// parameters that the game's components set, and reports the root motion of each frame.
//
// Animators are evaluated once a frame, after the per-frame callbacks and routines and before
// the late callbacks, on game time (or real time, for interfaces that must move while the game
// stands still). If a component on the animator's object is an AnimatorMoveHandler, it is handed
// the frame's root motion and decides what to do with it; otherwise, with applyRootMotion on,
// the animator moves its object itself.
#pragma once

#include "platform/anim/animator_controller.h"
#include "platform/anim/part_pose.h"
#include "platform/core/component.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rg {

struct AnimatorStateInfo {
  std::string name;
  // Playing time in lengths of the state's motion: 0.5 halfway through the first pass, 2.25 a
  // quarter into the third loop.
  float normalizedTime = 0.0f;
  float length = 0.0f;  // seconds of one pass at speed 1
  bool loop = false;
  bool IsName(std::string_view stateName) const { return name == stateName; }
};

class AnimatorMoveHandler {
 public:
  virtual ~AnimatorMoveHandler() = default;
  virtual void OnAnimatorMove() = 0;
};

enum class AnimatorUpdateMode { Normal, UnscaledTime };

class Animator final : public Component {
  RG_COMPONENT(Animator, Component)

  Animator() = default;
  Animator(const Animator& other);  // the same controller and settings, started afresh
  Animator& operator=(const Animator&) = delete;  // copies only settings: renewed by a fresh copy

  // The controller's parameters start at their defaults. A parameter that the controller does
  // not declare is created by setting it (content may read parameters of its own, as a fade
  // overlay reads "In" and "Out"); reading one that was never set gives false or 0.
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }
  // Finds now the parts its clips move, which its first frame would do otherwise: for a machine
  // built asleep that wakes in the middle of a level (the fold into the car), so that the
  // waking frame does not build the binding. Nothing without a controller or once bound.
  void Prepare();

  bool applyRootMotion = true;
  float speed = 1.0f;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

  void SetFloat(std::string_view name, float value);
  // Moves the parameter towards `value` as a critically damped spring with the given damp time.
  void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
  float GetFloat(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  // A trigger stays set until a transition uses it or it is reset.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  // Whether the trigger is set; reading it this way uses it up, as a transition would.
  bool ConsumeTrigger(std::string_view name);
  bool HasParameter(std::string_view name) const;

  // Jumps to a state at once; CrossFade fades into it over `duration` seconds. An unknown state
  // is logged and changes nothing.
  void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0.0f);
  void CrossFade(std::string_view stateName, float duration, int layer = 0);

  // During a transition, the state being left.
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  bool IsInTransition(int layer) const;
  int layerCount() const { return static_cast<int>(layers_.size()); }

  // The root motion of the last evaluation, in world space.
  const Vec3& deltaPosition() const { return deltaPosition_; }
  const Quat& deltaRotation() const { return deltaRotation_; }

  // One evaluation over `dt` seconds; the engine calls this every frame.
  void Evaluate(float dt);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Playing {
    int state = -1;
    float time = 0.0f;  // normalised
  };
  struct LayerState {
    Playing current;
    Playing next;  // state -1: no transition
    float fadeElapsed = 0.0f;
    float fadeDuration = 0.0f;
  };
  struct Parameter {
    ParameterType type = ParameterType::Float;
    float value = 0.0f;
    float dampVelocity = 0.0f;
  };

  const AnimatorLayer* Layer(int layer) const;
  int FindState(const AnimatorLayer& layer, std::string_view name) const;
  bool ConditionsHold(const Transition& transition) const;
  void UseTriggers(const Transition& transition);
  void StartTransition(LayerState& state, int target, float duration);
  void TryTransitions(int layerIndex);
  // A motion's clips with their weights under the current parameters.
  using ClipWeights = std::array<std::pair<const AnimationClip*, float>, 2>;
  void Weights(const Motion& motion, ClipWeights& out) const;
  float MotionLength(const Motion& motion) const;
  void Advance(const AnimatorState& state, Playing& playing, float dt, float weight, bool rootMotion);
  void FireEvents(const AnimationClip& clip, float from, float to);
  Parameter& Param(std::string_view name, ParameterType type);
  const Parameter* FindParam(std::string_view name) const;

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<LayerState> layers_;
  std::map<std::string, Parameter, std::less<>> parameters_;
  Vec3 rootVelocity_{0.0f};  // the frame's blended root motion, local, per second
  float rootTurn_ = 0.0f;
  Vec3 deltaPosition_{0.0f};
  Quat deltaRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  // What the clips' curves do to the object's parts; bound at the first evaluation.
  void BindPose();
  PartPose pose_;
};

}  // namespace rg
