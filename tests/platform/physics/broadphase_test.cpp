// The stocked broadphase must build Bullet's very tree: the same pairs in the same order, the
// same ids, the same nodes in the same places, or a level would play differently with it.
#include "platform/physics/stocked_broadphase.h"

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using rg::detail::StockedBroadphase;

// The tree written out: each node's volume bit for bit and, for a leaf, its proxy's id.
void Describe(const btDbvtNode* node, std::string& out) {
  if (!node) {
    out += "-";
    return;
  }
  char volume[sizeof(btDbvtVolume)];
  std::memcpy(volume, &node->volume, sizeof(volume));
  out.append(volume, sizeof(volume));
  if (node->isleaf()) {
    out += "L" + std::to_string(static_cast<const btBroadphaseProxy*>(node->data)->m_uniqueId);
    return;
  }
  if (node->childs[0]->parent != node || node->childs[1]->parent != node) out += "!parent";
  out += "(";
  Describe(node->childs[0], out);
  Describe(node->childs[1], out);
  out += ")";
}

std::string Describe(btDbvtBroadphase& broadphase) {
  std::string out;
  for (const btDbvt& tree : broadphase.m_sets) {
    out += "[" + std::to_string(tree.m_leaves) + "]";
    Describe(tree.m_root, out);
  }
  for (const btDbvtProxy* list : broadphase.m_stageRoots) {
    out += "|";
    for (const btDbvtProxy* p = list; p; p = p->links[1]) out += std::to_string(p->m_uniqueId) + ",";
  }
  out += "gid" + std::to_string(broadphase.m_gid);
  for (const int value : {broadphase.m_stageCurrent, broadphase.m_fixedleft, broadphase.m_cid, broadphase.m_pid,
                          broadphase.m_newpairs, static_cast<int>(broadphase.m_needcleanup),
                          static_cast<int>(broadphase.m_updates_call), static_cast<int>(broadphase.m_updates_done)})
    out += "," + std::to_string(value);
  out += "," + std::to_string(broadphase.m_updates_ratio);
  btBroadphasePairArray& pairs = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
  out += "pairs";
  for (int i = 0; i < pairs.size(); ++i)
    out += std::to_string(pairs[i].m_pProxy0->m_uniqueId) + "-" + std::to_string(pairs[i].m_pProxy1->m_uniqueId) + ",";
  return out;
}

// Shots coming and going among bodies that move, rest and leave, the same on both.
struct Twins {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase bullet;
  StockedBroadphase stocked;
  std::vector<btBroadphaseProxy*> live[2];

  explicit Twins(size_t stock) : stocked(stock) {
    bullet.m_deferedcollide = true;
    stocked.m_deferedcollide = true;
  }
  btDbvtBroadphase& Side(int i) { return i == 0 ? bullet : static_cast<btDbvtBroadphase&>(stocked); }

  void Play(unsigned seed, int steps) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> place(-20.0f, 20.0f), size(0.05f, 3.0f), nudge(-0.5f, 0.5f);
    for (int step = 0; step < steps; ++step) {
      const int action = static_cast<int>(random() % 10);
      if (action < 4 || live[0].empty()) {
        const btVector3 low(place(random), place(random) * 0.2f, place(random));
        const btVector3 high = low + btVector3(size(random), size(random), size(random));
        for (int i = 0; i < 2; ++i)
          live[i].push_back(Side(i).createProxy(low, high, SPHERE_SHAPE_PROXYTYPE, nullptr, 1, -1, &dispatcher));
      } else if (action < 7) {
        const size_t which = random() % live[0].size();
        for (int i = 0; i < 2; ++i) {
          Side(i).destroyProxy(live[i][which], &dispatcher);
          live[i][which] = live[i].back();
          live[i].pop_back();
        }
      } else {
        const size_t which = random() % live[0].size();
        const btVector3 shift(nudge(random), nudge(random), nudge(random));
        for (int i = 0; i < 2; ++i) {
          btBroadphaseProxy* proxy = live[i][which];
          Side(i).setAabb(proxy, proxy->m_aabbMin + shift, proxy->m_aabbMax + shift, &dispatcher);
        }
      }
      if (step % 7 == 0)
        for (int i = 0; i < 2; ++i) Side(i).calculateOverlappingPairs(&dispatcher);
      if (step % 50 == 0) {
        ASSERT_EQ(Describe(bullet), Describe(stocked)) << "after step " << step;
      }
    }
    ASSERT_EQ(Describe(bullet), Describe(stocked));
  }

  ~Twins() {
    for (int i = 0; i < 2; ++i)
      for (btBroadphaseProxy* proxy : live[i]) Side(i).destroyProxy(proxy, &dispatcher);
  }
};

TEST(StockedBroadphase, BuildsBulletsOwnTreeAndPairs) {
  // From an empty stock (every node from the heap), a small one running out, and one to spare.
  for (const size_t stock : {size_t{0}, size_t{8}, size_t{512}})
    for (const unsigned seed : {1u, 7u, 42u}) {
      SCOPED_TRACE("stock " + std::to_string(stock) + " seed " + std::to_string(seed));
      Twins twins(stock);
      twins.Play(seed, 3000);
      // Everything gone and back again: the tree is rebuilt from the stock alone.
      for (int i = 0; i < 2; ++i) {
        for (btBroadphaseProxy* proxy : twins.live[i]) twins.Side(i).destroyProxy(proxy, &twins.dispatcher);
        twins.live[i].clear();
      }
      EXPECT_EQ(Describe(twins.bullet), Describe(twins.stocked));
      twins.Play(seed + 100, 1000);
    }
}

}  // namespace
