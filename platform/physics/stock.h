// Inside the physics layer only: objects kept once done with, for the next of their kind.
#pragma once

#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace rg::detail {

// One object made anew in the memory of another of its type, which is gone from then on.
template <class T, class... Args>
std::unique_ptr<T> RenewIn(std::unique_ptr<T> old, Args&&... args) {
  T* object = old.release();
  object->~T();
  return std::unique_ptr<T>(new (object) T(std::forward<Args>(args)...));
}

// Bullet objects of one type kept once their owner is done with them, for the next one: shots
// come and go every frame, each with its rigid body and shape. One taken again is made anew in
// the same memory, so it starts out just as a fresh one would.
template <class T>
class Stock {
 public:
  template <class... Args>
  std::unique_ptr<T> Make(Args&&... args) {
    if (kept_.empty()) return std::make_unique<T>(std::forward<Args>(args)...);
    std::unique_ptr<T> object = std::move(kept_.back());
    kept_.pop_back();
    return RenewIn(std::move(object), std::forward<Args>(args)...);
  }
  void Keep(std::unique_ptr<T> object) {
    if (object) kept_.push_back(std::move(object));
  }
  void Reserve(size_t count) { kept_.reserve(count); }
  // Room made ahead: `count` kept from the start.
  template <class... Args>
  void Fill(size_t count, const Args&... args) {
    kept_.reserve(count);
    while (kept_.size() < count) kept_.push_back(std::make_unique<T>(args...));
  }

 private:
  std::vector<std::unique_ptr<T>> kept_;
};

}  // namespace rg::detail
