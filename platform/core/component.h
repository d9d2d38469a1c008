// The base of every behaviour that lives on a game object.
//
// Lifecycle, driven by the Engine in this order within a frame (see engine.h):
//   Awake      once, when the object is first active in the hierarchy (after a scene or a
//              build scope is complete, so that fields set by the builder are visible);
//   OnEnable   every time the component becomes enabled and active, OnDisable on the reverse;
//   Start      once, before the component's first fixed or per-frame step;
//   FixedUpdate, Update, LateUpdate as the frame runs; OnDestroy when it is destroyed.
// A hook that a class does not override costs nothing after its first call: the engine
// notices the base implementation ran and stops calling it.
#pragma once

#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/core/type_info.h"

#include <new>
#include <string>
#include <string_view>
#include <type_traits>

namespace rg {

class Engine;
class GameObject;
class Transform;
class Collider;
struct Collision;

enum Hook : uint8_t { kHookUpdate = 1, kHookFixedUpdate = 2, kHookLateUpdate = 4 };

class Component : public Object {
 public:
  Component() = default;
  Component(const Component& other);
  // Takes the settings of `other` as a copy would; its place in an object and its lifecycle stay
  // the engine's to set.
  Component& operator=(const Component& other);
  ~Component() override;

  static const TypeInfo& StaticType();
  virtual const TypeInfo& Type() const { return StaticType(); }
  virtual std::unique_ptr<Component> CloneComponent() const = 0;
  // Makes this component what CloneComponent of `original` (of the same class) would have made,
  // in place: a pooled copy taken again. Its object and lifecycle are the engine's to reset.
  virtual void RenewFrom(const Component& original) = 0;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  Engine& engine() const;
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;

  // Routines owned by this component; they end with it, with its object's deactivation and
  // with the scene. StartCoroutine runs the routine at once up to its first wait.
  RoutineId StartCoroutine(Routine routine);
  void StopCoroutine(RoutineId id);
  void StopAllCoroutines();

  // Delayed and repeating calls of this component's own registered operations, counted in
  // game time: they stand still at time scale 0.
  void Invoke(std::string_view method, float delay);
  void InvokeRepeating(std::string_view method, float delay, float repeatRate);
  void CancelInvoke();
  void CancelInvoke(std::string_view method);
  bool IsInvoking(std::string_view method) const;
  bool IsInvoking() const;

  void SendMessage(std::string_view method, const Arg& arg = {},
                   SendMessageOptions options = SendMessageOptions::RequireReceiver) const;

  // Physics and interface layers call these on every component of the objects involved.
  virtual void OnCollisionEnter(const Collision& collision) {}
  virtual void OnCollisionExit(const Collision& collision) {}
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerExit(Collider& other) {}

  // The order components were made in within their engine: the same in every run of a scene.
  uint64_t sequence() const { return sequence_; }

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void Update() { missingHooks_ |= kHookUpdate; }
  virtual void FixedUpdate() { missingHooks_ |= kHookFixedUpdate; }
  virtual void LateUpdate() { missingHooks_ |= kHookLateUpdate; }
  virtual void OnDestroy() {}
  // Transforms and other engine parts that are not behaviours have no enable state.
  virtual bool IsBehaviour() const { return true; }

 private:
  friend class Engine;
  friend class GameObject;
  GameObject* gameObject_ = nullptr;
  uint64_t sequence_ = 0;  // creation order: the order of callbacks within a phase
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool destroying_ = false;
  uint8_t missingHooks_ = 0;
  uint8_t listed_ = 0;  // phases whose callback list holds this component
  // Routines the engine runs for this component: a component destroyed with none (a shot dying,
  // most components of a level) need not look through every routine of the level.
  uint32_t routines_ = 0;
};

// A copy made again in place. A class whose copy constructor is the member-wise one (most
// behaviours) is assigned, which keeps the room its lists already have; a class that copies only
// its settings deletes its assignment (or defines one that does the same) and is destroyed and
// constructed again from the original.
template <class T>
void RenewComponent(T& self, const Component& original) {
  const T& from = static_cast<const T&>(original);
  if constexpr (std::is_copy_assignable_v<T>) {
    self = from;
  } else {
    self.~T();
    ::new (static_cast<void*>(&self)) T(from);
  }
}

}  // namespace rg

// GameObject completes Component's templates.
#include "platform/core/game_object.h"
