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
constexpr std::size_t kFirstBlock = 16;  // frames of one size made at once, at first

struct FreeFrame {
  FreeFrame* next;
};

// Frames are cut from blocks, each twice as large as all of its size made before, so that a
// fight in which ever more robots rest at once asks the heap a few times instead of once for each
// new one. A thread's blocks stay for the life of the process: a frame may still be freed as the
// thread ends (an engine kept in a static), after a pool that went with the thread.
struct FramePool {
  FreeFrame* heads[kFrameClasses] = {};
  std::size_t free[kFrameClasses] = {};
  std::size_t made[kFrameClasses] = {};
};

FramePool& Pool() {
  thread_local FramePool* pool = new FramePool;
  return *pool;
}

void Push(FramePool& pool, std::size_t cls, void* frame) {
  pool.heads[cls - 1] = new (frame) FreeFrame{pool.heads[cls - 1]};
  ++pool.free[cls - 1];
}

void Grow(FramePool& pool, std::size_t cls, std::size_t count) {
  const std::size_t size = cls * kFrameStep;
  auto* block = static_cast<char*>(::operator new(count * size));
  for (std::size_t i = count; i-- > 0;) Push(pool, cls, block + i * size);
  pool.made[cls - 1] += count;
}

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
  if (!kPooled || cls == 0 || cls > kFrameClasses) return ::operator new(size);
  FramePool& pool = Pool();
  if (!pool.heads[cls - 1]) Grow(pool, cls, std::max(kFirstBlock, pool.made[cls - 1]));
  FreeFrame*& head = pool.heads[cls - 1];
  --pool.free[cls - 1];
  return std::exchange(head, head->next);
}

void FreeRoutineFrame(void* frame, std::size_t size) noexcept {
  const std::size_t cls = ClassOf(size);
  if (!kPooled || cls == 0 || cls > kFrameClasses) {
    ::operator delete(frame);
    return;
  }
  Push(Pool(), cls, frame);
}

void StockRoutineFrames(std::size_t count, std::size_t upToBytes) {
  if (!kPooled) return;
  FramePool& pool = Pool();
  const std::size_t classes = std::min(ClassOf(upToBytes), kFrameClasses);
  for (std::size_t cls = 1; cls <= classes; ++cls)
    if (pool.free[cls - 1] < count) Grow(pool, cls, count - pool.free[cls - 1]);
}

bool RoutineFramesPooled() { return kPooled; }

std::size_t FreeRoutineFrames(std::size_t size) {
  const std::size_t cls = ClassOf(size);
  return !kPooled || cls == 0 || cls > kFrameClasses ? 0 : Pool().free[cls - 1];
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
