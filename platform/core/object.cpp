/*
 * Gives each object an id on construction and retires it on destruction, through a slot table that
 * handles resolve against. Freed slots are reused, and a generation number tells their successive
 * owners apart.
 */
#include "platform/core/object.h"

namespace rg {

Object::Object() : id_(ObjectTable::Register(this)) {}
Object::~Object() { ObjectTable::Unregister(id_); }
Object::Object(const Object&) : id_(ObjectTable::Register(this)) {}
Object& Object::operator=(const Object&) { return *this; }
// The old slot goes on the free list first, so Register takes the same index back with a higher
// generation.
void Object::TakeNewId() {
  ObjectTable::Unregister(id_);
  id_ = ObjectTable::Register(this);
}

std::vector<uint32_t>& ObjectTable::FreeList() {
  static std::vector<uint32_t> freeList;
  return freeList;
}

ObjectId ObjectTable::Register(Object* object) {
  auto& slots = Slots();
  auto& freeList = FreeList();
  uint32_t index;
  if (!freeList.empty()) {
    index = freeList.back();
    freeList.pop_back();
  } else {
    index = static_cast<uint32_t>(slots.size());
    slots.push_back({});
  }
  Slot& slot = slots[index];
  slot.object = object;
  return {index, slot.generation};
}

void ObjectTable::Unregister(ObjectId id) {
  auto& slots = Slots();
  if (id.index == 0 || id.index >= slots.size()) return;
  Slot& slot = slots[id.index];
  // A stale id, such as one unregistered twice, must not free the slot's present owner.
  if (slot.generation != id.generation) return;
  slot.object = nullptr;
  ++slot.generation;
  FreeList().push_back(id.index);
}

size_t ObjectTable::LiveCount() {
  size_t count = 0;
  for (const Slot& slot : Slots()) count += slot.object != nullptr;
  return count;
}

}  // namespace rg
