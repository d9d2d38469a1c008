// The grid broadphase against the plain answer: every pair of bounds that overlap, every box a
// ray or a box meets, found by looking at all of them. Runs of bodies coming, going, creeping,
// jumping across the world, growing past the grid's limit and shrinking back.
#include "platform/physics/grid_broadphase.h"

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using rg::detail::GridBroadphase;
using PairSet = std::set<std::pair<int, int>>;

bool Overlap(const btBroadphaseProxy& a, const btBroadphaseProxy& b) {
  return a.m_aabbMin.x() <= b.m_aabbMax.x() && b.m_aabbMin.x() <= a.m_aabbMax.x() &&
         a.m_aabbMin.y() <= b.m_aabbMax.y() && b.m_aabbMin.y() <= a.m_aabbMax.y() &&
         a.m_aabbMin.z() <= b.m_aabbMax.z() && b.m_aabbMin.z() <= a.m_aabbMax.z();
}

std::pair<int, int> Key(const btBroadphaseProxy& a, const btBroadphaseProxy& b) {
  return std::minmax(a.m_uniqueId, b.m_uniqueId);
}

// A ray as the world hands it over: a unit direction, its inverse, and the reach in metres.
struct Ray : btBroadphaseRayCallback {
  Ray(const btVector3& from, const btVector3& to) {
    btVector3 direction = to - from;
    const btScalar length = direction.length();
    if (length > 0) direction /= length;
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = direction[i] == 0 ? BT_LARGE_FLOAT : 1 / direction[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = length;
  }
  bool process(const btBroadphaseProxy* proxy) override {
    found.push_back(proxy->m_uniqueId);
    return true;
  }
  std::vector<int> found;
};

// A ray that keeps as its reach the nearest entry into a box it has been handed.
struct Nearest final : Ray {
  Nearest(const btVector3& from, const btVector3& to, const btVector3& cast) : Ray(from, to), start(from), widen(cast) {}
  float Entry(const btBroadphaseProxy& proxy) const {
    const btVector3 bounds[2] = {proxy.m_aabbMin - widen, proxy.m_aabbMax + widen};
    btScalar tmin = 1;
    if (!btRayAabb2(start, m_rayDirectionInverse, m_signs, bounds, tmin, 0, reach)) return BT_LARGE_FLOAT;
    return std::max(tmin, btScalar(0));
  }
  bool process(const btBroadphaseProxy* proxy) override {
    m_lambda_max = std::min(m_lambda_max, Entry(*proxy));
    return true;
  }
  btVector3 start, widen;
  float reach = m_lambda_max;
};

struct Box final : btBroadphaseAabbCallback {
  bool process(const btBroadphaseProxy* proxy) override {
    found.push_back(proxy->m_uniqueId);
    return true;
  }
  std::vector<int> found;
};

// Each id once, and the same ids as the plain answer.
void ExpectSame(std::vector<int> found, std::vector<int> expected, const std::string& what) {
  std::sort(found.begin(), found.end());
  EXPECT_TRUE(std::adjacent_find(found.begin(), found.end()) == found.end()) << what << " handed a proxy twice";
  std::sort(expected.begin(), expected.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  EXPECT_EQ(found, expected) << what;
}

struct Yard {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  GridBroadphase grid;
  std::vector<btBroadphaseProxy*> live;
  std::mt19937 random;

  Yard(const GridBroadphase::Settings& settings, unsigned seed) : grid(settings), random(seed) {}
  ~Yard() {
    for (btBroadphaseProxy* proxy : live) grid.destroyProxy(proxy, &dispatcher);
  }

  float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); }

  // Mostly small bodies on a yard of 80 metres, now and then one as big as the yard, one far
  // beyond any level, and one whose bounds are not numbers.
  std::pair<btVector3, btVector3> Bounds() {
    const int kind = static_cast<int>(random() % 40);
    if (kind == 0) {
      const btVector3 low(Uniform(-60, 0), Uniform(-2, 0), Uniform(-60, 0));
      return {low, low + btVector3(Uniform(40, 120), 1, Uniform(1, 120))};
    }
    if (kind == 1) {
      const btVector3 far(Uniform(-1, 1) * 1e12f, 0, Uniform(-1, 1) * 1e12f);
      return {far, far + btVector3(1, 1, 1)};
    }
    if (kind == 2) {
      const float nan = std::numeric_limits<float>::quiet_NaN();
      return {btVector3(nan, 0, nan), btVector3(nan, 1, nan)};
    }
    const btVector3 low(Uniform(-40, 40), Uniform(-1, 3), Uniform(-40, 40));
    return {low, low + btVector3(Uniform(0, 3), Uniform(0, 3), Uniform(0, 3))};
  }

