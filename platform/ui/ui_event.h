// Interface events: the listener lists of buttons, toggles and sliders, and the pointer
// events that the interface system delivers to the topmost element under a pointer.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rg {

// A registered operation of a component, called by name when the event fires: the bindings
// that content makes ("the pause button calls PauseGame on the controller"). It does nothing
// once the target is gone, and logs an error when the target has no such operation.
class NamedCall {
 public:
  NamedCall(Component& target, std::string method);
  void Call(const Arg& arg = {}) const;

 private:
  Ref<Component> target_;
  std::string method_;
};

template <class... Args>
class UIEvent {
 public:
  using Listener = std::function<void(Args...)>;

  void AddListener(Listener listener) { listeners_.push_back(std::make_shared<const Listener>(std::move(listener))); }
  // Binds a registered operation by name; it receives the event's value when it takes one.
  void AddCall(Component& target, std::string method) {
    AddListener([call = NamedCall(target, std::move(method))](Args... args) { call.Call(ToArg(args...)); });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }

  // Every listener in the order it was added. A listener may add or remove listeners: those
  // added now are first called the next time.
  void Invoke(Args... args) const {
    const size_t count = listeners_.size();
    for (size_t i = 0; i < count && i < listeners_.size(); ++i) {
      // Held while it runs: it survives a RemoveAllListeners inside it, and holding it copies
      // no callable, so that a press allocates nothing.
      const std::shared_ptr<const Listener> listener = listeners_[i];
      if (*listener) (*listener)(args...);
    }
  }

 private:
  static Arg ToArg() { return {}; }
  template <class First, class... Rest>
  static Arg ToArg(First first, Rest...) {
    if constexpr (std::is_same_v<First, bool> || std::is_same_v<First, int> || std::is_same_v<First, float>)
      return Arg(first);
    else
      return {};
  }
  // Shared by a copy of the event (an interface copied with its object), as the callables
  // never change once added.
  std::vector<std::shared_ptr<const Listener>> listeners_;
};

struct PointerEventData {
  int pointerId = 0;          // -1 for the mouse, the finger id for a touch
  Vec2 position{0.0f};        // screen pixels, origin bottom-left
  Vec2 delta{0.0f};           // movement since this pointer's previous event
  Vec2 pressPosition{0.0f};   // where the pointer went down
  Vec2 scrollDelta{0.0f};     // wheel steps (scroll events)
};

// Components that take pointer events implement one or more of these. An event goes to the
// first enabled handler of its kind on the element hit or, failing that, on its parents; a
// click goes to every enabled click handler of that object, in component order.
class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& event) = 0;
};
// Sent to the element that took the press when its pointer is released, even if that element
// was hidden in between, so that a held on-screen control is always let go.
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& event) = 0;
};
// A press and release over the same element.
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& event) = 0;
};
// Movement of a pointer that went down over the element, once per frame while it moves.
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnDrag(const PointerEventData& event) = 0;
};
class ScrollHandler {
 public:
  virtual ~ScrollHandler() = default;
  virtual void OnScroll(const PointerEventData& event) = 0;
};

}  // namespace rg
