// Counts Bullet's allocations with the program's own. Bullet takes its memory through
// btAlignedAlloc, straight from malloc, where the replaced operator new does not see it; a
// benchmark program whose frames step Bullet includes this header instead of
// allocation_counter.h, so that a steady frame's figure holds what the physics allocates too.
#pragma once

#include "bench/allocation_counter.h"

#include <LinearMath/btAlignedAllocator.h>

namespace bench {
inline std::atomic<long long> g_bulletAllocations{0};
// Of the program's allocations, those Bullet made through its own allocator.
inline long long BulletAllocations() { return g_bulletAllocations.load(std::memory_order_relaxed); }

inline void* BulletAllocate(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  g_bulletAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
inline void BulletFree(void* p) { std::free(p); }

// Installed before main, ahead of the first world: Bullet's aligned allocations go through the
// plain hook too (it pads them itself), so both kinds are counted.
inline const struct BulletCounting {
  BulletCounting() { btAlignedAllocSetCustom(&BulletAllocate, &BulletFree); }
} g_bulletCounting;
}  // namespace bench
