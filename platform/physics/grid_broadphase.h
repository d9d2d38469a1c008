// Inside the physics layer only: the broadphase of our worlds, a grid of cubic cells hashed into
// lists. A fight keeps thousands of shots and robots moving, each about the size of a cell or
// less: a cell holds the few bodies near it, so that finding what a moving body may touch costs
// the same whether the level holds ten bodies or ten thousand. A tree over all of them (Bullet's
// own broadphase) costs more for each body the more bodies there are, as it grows deeper and its
// boxes overlap more.
//
// What spans many cells (the ground, a long wall) is kept apart in a small tree of its own.
// Only bodies whose bounds changed since the last step look for new pairs; a pair whose bounds
// no longer overlap leaves the pair cache at the step. Bounds that merely touch overlap, as they
// do in Bullet's tree.
#pragma once

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include "platform/physics/stock.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace rg::detail {

class GridBroadphase final : public btBroadphaseInterface {
 public:
  struct Settings {
    float cell = 2.0f;      // metres along a cell's side
    int largeSpan = 8;      // a body wider than this many cells along an axis is kept in the tree
    size_t proxies = 1024;  // room made at once, before the heap is asked
    int buckets = 16384;    // cells are hashed into this many lists at first (a power of two), more as they fill
  };

  explicit GridBroadphase(const Settings& settings);
  GridBroadphase() : GridBroadphase(Settings{}) {}
  ~GridBroadphase() override;
  GridBroadphase(const GridBroadphase&) = delete;
  GridBroadphase& operator=(const GridBroadphase&) = delete;

  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                 int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
  void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
  // The cells along the ray from its start, widened by the cast box [aabbMin, aabbMax] for a
  // sweep; each proxy whose bounds the widened ray meets within the callback's reach is handed
  // over once. A callback that shortens its reach as it finds nearer hits ends the walk early.
  void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& callback,
               const btVector3& aabbMin = btVector3(0, 0, 0), const btVector3& aabbMax = btVector3(0, 0, 0)) override;
  void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;
  void calculateOverlappingPairs(btDispatcher* dispatcher) override;
  btOverlappingPairCache* getOverlappingPairCache() override { return &pairs_; }
  const btOverlappingPairCache* getOverlappingPairCache() const override { return &pairs_; }
  void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
  void printStats() override {}

  int proxyCount() const { return static_cast<int>(live_.size()); }
  int largeCount() const { return large_.m_leaves; }

 private:
  struct Proxy;
  // A proxy's place in one cell: in the cell's bucket list, and in the proxy's own chain.
  struct Entry {
    Proxy* proxy = nullptr;
    int x = 0, y = 0, z = 0;
    Entry* next = nullptr;
    Entry* prev = nullptr;
    Entry* sibling = nullptr;
    uint32_t bucket = 0;
  };
  struct Span {
    int x0 = 0, y0 = 0, z0 = 0, x1 = -1, y1 = -1, z1 = -1;
    bool operator==(const Span&) const = default;
  };

  int Cell(btScalar at) const;
  Span SpanOf(const btVector3& aabbMin, const btVector3& aabbMax) const;
  bool IsLarge(const Span& span) const;
  uint32_t Bucket(int x, int y, int z) const;
  void Place(Proxy& proxy);
  void Unplace(Proxy& proxy);
  void MarkMoved(Proxy& proxy);
  void Unmark(Proxy& proxy);
  void Add(Proxy& a, Proxy& b);
  void DropParted(btDispatcher* dispatcher);
  uint32_t NextVisit();
  void Rehash(size_t buckets);
  void Link(Entry& entry);
  void AddEntryBlock();
  Entry* TakeEntry();
  template <class Visit>
  void ForEachInCell(int x, int y, int z, Visit&& visit);
  template <class Visit>
  void VisitCells(const Span& span, Visit&& visit);
  template <class Visit>
  void VisitLarge(const btVector3& aabbMin, const btVector3& aabbMax, Visit&& visit);

  float cell_;
  float inverseCell_;
  int largeSpan_;
  uint32_t bucketMask_;
  std::vector<Entry*> buckets_;
  size_t entryCount_ = 0;
  Span occupied_;  // the cells ever held by a proxy near enough: rays and boxes look no farther
  btDbvt large_;
  btHashedOverlappingPairCache pairs_;
  std::vector<Proxy*> live_;
  std::vector<Proxy*> moved_;
  Stock<Proxy> proxies_;
  std::vector<Entry*> spareEntries_;
  std::vector<std::unique_ptr<Entry[]>> entryBlocks_;
  btAlignedObjectArray<const btDbvtNode*> rayStack_;
  btNodeStack boxStack_;
  uint32_t visit_ = 0;  // stamps the proxies a query has handed over, so that each goes once
  int lastId_ = 0;
};

}  // namespace rg::detail
