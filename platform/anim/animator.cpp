/*
 * Runs layered state machines that choose, blend and time animation clips. The engine system calls
 * Evaluate on each enabled animator; for every layer, TryTransitions may start a fade, then
 * Advance moves the playing states' time, adds their weighted clips to the pose, sums root motion
 * and sends events. Parameters, stored by name as floats, drive both the transitions and the
 * blends. layers_ runs parallel to the controller's layers and is rebuilt by SetController. Since
 * event receivers may swap the controller or destroy the animator, Evaluate rechecks both before
 * going on.
 */
#include "platform/anim/animator.h"

#include "platform/core/engine.h"

#include <algorithm>
#include <cmath>

namespace rg {

RG_REGISTER(Animator)

namespace {

// Evaluates the enabled animators of active objects, in the order they were enabled.
class AnimationSystem final : public EngineSystem {
 public:
  // Room for the animators of a level and the parts it shows later (a robot's car parts come
  // on when it changes), so that one enabled mid-fight finds its place made.
  static constexpr size_t kRoom = 512;
  explicit AnimationSystem(Engine&) { animators_.reserve(kRoom); }
  void Add(Animator& animator) { animators_.push_back(&animator); }
  // Clears the entry instead of erasing it, because AfterUpdate may be walking the list by index;
  // the empty places are swept out at the end of that walk. An animator disabled and enabled again
  // during the walk lands behind count, so it is not evaluated twice in one frame.
  void Remove(Animator& animator) {
    for (Ref<Animator>& entry : animators_)
      if (entry.Get() == &animator) entry = nullptr;
  }

  void AfterUpdate() override {
    // Handlers may enable, disable or destroy animators; those added now wait for the next frame.
    const size_t count = animators_.size();
    for (size_t i = 0; i < count && i < animators_.size(); ++i) {
      Animator* animator = animators_[i].Get();
      if (!animator) continue;
      const float dt = animator->updateMode == AnimatorUpdateMode::Normal ? Time::deltaTime() : Time::unscaledDeltaTime();
      animator->Evaluate(dt);
      // With no time passed the pose has still been evaluated, but nothing moves and no move
      // handler is called.
      if (dt <= 0.0f) continue;
      ApplyRootMotion(*animator);
    }
    std::erase_if(animators_, [](const Ref<Animator>& entry) { return !entry; });
  }

 private:
  // Any active OnAnimatorMove handler takes the movement over, whatever applyRootMotion says; the
  // default movement below is for objects without one.
  static void ApplyRootMotion(Animator& animator) {
    const Ref<Animator> alive = &animator;
    bool handled = false;
    // By index: a handler may add components; no list is made for the walk.
    const GameObject& object = animator.gameObject();
    for (size_t i = 0; i < object.components().size(); ++i) {
      Component* component = object.components()[i].get();
      auto* handler = dynamic_cast<AnimatorMoveHandler*>(component);
      if (!handler || !component->IsActiveAndEnabled()) continue;
      handled = true;
      handler->OnAnimatorMove();
      if (!alive) return;
    }
    if (handled || !animator.applyRootMotion) return;
    Transform& t = animator.transform();
    // deltaPosition is already in world axes. The turn is multiplied on the left, so it goes
    // around the world's up axis even when the object is tilted.
    t.SetPositionAndRotation(t.position() + animator.deltaPosition(), animator.deltaRotation() * t.rotation());
  }

