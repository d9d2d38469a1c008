#include "platform/physics/stocked_broadphase.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <new>

namespace rg::detail {

namespace {

// Each node and proxy is a block of its own from Bullet's allocator, as Bullet's own are:
// Bullet frees the nodes it holds one by one, when it moves a proxy between its trees or when
// a tree goes.
btDbvtNode* NewNode() { return static_cast<btDbvtNode*>(btAlignedAlloc(sizeof(btDbvtNode), 16)); }
void* NewProxy() { return btAlignedAlloc(sizeof(btDbvtProxy), 16); }

// The stage lists, as Bullet links them: newest first.
void ListAppend(btDbvtProxy* item, btDbvtProxy*& list) {
  item->links[0] = nullptr;
  item->links[1] = list;
  if (list) list->links[0] = item;
  list = item;
}

void ListRemove(btDbvtProxy* item, btDbvtProxy*& list) {
  if (item->links[0]) item->links[0]->links[1] = item->links[1];
  else list = item->links[1];
  if (item->links[1]) item->links[1]->links[0] = item->links[0];
}

int IndexOf(const btDbvtNode* node) { return node->parent->childs[1] == node ? 1 : 0; }

// Bullet's pair finder between two trees' leaves, as its own broadphase has it.
struct TreeCollider final : btDbvt::ICollide {
  explicit TreeCollider(btDbvtBroadphase& b) : broadphase(b) {}
  void Process(const btDbvtNode* na, const btDbvtNode* nb) override {
    if (na == nb) return;
    auto* pa = static_cast<btDbvtProxy*>(na->data);
    auto* pb = static_cast<btDbvtProxy*>(nb->data);
    broadphase.m_paircache->addOverlappingPair(pa, pb);
    ++broadphase.m_newpairs;
  }
  btDbvtBroadphase& broadphase;
};

}  // namespace

StockedBroadphase::StockedBroadphase(size_t proxies) {
  proxies_.reserve(proxies);
  nodes_.reserve(2 * proxies);
  for (size_t i = 0; i < proxies; ++i) proxies_.push_back(NewProxy());
  for (size_t i = 0; i < 2 * proxies; ++i) nodes_.push_back(NewNode());
}

StockedBroadphase::~StockedBroadphase() {
  for (btDbvtNode* node : nodes_) btAlignedFree(node);
  for (void* proxy : proxies_) btAlignedFree(proxy);
}

btDbvtNode* StockedBroadphase::TakeNode() {
  if (nodes_.empty()) return NewNode();
  btDbvtNode* node = nodes_.back();
  nodes_.pop_back();
  return node;
}

void* StockedBroadphase::TakeProxy() {
  if (proxies_.empty()) return NewProxy();
  void* proxy = proxies_.back();
  proxies_.pop_back();
  return proxy;
}

// Bullet's insertion: down to the leaf nearest the new one, which a new parent joins to it,
// then the volumes above grown as far as they must.
btDbvtNode* StockedBroadphase::Insert(btDbvt& tree, const btDbvtVolume& volume, void* data) {
  btDbvtNode* leaf = TakeNode();
  leaf->parent = nullptr;
  leaf->data = data;
  leaf->childs[1] = nullptr;
  leaf->volume = volume;
  ++tree.m_leaves;
  if (!tree.m_root) {
    tree.m_root = leaf;
    return leaf;
  }
  btDbvtNode* root = tree.m_root;
  while (!root->isleaf()) root = root->childs[Select(leaf->volume, root->childs[0]->volume, root->childs[1]->volume)];
  btDbvtNode* prev = root->parent;
  btDbvtNode* node = TakeNode();
  node->parent = prev;
  node->data = nullptr;
  node->childs[1] = nullptr;
  Merge(leaf->volume, root->volume, node->volume);
  if (prev) prev->childs[IndexOf(root)] = node;
  else tree.m_root = node;
  node->childs[0] = root;
  root->parent = node;
  node->childs[1] = leaf;
  leaf->parent = node;
  for (; prev; node = prev, prev = node->parent) {
    if (prev->volume.Contain(node->volume)) break;
    Merge(prev->childs[0]->volume, prev->childs[1]->volume, prev->volume);
  }
  return leaf;
}

// Bullet's removal: the leaf's sibling takes its parent's place, and the volumes above shrink
// as far as they change. Both nodes go to the stock.
void StockedBroadphase::Remove(btDbvt& tree, btDbvtNode* leaf) {
  --tree.m_leaves;
  nodes_.push_back(leaf);
  if (leaf == tree.m_root) {
    tree.m_root = nullptr;
    return;
  }
  btDbvtNode* parent = leaf->parent;
  btDbvtNode* prev = parent->parent;
  btDbvtNode* sibling = parent->childs[1 - IndexOf(leaf)];
  nodes_.push_back(parent);
  if (!prev) {
    tree.m_root = sibling;
    sibling->parent = nullptr;
    return;
  }
  prev->childs[IndexOf(parent)] = sibling;
  sibling->parent = prev;
  for (; prev; prev = prev->parent) {
    const btDbvtVolume before = prev->volume;
    Merge(prev->childs[0]->volume, prev->childs[1]->volume, prev->volume);
    if (!NotEqual(before, prev->volume)) break;
  }
}

btBroadphaseProxy* StockedBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                                  void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                                  btDispatcher* dispatcher) {
  // Pairs found at once go through Bullet's own tree walk: only the deferred way is stocked.
  if (!m_deferedcollide)
    return btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup,
                                         collisionFilterMask, dispatcher);
  auto* proxy = new (TakeProxy()) btDbvtProxy(aabbMin, aabbMax, userPtr, collisionFilterGroup, collisionFilterMask);
  const btDbvtVolume aabb = btDbvtVolume::FromMM(aabbMin, aabbMax);
  proxy->stage = m_stageCurrent;
  proxy->m_uniqueId = ++m_gid;
  proxy->leaf = Insert(m_sets[0], aabb, proxy);
  ListAppend(proxy, m_stageRoots[m_stageCurrent]);
  return proxy;
}