  void Step() {
    const int action = static_cast<int>(random() % 10);
    if (action < 3 || live.empty()) {
      const auto [low, high] = Bounds();
      live.push_back(grid.createProxy(low, high, SPHERE_SHAPE_PROXYTYPE, nullptr, 1, -1, &dispatcher));
    } else if (action < 5) {
      const size_t which = random() % live.size();
      grid.destroyProxy(live[which], &dispatcher);
      live[which] = live.back();
      live.pop_back();
    } else if (action < 9) {
      btBroadphaseProxy* proxy = live[random() % live.size()];
      const btVector3 shift(Uniform(-1, 1), Uniform(-0.2f, 0.2f), Uniform(-1, 1));
      grid.setAabb(proxy, proxy->m_aabbMin + shift, proxy->m_aabbMax + shift, &dispatcher);
    } else {
      const auto [low, high] = Bounds();
      grid.setAabb(live[random() % live.size()], low, high, &dispatcher);
    }
  }

  PairSet CachedPairs() {
    PairSet pairs;
    btBroadphasePairArray& array = grid.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < array.size(); ++i) pairs.insert(Key(*array[i].m_pProxy0, *array[i].m_pProxy1));
    EXPECT_EQ(pairs.size(), static_cast<size_t>(array.size())) << "a pair held twice";
    return pairs;
  }

  PairSet OverlappingPairs() const {
    PairSet pairs;
    for (size_t i = 0; i < live.size(); ++i)
      for (size_t j = i + 1; j < live.size(); ++j)
        if (Overlap(*live[i], *live[j])) pairs.insert(Key(*live[i], *live[j]));
    return pairs;
  }

  void CheckQueries() {
    for (int q = 0; q < 60; ++q) {
      const btVector3 from(Uniform(-60, 60), Uniform(-1, 4), Uniform(-60, 60));
      btVector3 to(Uniform(-60, 60), Uniform(-1, 4), Uniform(-60, 60));
      if (q % 5 == 1) to = from + btVector3(0, -3, 0);                          // a foot ray, straight down
      if (q % 5 == 2) to = from + (to - from).normalized() * 10000.0f;          // an aim ray far past the yard
      if (q % 5 == 3) to = from;                                                // no length at all
      if (q % 10 == 4 && !live.empty()) {                                       // ending in a body
        const btBroadphaseProxy& aim = *live[random() % live.size()];
        const btVector3 centre = (aim.m_aabbMin + aim.m_aabbMax) * 0.5f;
        if (std::fabs(centre.x()) < 1000 && std::fabs(centre.z()) < 1000) to = centre;  // not the lost ones
      }
      const btVector3 cast = q % 2 ? btVector3(0.5f, 0.5f, 0.5f) : btVector3(0, 0, 0);  // a sweep of a ball
      Ray ray(from, to);
      grid.rayTest(from, to, ray, -cast, cast);
      std::vector<int> expected;
      for (const btBroadphaseProxy* proxy : live) {
        const btVector3 bounds[2] = {proxy->m_aabbMin - cast, proxy->m_aabbMax + cast};
        btScalar tmin = 1;
        if (btRayAabb2(from, ray.m_rayDirectionInverse, ray.m_signs, bounds, tmin, 0, ray.m_lambda_max))
          expected.push_back(proxy->m_uniqueId);
      }
      ExpectSame(ray.found, expected, "ray " + std::to_string(q));
      // A ray that takes the nearest box it meets for its hit and shortens its reach to it, as a
      // ray after the nearest hit does: it still finds the nearest box.
      Nearest nearest(from, to, cast);
      grid.rayTest(from, to, nearest, -cast, cast);
      float best = ray.m_lambda_max;
      for (const btBroadphaseProxy* proxy : live) best = std::min(best, nearest.Entry(*proxy));
      EXPECT_EQ(nearest.m_lambda_max, best) << "nearest ray " << q;

      const btVector3 low(Uniform(-50, 50), Uniform(-2, 3), Uniform(-50, 50));
      const btVector3 high = low + btVector3(Uniform(0, q % 4 ? 6.0f : 200.0f), Uniform(0, 3), Uniform(0, 6));
      Box box;
      grid.aabbTest(low, high, box);
      btBroadphaseProxy probe(low, high, nullptr, 1, -1);
      expected.clear();
      for (const btBroadphaseProxy* proxy : live)
        if (Overlap(probe, *proxy)) expected.push_back(proxy->m_uniqueId);
      ExpectSame(box.found, expected, "box " + std::to_string(q));
    }
  }
};