  std::vector<Ref<Animator>> animators_;
};

}  // namespace

// Collects every problem instead of stopping at the first. SetController only logs them and uses
// the controller all the same, so the evaluation has to cope with unknown states and null clips.
std::vector<std::string> AnimatorController::Check() const {
  std::vector<std::string> problems;
  auto hasParameter = [&](const std::string& name) {
    return std::any_of(parameters.begin(), parameters.end(), [&](const AnimatorParameter& p) { return p.name == name; });
  };
  for (const AnimatorLayer& layer : layers) {
    auto hasState = [&](const std::string& name) {
      return std::any_of(layer.states.begin(), layer.states.end(), [&](const AnimatorState& s) { return s.name == name; });
    };
    const std::string where = "layer '" + layer.name + "': ";
    if (layer.states.empty()) problems.push_back(where + "has no states");
    if (!layer.defaultState.empty() && !hasState(layer.defaultState))
      problems.push_back(where + "no default state '" + layer.defaultState + "'");
    for (const Transition& t : layer.transitions) {
      if (!t.from.empty() && !hasState(t.from)) problems.push_back(where + "a transition leaves unknown state '" + t.from + "'");
      if (!hasState(t.to)) problems.push_back(where + "a transition enters unknown state '" + t.to + "'");
      // TryTransitions passes over such a transition, so it would never be taken.
      if (t.conditions.empty() && !t.hasExitTime) problems.push_back(where + "the transition to '" + t.to + "' has nothing to wait for");
      for (const Condition& c : t.conditions)
        if (!hasParameter(c.parameter)) problems.push_back(where + "a transition reads unknown parameter '" + c.parameter + "'");
    }
    for (const AnimatorState& state : layer.states) {
      const Motion& m = state.motion;
      std::vector<const AnimationClip*> clips;
      if (m.clip) clips.push_back(m.clip.get());
      // Null clips are pushed as well, so that the loop below reports them.
      for (const Motion::Blend& b : m.blends) clips.push_back(b.clip.get());
      if (clips.empty()) problems.push_back(where + "state '" + state.name + "' plays nothing");
      if (!m.blends.empty() && !hasParameter(m.blendParameter))
        problems.push_back(where + "state '" + state.name + "' blends by unknown parameter '" + m.blendParameter + "'");
      for (const AnimationClip* clip : clips)
        if (!clip || !(clip->length > 0.0f)) problems.push_back(where + "state '" + state.name + "' has a clip without length");
    }
  }
  return problems;
}

Animator::Animator(const Animator& other)
    : Component(other), applyRootMotion(other.applyRootMotion), speed(other.speed), updateMode(other.updateMode) {
  // The copy shares the controller but starts afresh, with default parameters and default states;
  // the pose is bound anew to its own transform.
  SetController(other.controller_);
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  pose_.Unbind();
  layers_.clear();
  // Values set under the previous controller are lost, and so are those set before the first one:
  // parameters start from the controller's defaults.
  parameters_.clear();
  if (!controller_) return;
  for (const std::string& problem : controller_->Check()) Log::Error("Animator on " + gameObject().name() + ": " + problem);
  for (const AnimatorParameter& p : controller_->parameters) parameters_[p.name] = {p.type, p.defaultValue, 0.0f};
  for (const AnimatorLayer& layer : controller_->layers) {
    LayerState state;
    // Without a named default the first state plays. An unknown name or an empty layer gives -1,
    // and Evaluate skips the layer while that lasts.
    state.current.state = layer.defaultState.empty() ? (layer.states.empty() ? -1 : 0) : FindState(layer, layer.defaultState);
    layers_.push_back(state);
  }
}

void Animator::OnEnable() { engine().System<AnimationSystem>().Add(*this); }

void Animator::OnDisable() {
  if (auto* system = engine().FindSystem<AnimationSystem>()) system->Remove(*this);
}

// ---------------------------------------------------------------- parameters

Animator::Parameter& Animator::Param(std::string_view name, ParameterType type) {
  auto it = parameters_.find(name);
  // A name the controller does not list comes into being on its first write. A known one keeps its
  // declared type: SetBool on a trigger leaves it a trigger, which UseTriggers depends on.
  if (it == parameters_.end()) it = parameters_.emplace(std::string(name), Parameter{type, 0.0f, 0.0f}).first;
  return it->second;
}

const Animator::Parameter* Animator::FindParam(std::string_view name) const {
  const auto it = parameters_.find(name);
  return it == parameters_.end() ? nullptr : &it->second;
}

void Animator::SetFloat(std::string_view name, float value) { Param(name, ParameterType::Float).value = value; }

void Animator::SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
  Parameter& p = Param(name, ParameterType::Float);
  // The velocity stays with the parameter between calls, so the smoothing carries on from frame to
  // frame.
  p.value = SmoothDamp(p.value, value, p.dampVelocity, dampTime, deltaTime);
}

float Animator::GetFloat(std::string_view name) const {
  const Parameter* p = FindParam(name);
  return p ? p->value : 0.0f;
}

void Animator::SetBool(std::string_view name, bool value) { Param(name, ParameterType::Bool).value = value ? 1.0f : 0.0f; }
bool Animator::GetBool(std::string_view name) const { return GetFloat(name) != 0.0f; }
// Held as a float, so whole numbers are exact only up to 16777216.
void Animator::SetInteger(std::string_view name, int value) { Param(name, ParameterType::Int).value = static_cast<float>(value); }
int Animator::GetInteger(std::string_view name) const { return static_cast<int>(std::lround(GetFloat(name))); }
void Animator::SetTrigger(std::string_view name) { Param(name, ParameterType::Trigger).value = 1.0f; }
void Animator::ResetTrigger(std::string_view name) { Param(name, ParameterType::Trigger).value = 0.0f; }