void StockedBroadphase::destroyProxy(btBroadphaseProxy* absproxy, btDispatcher* dispatcher) {
  auto* proxy = static_cast<btDbvtProxy*>(absproxy);
  Remove(proxy->stage == STAGECOUNT ? m_sets[1] : m_sets[0], proxy->leaf);
  ListRemove(proxy, m_stageRoots[proxy->stage]);
  m_paircache->removeOverlappingPairsContainingProxy(proxy, dispatcher);
  proxy->~btDbvtProxy();
  proxies_.push_back(proxy);
  m_needcleanup = true;
}

// Bullet's step of the broadphase, but for the proxies that stood still for a while, which it
// moves from the tree of moving ones to the tree of still ones: through the stock here.
void StockedBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
  if (!m_deferedcollide) {
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
    return;
  }
  m_sets[0].optimizeIncremental(1 + (m_sets[0].m_leaves * m_dupdates) / 100);
  if (m_fixedleft) {
    const int count = 1 + (m_sets[1].m_leaves * m_fupdates) / 100;
    m_sets[1].optimizeIncremental(count);
    m_fixedleft = std::max(0, m_fixedleft - count);
  }
  m_stageCurrent = (m_stageCurrent + 1) % STAGECOUNT;
  if (btDbvtProxy* current = m_stageRoots[m_stageCurrent]) {
    do {
      btDbvtProxy* next = current->links[1];
      ListRemove(current, m_stageRoots[current->stage]);
      ListAppend(current, m_stageRoots[STAGECOUNT]);
      Remove(m_sets[0], current->leaf);
      current->leaf = Insert(m_sets[1], btDbvtVolume::FromMM(current->m_aabbMin, current->m_aabbMax), current);
      current->stage = STAGECOUNT;
      current = next;
    } while (current);
    m_fixedleft = m_sets[1].m_leaves;
    m_needcleanup = true;
  }
  {
    TreeCollider collider(*this);
    m_sets[0].collideTTpersistentStack(m_sets[0].m_root, m_sets[1].m_root, collider);
    m_sets[0].collideTTpersistentStack(m_sets[0].m_root, m_sets[0].m_root, collider);
  }
  if (m_needcleanup) {
    btBroadphasePairArray& pairs = m_paircache->getOverlappingPairArray();
    if (pairs.size() > 0) {
      int ni = std::min(pairs.size(), std::max(m_newpairs, (pairs.size() * m_cupdates) / 100));
      for (int i = 0; i < ni; ++i) {
        btBroadphasePair& p = pairs[(m_cid + i) % pairs.size()];
        auto* pa = static_cast<btDbvtProxy*>(p.m_pProxy0);
        auto* pb = static_cast<btDbvtProxy*>(p.m_pProxy1);
        if (!Intersect(pa->leaf->volume, pb->leaf->volume)) {
          m_paircache->removeOverlappingPair(pa, pb, dispatcher);
          --ni;
          --i;
        }
      }
      m_cid = pairs.size() > 0 ? (m_cid + ni) % pairs.size() : 0;
    }
  }
  ++m_pid;
  m_newpairs = 1;
  m_needcleanup = false;
  m_updates_ratio = m_updates_call > 0 ? static_cast<btScalar>(m_updates_done) / static_cast<btScalar>(m_updates_call) : 0;
  m_updates_done /= 2;
  m_updates_call /= 2;
  performDeferredRemoval(dispatcher);
}

void StockedBroadphase::setAabb(btBroadphaseProxy* absproxy, const btVector3& aabbMin, const btVector3& aabbMax,
                                btDispatcher* dispatcher) {
  auto* proxy = static_cast<btDbvtProxy*>(absproxy);
  // A still proxy that moves goes back to the tree of moving ones, through the stock; the rest
  // is Bullet's own.
  if (!m_deferedcollide || proxy->stage != STAGECOUNT) {
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
    return;
  }
  Remove(m_sets[1], proxy->leaf);
  proxy->leaf = Insert(m_sets[0], btDbvtVolume::FromMM(aabbMin, aabbMax), proxy);
  ListRemove(proxy, m_stageRoots[proxy->stage]);
  proxy->m_aabbMin = aabbMin;
  proxy->m_aabbMax = aabbMax;
  proxy->stage = m_stageCurrent;
  ListAppend(proxy, m_stageRoots[m_stageCurrent]);
  m_needcleanup = true;
}

}  // namespace rg::detail
