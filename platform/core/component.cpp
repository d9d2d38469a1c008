/*
 * Forwards a component's calls to its game object and to the engine, which runs its routines,
 * delayed calls and lifecycle. The component itself holds little more than flags and a pointer to
 * its object. That pointer is null until it is attached: SetEnabled and the routine calls allow
 * for this, while the accessors, SendMessage and the Invoke family need an object.
 */
#include "platform/core/component.h"

#include "platform/core/engine.h"

namespace rg {

// A copy belongs to no object yet; it gets its own lifecycle when attached.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() = default;

// Leaves gameObject_, sequence_ and the lifecycle flags as they are, so a component renewed by
// assignment keeps its place.
Component& Component::operator=(const Component& other) {
  Object::operator=(other);
  enabled_ = other.enabled_;
  return *this;
}

Transform& Component::transform() const { return gameObject_->transform(); }
Engine& Component::engine() const { return gameObject_->engine(); }
const std::string& Component::name() const { return gameObject_->name(); }

void Component::SetEnabled(bool enabled) {
  if (!IsBehaviour() || enabled_ == enabled) return;
  enabled_ = enabled;
  // Without an object just the flag is stored, as there is no engine to tell.
  if (gameObject_) engine().EnableChanged(*this);
}

bool Component::IsActiveAndEnabled() const {
  return gameObject_ && gameObject_->activeInHierarchy() && enabled_ && !destroying_;
}

RoutineId Component::StartCoroutine(Routine routine) {
  if (!gameObject_ || !gameObject_->activeInHierarchy()) {
    Log::Error(std::string("Coroutine couldn't be started because the game object '") +
               (gameObject_ ? gameObject_->name() : std::string()) + "' is inactive!");
    return 0;
  }
  return engine().StartRoutine(*this, std::move(routine));
}

void Component::StopCoroutine(RoutineId id) {
  if (gameObject_) engine().StopRoutine(id);
}

void Component::StopAllCoroutines() {
  if (gameObject_) engine().StopRoutines(*this);
}

void Component::Invoke(std::string_view method, float delay) {
  // The rate of -1 marks a call that does not repeat.
  engine().ScheduleInvoke(*this, method, delay, -1.0f);
}

void Component::InvokeRepeating(std::string_view method, float delay, float repeatRate) {
  engine().ScheduleInvoke(*this, method, delay, repeatRate);
}

void Component::CancelInvoke() { engine().CancelInvokes(*this, {}); }
void Component::CancelInvoke(std::string_view method) {
  // An empty name would reach the engine as the request to cancel everything, which is the other
  // overload's job.
  if (!method.empty()) engine().CancelInvokes(*this, method);
}
bool Component::IsInvoking(std::string_view method) const { return engine().HasInvoke(*this, method); }
bool Component::IsInvoking() const { return engine().HasInvoke(*this, {}); }

void Component::SendMessage(std::string_view method, const Arg& arg, SendMessageOptions options) const {
  gameObject_->SendMessage(method, arg, options);
}

}  // namespace rg
