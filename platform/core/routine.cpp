#include "platform/core/routine.h"

#include "platform/core/engine.h"

#include <algorithm>
#include <new>
#include <utility>

namespace rg {

namespace detail {

namespace {
// Frames by size in steps of 64 bytes, up to 4 KB; larger ones come and go from the heap. Each
// thread keeps its own, so engines on two threads never share a list.
constexpr std::size_t kFrameStep = 64;
constexpr std::size_t kFrameClasses = 64;

struct FreeFrame {
  FreeFrame* next;
};

thread_local bool t_poolGone = false;  // frames freed after the thread's pool went go to the heap

struct FramePool {
  FreeFrame* heads[kFrameClasses] = {};
  std::size_t free[kFrameClasses] = {};
  ~FramePool() {
    t_poolGone = true;
    for (FreeFrame*& head : heads)
      while (head) ::operator delete(std::exchange(head, head->next));
  }
};

thread_local FramePool t_pool;

// Under the address sanitizer each frame has its own allocation, so that a use after the end of
// a routine is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

std::size_t ClassOf(std::size_t size) { return (size + kFrameStep - 1) / kFrameStep; }
}  // namespace

void* AllocateRoutineFrame(std::size_t size) {
  const std::size_t cls = ClassOf(size);
  if (!kPooled || cls == 0 || cls > kFrameClasses || t_poolGone) return ::operator new(size);
  FreeFrame*& head = t_pool.heads[cls - 1];
  if (head) {
    --t_pool.free[cls - 1];
    return std::exchange(head, head->next);
  }
  return ::operator new(cls * kFrameStep);
}

void FreeRoutineFrame(void* frame, std::size_t size) noexcept {
  const std::size_t cls = ClassOf(size);
  if (!kPooled || cls == 0 || cls > kFrameClasses || t_poolGone) {
    ::operator delete(frame);
    return;
  }
  FreeFrame*& head = t_pool.heads[cls - 1];
  head = new (frame) FreeFrame{head};
  ++t_pool.free[cls - 1];
}

void StockRoutineFrames(std::size_t count, std::size_t upToBytes) {
  if (!kPooled || t_poolGone) return;
  const std::size_t classes = std::min(ClassOf(upToBytes), kFrameClasses);
  for (std::size_t cls = 1; cls <= classes; ++cls)
    while (t_pool.free[cls - 1] < count) FreeRoutineFrame(::operator new(cls * kFrameStep), cls * kFrameStep);
}

bool RoutineFramesPooled() { return kPooled; }

std::size_t FreeRoutineFrames(std::size_t size) {
  const std::size_t cls = ClassOf(size);
  return cls == 0 || cls > kFrameClasses ? 0 : t_pool.free[cls - 1];
}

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
