// Routines: work that spans frames, written as C++20 coroutines.
//
//   Routine Blink(GameObject* lamp) {
//     lamp->SetActive(true);
//     co_await WaitForSeconds(1.0f);      // game time: stands still at time scale 0
//     co_await WaitForSecondsRealtime(1); // real time: goes on at time scale 0
//     co_await NextFrame();
//     co_await WaitUntil([&] { return done; });
//     co_await OtherRoutine();            // runs the child to its end first
//   }
//   component.StartCoroutine(Blink(lamp));
//
// A routine runs at once up to its first wait; the engine resumes it in the frame's routine
// phase once the wait is over, never in the same frame in which it began waiting. It belongs to
// the component that started it and ends with that component, with its object's deactivation
// or with the scene.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace rg {

using RoutineId = uint32_t;

enum class WaitKind : uint8_t { None, GameTime, RealTime, NextFrame, Condition, Child };

struct WaitState {
  WaitKind kind = WaitKind::None;
  double until = 0.0;
  int sinceFrame = 0;
  std::function<bool()> condition;
  RoutineId child = 0;
  void* pendingChild = nullptr;  // a child routine not yet handed to the engine
};

namespace detail {
// Routine frames are kept for reuse when they end: an enemy that rests a moment between patrols
// starts a routine each time, and a steady frame should not go to the heap for it.
void* AllocateRoutineFrame(std::size_t size);
void FreeRoutineFrame(void* frame, std::size_t size) noexcept;
// Tops the calling thread's pool up to `count` free frames of every size up to `upToBytes`, so
// that the first time that many routines of one size run at once costs no allocation either.
// Made as an engine is: a thread's later engines find the pool stocked and add nothing.
void StockRoutineFrames(std::size_t count, std::size_t upToBytes);
// Free frames kept for routines of `size` bytes on the calling thread; none are kept under the
// address sanitizer (RoutineFramesPooled false), so that it sees each frame's use after its end.
std::size_t FreeRoutineFrames(std::size_t size);
bool RoutineFramesPooled();
}  // namespace detail

class Routine {
 public:
  struct promise_type {
    static void* operator new(std::size_t size) { return detail::AllocateRoutineFrame(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { detail::FreeRoutineFrame(frame, size); }

    WaitState wait;
    std::exception_ptr error;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle handle) : handle_(handle) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool Done() const { return !handle_ || handle_.done(); }
  Handle Release() { return std::exchange(handle_, {}); }
  Handle handle() const { return handle_; }

  // Awaiting a routine inside another: the child is handed to the engine and the parent waits
  // for its end.
  bool await_ready() const noexcept { return Done(); }
  void await_suspend(Handle parent);
  void await_resume() const noexcept {}

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

namespace detail {
// Records the wait in the suspended routine's promise; the engine reads it.
void BeginWait(Routine::Handle routine, WaitKind kind, double seconds);
}  // namespace detail

struct WaitForSeconds {
  explicit WaitForSeconds(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::BeginWait(h, WaitKind::GameTime, seconds); }
  void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::BeginWait(h, WaitKind::RealTime, seconds); }
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::BeginWait(h, WaitKind::NextFrame, 0.0); }
  void await_resume() const noexcept {}
};

// A condition that owns something (a lambda capturing a shared pointer by value, a function
// object) must be named before the co_await:
//   auto ready = [target] { return target->done; };
//   co_await WaitUntil(ready);
// GCC 12 destroys such a temporary twice when its routine is stopped while it waits, so a
// temporary one is refused at compile time. Conditions that own nothing (capturing by
// reference) may be written in place.
struct WaitUntil {
  template <class F>
  explicit WaitUntil(F&& c) : condition(std::forward<F>(c)) {
    static_assert(std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>,
                  "name a condition that owns something before co_await on it (see WaitUntil)");
  }
  std::function<bool()> condition;
  bool await_ready() const { return condition(); }
  void await_suspend(Routine::Handle h) {
    detail::BeginWait(h, WaitKind::Condition, 0.0);
    h.promise().wait.condition = std::move(condition);
  }
  void await_resume() const noexcept {}

 protected:
  struct Checked {};
  WaitUntil(std::function<bool()> c, Checked) : condition(std::move(c)) {}
};

struct WaitWhile : WaitUntil {
  template <class F>
  explicit WaitWhile(F&& c) : WaitUntil(Negated(std::forward<F>(c)), Checked{}) {
    static_assert(std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>,
                  "name a condition that owns something before co_await on it (see WaitUntil)");
  }

 private:
  template <class F>
  static std::function<bool()> Negated(F&& c) {
    return [inner = std::function<bool()>(std::forward<F>(c))] { return !inner(); };
  }
};

}  // namespace rg