// Reads and clears in one step, so a trigger set once answers true once. The type is not looked
// at: any parameter that is not zero counts and is reset.
bool Animator::ConsumeTrigger(std::string_view name) {
  const auto it = parameters_.find(name);
  if (it == parameters_.end() || it->second.value == 0.0f) return false;
  it->second.value = 0.0f;
  return true;
}

bool Animator::HasParameter(std::string_view name) const { return FindParam(name) != nullptr; }

// ---------------------------------------------------------------- states

const AnimatorLayer* Animator::Layer(int layer) const {
  // A result that is not null also vouches for the same index into layers_, which has one entry
  // per controller layer; callers index it without another check.
  if (!controller_ || layer < 0 || layer >= static_cast<int>(controller_->layers.size())) return nullptr;
  return &controller_->layers[static_cast<size_t>(layer)];
}

int Animator::FindState(const AnimatorLayer& layer, std::string_view name) const {
  for (size_t i = 0; i < layer.states.size(); ++i)
    if (layer.states[i].name == name) return static_cast<int>(i);
  return -1;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  const AnimatorLayer* l = Layer(layer);
  const int state = l ? FindState(*l, stateName) : -1;
  if (state < 0) {
    Log::Warning("Animator on " + gameObject().name() + " has no state '" + std::string(stateName) + "' to play");
    return;
  }
  LayerState& ls = layers_[static_cast<size_t>(layer)];
  // Starts the state at the given time even if it already plays, and drops any fade under way. The
  // time is in passes: 0.5 is the middle of the clip.
  ls.current = {state, normalizedTime};
  ls.next = {};
}

void Animator::CrossFade(std::string_view stateName, float duration, int layer) {
  const AnimatorLayer* l = Layer(layer);
  const int state = l ? FindState(*l, stateName) : -1;
  if (state < 0) {
    Log::Warning("Animator on " + gameObject().name() + " has no state '" + std::string(stateName) + "' to fade to");
    return;
  }
  // Unlike TryTransitions, this does not wait for a fade under way: its target is replaced, and
  // the new fade starts again from the current state.
  StartTransition(layers_[static_cast<size_t>(layer)], state, duration);
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  const AnimatorLayer* l = Layer(layer);
  if (!l) return {};
  // During a fade this is still the state being left; the target is reported once the fade has
  // ended.
  const Playing& p = layers_[static_cast<size_t>(layer)].current;
  if (p.state < 0) return {};
  const AnimatorState& state = l->states[static_cast<size_t>(p.state)];
  const AnimationClip* first = state.motion.clip ? state.motion.clip.get()
                                                 : (state.motion.blends.empty() ? nullptr : state.motion.blends[0].clip.get());
  return {state.name, p.time, MotionLength(state.motion), first && first->loop};
}

bool Animator::IsInTransition(int layer) const {
  return Layer(layer) && layers_[static_cast<size_t>(layer)].next.state >= 0;
}

void Animator::StartTransition(LayerState& ls, int target, float duration) {
  // A fade without duration switches at once, which also keeps zero out of the division by
  // fadeDuration in Evaluate.
  if (duration <= 0.0f) {
    ls.current = {target, 0.0f};
    ls.next = {};
    return;
  }
  ls.next = {target, 0.0f};
  ls.fadeElapsed = 0.0f;
  ls.fadeDuration = duration;
}

// All conditions must hold. An empty list holds too, which lets a transition wait for its exit
// time alone.
bool Animator::ConditionsHold(const Transition& transition) const {
  for (const Condition& c : transition.conditions) {
    const float v = GetFloat(c.parameter);
    bool holds = false;
    switch (c.mode) {
      case ConditionMode::If: holds = v != 0.0f; break;
      case ConditionMode::IfNot: holds = v == 0.0f; break;
      case ConditionMode::Greater: holds = v > c.threshold; break;
      case ConditionMode::Less: holds = v < c.threshold; break;
      case ConditionMode::Equals: holds = v == c.threshold; break;
      case ConditionMode::NotEqual: holds = v != c.threshold; break;
    }
    if (!holds) return false;
  }
  return true;
}

// Called only for the transition that is taken: a trigger read by one that was turned down stays
// set for a later frame. Bools and numbers keep their values.
void Animator::UseTriggers(const Transition& transition) {
  for (const Condition& c : transition.conditions) {
    const auto it = parameters_.find(c.parameter);
    if (it != parameters_.end() && it->second.type == ParameterType::Trigger) it->second.value = 0.0f;
  }
}

