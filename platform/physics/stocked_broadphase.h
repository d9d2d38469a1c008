// Inside the physics layer only: Bullet's tree broadphase, keeping the memory of the proxies
// that leave it for the ones that come. Shots enter and leave the world every frame; Bullet's
// own tree keeps a single spare node and frees the rest, so each shot would cost a proxy and
// a node or two from the heap. The tree is built exactly as Bullet builds it: the same nodes in
// the same places, the same ids and pairs, only their memory comes from the stock.
#pragma once

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <vector>

namespace rg::detail {

class StockedBroadphase final : public btDbvtBroadphase {
 public:
  // Room made with the world for this many proxies at once before the heap is asked.
  explicit StockedBroadphase(size_t proxies);
  ~StockedBroadphase() override;
  StockedBroadphase(const StockedBroadphase&) = delete;
  StockedBroadphase& operator=(const StockedBroadphase&) = delete;

  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                 int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
  void calculateOverlappingPairs(btDispatcher* dispatcher) override;

 private:
  btDbvtNode* TakeNode();
  void* TakeProxy();
  btDbvtNode* Insert(btDbvt& tree, const btDbvtVolume& volume, void* data);
  void Remove(btDbvt& tree, btDbvtNode* leaf);

  std::vector<btDbvtNode*> nodes_;
  std::vector<void*> proxies_;
};

}  // namespace rg::detail
