#include "platform/core/routine.h"

#include "platform/core/engine.h"

namespace rg {

namespace detail {
void BeginWait(Routine::Handle routine, WaitKind kind, double seconds) {
  const TimeState& time = Engine::Current().time();
  WaitState& wait = routine.promise().wait;
  wait.kind = kind;
  wait.sinceFrame = time.frameCount;
  wait.condition = nullptr;
  wait.child = 0;
  wait.pendingChild = nullptr;
  if (kind == WaitKind::GameTime) wait.until = time.time + seconds;
  else if (kind == WaitKind::RealTime) wait.until = time.realtime + seconds;
  else wait.until = 0.0;
}
}  // namespace detail

void Routine::await_suspend(Handle parent) {
  // The engine adopts the child under the parent's owner when it next looks at the parent.
  detail::BeginWait(parent, WaitKind::Child, 0.0);
  parent.promise().wait.pendingChild = Release().address();
}

}  // namespace rg