// A transition under way is not interrupted: the next one is looked for once it has ended.
void Animator::TryTransitions(int layerIndex) {
  const AnimatorLayer& layer = controller_->layers[static_cast<size_t>(layerIndex)];
  LayerState& ls = layers_[static_cast<size_t>(layerIndex)];
  if (ls.next.state >= 0 || ls.current.state < 0) return;
  const std::string& current = layer.states[static_cast<size_t>(ls.current.state)].name;
  // The first transition that passes wins, so their order in the layer is their priority. An empty
  // from matches every state.
  for (const Transition& t : layer.transitions) {
    if (!t.from.empty() && t.from != current) continue;
    const int target = FindState(layer, t.to);
    if (target < 0) continue;
    if (target == ls.current.state && !t.canTransitionToSelf) continue;
    // Playing time counts passes and does not wrap. An exitTime of 0.75 holds the transition back
    // for three quarters of the first pass and no longer after that; 1.5 lasts until the middle of
    // the second.
    if (t.hasExitTime && ls.current.time < t.exitTime) continue;
    if (t.conditions.empty() && !t.hasExitTime) continue;
    if (!ConditionsHold(t)) continue;
    UseTriggers(t);
    StartTransition(ls, target, t.duration);
    return;
  }
}

// ---------------------------------------------------------------- evaluation

// The clips of a motion and their weights: one clip, or the two blends around the parameter.
void Animator::Weights(const Motion& motion, ClipWeights& out) const {
  out = {};
  if (motion.clip) {
    out[0] = {motion.clip.get(), 1.0f};
    return;
  }
  const auto& blends = motion.blends;
  if (blends.empty()) return;
  const float p = GetFloat(motion.blendParameter);
  // Below the first threshold the first clip plays alone; past the last one, the final line does
  // the same with the last clip.
  if (p <= blends.front().threshold || blends.size() == 1) {
    out[0] = {blends.front().clip.get(), 1.0f};
    return;
  }
  for (size_t i = 1; i < blends.size(); ++i) {
    // Finds the first threshold not below the parameter, which takes thresholds in ascending
    // order. With thresholds 0, 2 and 6 and a parameter of 3, the span is 4 and w is 0.25: the
    // second clip gets 0.75 and the third 0.25.
    if (p > blends[i].threshold) continue;
    const float span = blends[i].threshold - blends[i - 1].threshold;
    const float w = span > 0.0f ? (p - blends[i - 1].threshold) / span : 1.0f;
    out[0] = {blends[i - 1].clip.get(), 1.0f - w};
    out[1] = {blends[i].clip.get(), w};
    return;
  }
  out[0] = {blends.back().clip.get(), 1.0f};
}

float Animator::MotionLength(const Motion& motion) const {
  ClipWeights weights;
  Weights(motion, weights);
  float length = 0.0f;
  // The length is blended like the pose: clips of 1 and 2 seconds at weights 0.75 and 0.25 make
  // 1.25 seconds. Both run on one normalised time, so their strides stay in step.
  for (const auto& [clip, w] : weights)
    if (clip) length += clip->length * w;
  return length;
}

// Events between two playing times (normalised), each pass of a looping clip raising them anew.
// Receivers are the components of the animator's object; content names what they do.
void Animator::FireEvents(const AnimationClip& clip, float from, float to) {
  if (clip.events.empty() || to <= from) return;
  if (!clip.loop) {
    // A clip that does not loop stops at 1 while its playing time runs on: a step from 0.9 to 1.2
    // counts as 0.9 to 1, and later steps become empty.
    from = std::min(from, 1.0f);
    to = std::min(to, 1.0f);
  }
  const Ref<Animator> alive = this;
  for (float pass = std::floor(from); pass <= to && alive; pass += 1.0f)
    for (const AnimationClip::Event& e : clip.events) {
      const float at = pass + e.time;
      // The start is left out so that an event on a frame boundary is not sent by both frames;
      // only a step from exactly 0 includes it, or an event at 0 would be missed. For a looping
      // clip going from 0.9 to 1.2, an event at 0.1 is found as 1.1 in the second pass.
      const bool inside = from == 0.0f ? at >= from && at <= to : at > from && at <= to;
      if (inside) gameObject().SendMessage(e.function, e.argument);
      if (!alive) return;
    }
}

