// Objects of a scene and the weak handles that refer to them.
//
// Every game object and component has an id in one process-wide table. A Ref<T> holds only
// that id and resolves it at each use, so a field that refers to a destroyed object reads as
// empty instead of dangling ("if that panel still exists" is an ordinary test in the game).
#pragma once

#include <cassert>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace rg {

struct ObjectId {
  uint32_t index = 0;  // 0 is "no object"
  uint32_t generation = 0;
  bool operator==(const ObjectId&) const = default;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&);             // a copy is a new object with an id of its own
  Object& operator=(const Object&);  // keeps this object's id
  // A new id for an object that comes back to life in a new role (a pooled copy taken again):
  // the handles to what it was read as empty, as they would for an object freed.
  void TakeNewId();
  ObjectId Id() const { return id_; }
  // Process-wide number, unique while the process runs; stable for a given build order.
  int InstanceId() const { return static_cast<int>(id_.index); }

 private:
  ObjectId id_;
};

class ObjectTable {
 public:
  static ObjectId Register(Object* object);
  static void Unregister(ObjectId id);
  static Object* Resolve(ObjectId id) {
    if (id.index == 0 || id.index >= Slots().size()) return nullptr;
    const Slot& slot = Slots()[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
  }
  static size_t LiveCount();

 private:
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 0;
  };
  // In the header: every resolved handle goes through it, a thousand robots' parts each frame.
  static std::vector<Slot>& Slots() {
    static std::vector<Slot> slots(1);  // slot 0 stays empty
    return slots;
  }
  static std::vector<uint32_t>& FreeList();
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : id_(object ? static_cast<const Object*>(object)->Id() : ObjectId{}) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}

  T* Get() const { return static_cast<T*>(ObjectTable::Resolve(id_)); }
  explicit operator bool() const { return Get() != nullptr; }
  T* operator->() const {
    T* object = Get();
    assert(object && "use of a destroyed or unset object");
    return object;
  }
  T& operator*() const { return *operator->(); }
  bool operator==(const Ref& other) const { return Get() == other.Get(); }
  bool operator==(const T* other) const { return Get() == other; }
  ObjectId Id() const { return id_; }
  void Reset() { id_ = {}; }

 private:
  ObjectId id_;
};

// A checked down-cast of a handle: empty when the target is gone or of another type.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& ref) {
  return Ref<T>(dynamic_cast<T*>(ref.Get()));
}

}  // namespace rg
