// A list a component fills while it lives (the colliders a blast reached, the parts a wreck
// fades), with room for `Room` items from the moment the component is made. A copy of the
// component starts with the list empty, as a fresh copy's working state is, but with its own
// room: a copy kept ready in a pool is made with the level, so that the fight's frames fill its
// lists without allocating. Assigned over (a pooled copy renewed), it empties and keeps its room.
#pragma once

#include <cstddef>
#include <vector>

namespace rg {

template <class T, size_t Room>
class WorkList : public std::vector<T> {
 public:
  WorkList() { this->reserve(Room); }
  WorkList(const WorkList&) : WorkList() {}
  WorkList& operator=(const WorkList&) {
    this->clear();
    return *this;
  }
};

}  // namespace rg