void Animator::Advance(const AnimatorState& state, Playing& playing, float dt, float weight, bool rootMotion) {
  ClipWeights weights;
  Weights(state.motion, weights);
  float length = 0.0f;
  const AnimationClip* leading = nullptr;
  float leadingWeight = -1.0f;
  for (const auto& [clip, w] : weights) {
    if (!clip) continue;
    length += clip->length * w;
    // Only the heaviest clip sends events, so a blend of walk and run does not double each
    // footstep. On equal weights the first one leads.
    if (w > leadingWeight) leading = clip, leadingWeight = w;
  }
  // A motion without clips or length adds no pose and its time stands still; this also guards the
  // division below.
  if (!leading || !(length > 0.0f)) return;
  const float played = dt * state.speed;
  const float before = playing.time;
  playing.time += played / length;
  // When the leading clip does not loop, root motion ends with its first pass, although the time
  // goes on.
  if (rootMotion && (leading->loop || before < 1.0f)) {
    for (const auto& [clip, w] : weights) {
      if (!clip) continue;
      // Velocity times seconds played makes this the frame's distance, in the object's own axes.
      // At 2 units a second, 0.1 seconds, w 0.75 and weight 0.5, the clip adds 0.075.
      rootVelocity_ += clip->rootVelocity * (played * w * weight);
      rootTurn_ += clip->rootTurnSpeed * played * w * weight;
    }
  }
  if (pose_.animates())
    for (const auto& [clip, w] : weights)
      if (clip) pose_.Add(*clip, playing.time, w * weight);
  // An event's receiver may change this animator's controller; Evaluate holds the one that
  // plays, and with it this clip.
  FireEvents(*leading, before, playing.time);
}

void Animator::Evaluate(float dt) {
  rootVelocity_ = Vec3(0.0f);
  rootTurn_ = 0.0f;
  // A negative speed counts as zero: animators do not run backwards.
  const float step = std::max(0.0f, dt * speed);
  const std::shared_ptr<const AnimatorController> controller = controller_;  // kept while events run
  if (controller) {
    const Ref<Animator> alive = this;
    if (!pose_.bound()) BindPose();
    for (size_t i = 0; i < layers_.size() && i < controller->layers.size(); ++i) {
      pose_.BeginLayer();
      // Comes before the advance, so a fade that starts here already gains weight in this frame.
      TryTransitions(static_cast<int>(i));
      const AnimatorLayer& layer = controller->layers[i];
      LayerState& ls = layers_[i];
      if (ls.current.state < 0) continue;
      float w = 0.0f;
      if (ls.next.state >= 0) {
        ls.fadeElapsed += step;
        // With a fadeDuration of 0.25 and steps of 0.05 the target's weight goes 0.2, 0.4 and on
        // up to 1, while the state being left gets the rest.
        w = std::clamp(ls.fadeElapsed / ls.fadeDuration, 0.0f, 1.0f);
      }
      // Only the first layer moves the object; the others add to the pose alone.
      const bool root = i == 0;
      Advance(layer.states[static_cast<size_t>(ls.current.state)], ls.current, step, 1.0f - w, root);
      // SetController clears layers_, which ls refers into, so nothing here may be touched after a
      // swap.
      if (!alive || controller_ != controller) return;
      // Read again, because a receiver's Play during the first Advance may have cancelled the
      // fade.
      if (ls.next.state >= 0) {
        Advance(layer.states[static_cast<size_t>(ls.next.state)], ls.next, step, w, root);
        if (!alive || controller_ != controller) return;
        if (w >= 1.0f) {
          // The target keeps the time it gained during the fade, so it plays on without a jump.
          ls.current = ls.next;
          ls.next = {};
        }
      }
      pose_.EndLayer(i == 0);
    }
    pose_.Apply();
  }
  // Turns the summed movement from the object's axes into world axes, as ApplyRootMotion expects
  // it.
  deltaPosition_ = transform().rotation() * rootVelocity_;
  deltaRotation_ = AngleAxis(rootTurn_, Vectors::up);
}

// Makes the binding ahead of time; otherwise the first Evaluate with a controller does it.
void Animator::Prepare() {
  if (controller_ && !pose_.bound()) BindPose();
}

// Needs a controller, which both callers check. It gathers the clips of all layers and states, so
// a change of state needs no new binding; a clip used by several states is listed once for each
// use.
void Animator::BindPose() {
  std::vector<const AnimationClip*> clips;
  for (const AnimatorLayer& layer : controller_->layers)
    for (const AnimatorState& state : layer.states) {
      if (state.motion.clip) clips.push_back(state.motion.clip.get());
      for (const Motion::Blend& b : state.motion.blends) clips.push_back(b.clip.get());
    }
  pose_.Bind(transform(), clips, "Animator on " + gameObject().name());
}

}  // namespace rg