TEST(GridBroadphase, HoldsExactlyThePairsWhoseBoundsOverlapAndFindsWhatRaysAndBoxesMeet) {
  struct Case {
    const char* name;
    GridBroadphase::Settings settings;
  };
  const Case cases[] = {
      {"the world's grid", {}},
      {"fine cells: bodies over many cells", {.cell = 0.7f, .largeSpan = 64}},
      {"a low limit: many in the tree of large ones", {.cell = 2.0f, .largeSpan = 2}},
      {"no room made, few buckets", {.proxies = 0, .buckets = 64}},
  };
  for (const Case& c : cases)
    for (const unsigned seed : {1u, 7u, 42u}) {
      SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
      Yard run(c.settings, seed);
      for (int step = 1; step <= 2400; ++step) {
        run.Step();
        if (step % 6 == 0) {
          run.grid.calculateOverlappingPairs(&run.dispatcher);
          ASSERT_EQ(run.CachedPairs(), run.OverlappingPairs()) << "after step " << step;
        }
        if (step % 400 == 0) run.CheckQueries();
        if (::testing::Test::HasFailure()) return;
      }
      EXPECT_EQ(run.grid.proxyCount(), static_cast<int>(run.live.size()));
    }
}

// Bodies that stand still between steps keep the pairs they had and find the ones that come to
// them; one that leaves takes its pairs along.
TEST(GridBroadphase, PairsOfStillBodiesStayAndGoWithTheirBodies) {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  GridBroadphase grid;
  btBroadphaseProxy* ground = grid.createProxy({-100, -1, -100}, {100, 0, 100}, BOX_SHAPE_PROXYTYPE, nullptr, 1, -1, &dispatcher);
  btBroadphaseProxy* crate = grid.createProxy({0, 0, 0}, {1, 1, 1}, BOX_SHAPE_PROXYTYPE, nullptr, 1, -1, &dispatcher);
  btBroadphaseProxy* shot = grid.createProxy({10, 0, 0}, {10.2f, 0.2f, 0.2f}, SPHERE_SHAPE_PROXYTYPE, nullptr, 1, -1, &dispatcher);
  EXPECT_EQ(grid.largeCount(), 1);
  const auto pairs = [&] { return grid.getOverlappingPairCache()->getNumOverlappingPairs(); };
  grid.calculateOverlappingPairs(&dispatcher);
  EXPECT_EQ(pairs(), 2);  // the crate and the shot on the ground, whose top they touch
  // Bounds set again to what they were, as the world does for a body at rest: nothing changes.
  for (int step = 0; step < 3; ++step) {
    grid.setAabb(crate, {0, 0, 0}, {1, 1, 1}, &dispatcher);
    grid.calculateOverlappingPairs(&dispatcher);
  }
  EXPECT_EQ(pairs(), 2);
  // The shot flies into the still crate across a cell's edge, then on past it.
  for (float x = 10; x > -5; x -= 0.5f) {
    grid.setAabb(shot, {x, 0, 0}, {x + 0.2f, 0.2f, 0.2f}, &dispatcher);
    grid.calculateOverlappingPairs(&dispatcher);
    const bool inCrate = x <= 1 && x + 0.2f >= 0;
    EXPECT_EQ(grid.getOverlappingPairCache()->findPair(crate, shot) != nullptr, inCrate) << "shot at " << x;
  }
  grid.destroyProxy(crate, &dispatcher);
  EXPECT_EQ(pairs(), 1);
  grid.destroyProxy(shot, &dispatcher);
  grid.destroyProxy(ground, &dispatcher);
  EXPECT_EQ(pairs(), 0);
  EXPECT_EQ(grid.proxyCount(), 0);
}

}  // namespace
