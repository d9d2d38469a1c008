/*
 * Looks a bound operation up by name on the target's type at every call, so a misspelt name is
 * reported only when the event fires.
 */
#include "platform/ui/ui_event.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace rg {

NamedCall::NamedCall(Component& target, std::string method) : target_(&target), method_(std::move(method)) {}

void NamedCall::Call(const Arg& arg) const {
  Component* target = target_.Get();
  if (!target) return;
  Engine::SceneCall call(target->engine());
  const MethodInfo* method = target->Type().FindMethod(method_);
  if (!method) {
    Log::Error("Interface event: " + std::string(target->Type().Name()) + " on '" + target->gameObject().name() +
               "' has no operation named " + method_);
    return;
  }
  // False is taken as an argument of the wrong kind; it is only logged, so later listeners still
  // run.
  if (!method->invoke(*target, arg))
    Log::Error("Interface event: " + method_ + " takes " + method->parameter + ", not " + ArgToString(arg));
}

}  // namespace rg
