#include "platform/physics/grid_broadphase.h"

#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace rg::detail {

struct GridBroadphase::Proxy : btBroadphaseProxy {
  using btBroadphaseProxy::btBroadphaseProxy;
  Span span;
  bool large = false;
  btDbvtNode* leaf = nullptr;   // in the tree of large ones
  Entry* entries = nullptr;     // its cells, when not large
  int liveIndex = -1;
  int movedIndex = -1;          // its place among the proxies moved since the last step, or -1
  uint32_t visit = 0;
};

namespace {

// Cells stop this far out: bounds far beyond any level (or not numbers at all) end in the
// outermost cell instead of overflowing the arithmetic.
constexpr int kCellLimit = 1 << 20;
// Rays and boxes look no farther than this many cells from the origin (8 km at 2 m): a body
// thrown far beyond any level, or one whose bounds are not numbers, still meets what is near it
// but does not stretch every long ray's walk out to where it went.
constexpr int kReachLimit = 4096;
constexpr int kEntryBlock = 1024;

bool Overlap(const btVector3& aMin, const btVector3& aMax, const btVector3& bMin, const btVector3& bMax) {
  return aMin.x() <= bMax.x() && bMin.x() <= aMax.x() && aMin.y() <= bMax.y() && bMin.y() <= aMax.y() &&
         aMin.z() <= bMax.z() && bMin.z() <= aMax.z();
}

bool Overlap(const btBroadphaseProxy& a, const btBroadphaseProxy& b) {
  return Overlap(a.m_aabbMin, a.m_aabbMax, b.m_aabbMin, b.m_aabbMax);
}

// The ray test Bullet's own broadphase makes against a box: the box widened by the cast shape's
// bounds, met between the ray's start and the callback's reach.
bool RayMeets(const btVector3& from, const btBroadphaseRayCallback& callback, const btVector3& boxMin,
              const btVector3& boxMax, const btVector3& castMin, const btVector3& castMax) {
  const btVector3 bounds[2] = {boxMin - castMax, boxMax - castMin};
  btScalar tmin = 1.0f;
  return btRayAabb2(from, callback.m_rayDirectionInverse, callback.m_signs, bounds, tmin, 0.0f, callback.m_lambda_max);
}

template <class Visit>
struct LeafVisitor final : btDbvt::ICollide {
  explicit LeafVisitor(Visit& v) : visit(v) {}
  void Process(const btDbvtNode* leaf) override { visit(*static_cast<btBroadphaseProxy*>(leaf->data)); }
  Visit& visit;
};

}  // namespace

GridBroadphase::GridBroadphase(const Settings& settings)
    : cell_(settings.cell > 0.0f ? settings.cell : Settings{}.cell),
      inverseCell_(1.0f / cell_),
      largeSpan_(std::max(1, settings.largeSpan)),
      bucketMask_(std::bit_ceil(static_cast<uint32_t>(std::max(64, settings.buckets))) - 1),
      buckets_(bucketMask_ + 1, nullptr) {
  live_.reserve(settings.proxies);
  moved_.reserve(settings.proxies);
  proxies_.Fill(settings.proxies);
  // A shot stands in one to a few cells, a robot in a few more.
  const size_t blocks = (8 * settings.proxies + kEntryBlock - 1) / kEntryBlock;
  spareEntries_.reserve(blocks * kEntryBlock);
  for (size_t b = 0; b < blocks; ++b) AddEntryBlock();
  rayStack_.reserve(128);
  boxStack_.reserve(64);
}

GridBroadphase::~GridBroadphase() {
  for (Proxy* proxy : live_) {
    if (proxy->leaf) large_.remove(proxy->leaf);
    delete proxy;
  }
}

int GridBroadphase::Cell(btScalar at) const {
  const btScalar cell = std::floor(at * inverseCell_);
  if (!(cell > -kCellLimit)) return -kCellLimit;  // also what is not a number
  if (!(cell < kCellLimit)) return kCellLimit;
  return static_cast<int>(cell);
}

GridBroadphase::Span GridBroadphase::SpanOf(const btVector3& aabbMin, const btVector3& aabbMax) const {
  Span span{Cell(aabbMin.x()), Cell(aabbMin.y()), Cell(aabbMin.z()),
            Cell(aabbMax.x()), Cell(aabbMax.y()), Cell(aabbMax.z())};
  // Inverted bounds stand in the cell of their lower corner: they overlap nothing anyway.
  span.x1 = std::max(span.x1, span.x0);
  span.y1 = std::max(span.y1, span.y0);
  span.z1 = std::max(span.z1, span.z0);
  return span;
}

bool GridBroadphase::IsLarge(const Span& span) const {
  return span.x1 - span.x0 >= largeSpan_ || span.y1 - span.y0 >= largeSpan_ || span.z1 - span.z0 >= largeSpan_;
}

uint32_t GridBroadphase::Bucket(int x, int y, int z) const {
  const uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 83492791u ^
                     static_cast<uint32_t>(z) * 19349663u;
  return (h ^ (h >> 15)) & bucketMask_;
}

void GridBroadphase::AddEntryBlock() {
  entryBlocks_.push_back(std::make_unique<Entry[]>(kEntryBlock));
  for (int i = kEntryBlock - 1; i >= 0; --i) spareEntries_.push_back(&entryBlocks_.back()[i]);
}

GridBroadphase::Entry* GridBroadphase::TakeEntry() {
  if (spareEntries_.empty()) AddEntryBlock();
  Entry* entry = spareEntries_.back();
  spareEntries_.pop_back();
  return entry;
}

void GridBroadphase::Place(Proxy& proxy) {
  proxy.span = SpanOf(proxy.m_aabbMin, proxy.m_aabbMax);
  proxy.large = IsLarge(proxy.span);
  if (proxy.large) {
    proxy.leaf = large_.insert(btDbvtVolume::FromMM(proxy.m_aabbMin, proxy.m_aabbMax), &proxy);
    return;
  }
  const Span& s = proxy.span;
  const bool near = std::min({s.x0, s.y0, s.z0}) >= -kReachLimit && std::max({s.x1, s.y1, s.z1}) <= kReachLimit;
  if (near && occupied_.x1 < occupied_.x0) {
    occupied_ = s;
  } else if (near) {
    occupied_.x0 = std::min(occupied_.x0, s.x0);
    occupied_.y0 = std::min(occupied_.y0, s.y0);
    occupied_.z0 = std::min(occupied_.z0, s.z0);
    occupied_.x1 = std::max(occupied_.x1, s.x1);
    occupied_.y1 = std::max(occupied_.y1, s.y1);
    occupied_.z1 = std::max(occupied_.z1, s.z1);
  }
  for (int x = s.x0; x <= s.x1; ++x)
    for (int y = s.y0; y <= s.y1; ++y)
      for (int z = s.z0; z <= s.z1; ++z) {
        Entry* entry = TakeEntry();
        entry->proxy = &proxy;
        entry->x = x;
        entry->y = y;
        entry->z = z;
        Link(*entry);
        entry->sibling = proxy.entries;
        proxy.entries = entry;
        ++entryCount_;
      }
  if (entryCount_ > buckets_.size()) Rehash(2 * buckets_.size());
}

// More lists as more cells are held, so that a cell's list holds about its own entries only
// whatever the size of the fight: with a fixed number of lists, each look at a cell would walk
// the entries of ever more other cells.
void GridBroadphase::Rehash(size_t buckets) {
  buckets_.assign(buckets, nullptr);
  bucketMask_ = static_cast<uint32_t>(buckets - 1);
  for (Proxy* proxy : live_)
    for (Entry* entry = proxy->entries; entry; entry = entry->sibling) Link(*entry);
}

// Into the front of its cell's list.
void GridBroadphase::Link(Entry& entry) {
  entry.bucket = Bucket(entry.x, entry.y, entry.z);
  entry.prev = nullptr;
  entry.next = buckets_[entry.bucket];
  if (entry.next) entry.next->prev = &entry;
  buckets_[entry.bucket] = &entry;
}

void GridBroadphase::Unplace(Proxy& proxy) {
  if (proxy.leaf) {
    large_.remove(proxy.leaf);
    proxy.leaf = nullptr;
  }
  for (Entry* entry = proxy.entries; entry;) {
    Entry* sibling = entry->sibling;
    if (entry->prev) entry->prev->next = entry->next;
    else buckets_[entry->bucket] = entry->next;
    if (entry->next) entry->next->prev = entry->prev;
    spareEntries_.push_back(entry);
    --entryCount_;
    entry = sibling;
  }
  proxy.entries = nullptr;
}

void GridBroadphase::MarkMoved(Proxy& proxy) {
  if (proxy.movedIndex >= 0) return;
  proxy.movedIndex = static_cast<int>(moved_.size());
  moved_.push_back(&proxy);
}

void GridBroadphase::Unmark(Proxy& proxy) {
  if (proxy.movedIndex < 0) return;
  Proxy* last = moved_.back();
  moved_[static_cast<size_t>(proxy.movedIndex)] = last;
  last->movedIndex = proxy.movedIndex;
  moved_.pop_back();
  proxy.movedIndex = -1;
}

btBroadphaseProxy* GridBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int /*shapeType*/,
                                               void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                               btDispatcher* /*dispatcher*/) {
  Proxy* proxy = proxies_.Make(aabbMin, aabbMax, userPtr, collisionFilterGroup, collisionFilterMask).release();
  proxy->m_uniqueId = ++lastId_;
  proxy->liveIndex = static_cast<int>(live_.size());
  live_.push_back(proxy);
  Place(*proxy);
  MarkMoved(*proxy);
  return proxy;
}

void GridBroadphase::destroyProxy(btBroadphaseProxy* absproxy, btDispatcher* dispatcher) {
  auto* proxy = static_cast<Proxy*>(absproxy);
  Unplace(*proxy);
  Unmark(*proxy);
  Proxy* last = live_.back();
  live_[static_cast<size_t>(proxy->liveIndex)] = last;
  last->liveIndex = proxy->liveIndex;
  live_.pop_back();
  pairs_.removeOverlappingPairsContainingProxy(proxy, dispatcher);
  proxies_.Keep(std::unique_ptr<Proxy>(proxy));
}

void GridBroadphase::setAabb(btBroadphaseProxy* absproxy, const btVector3& aabbMin, const btVector3& aabbMax,
                             btDispatcher* /*dispatcher*/) {
  auto* proxy = static_cast<Proxy*>(absproxy);
  // The world sets the bounds of every awake body each step, also of one standing still.
  if (aabbMin == proxy->m_aabbMin && aabbMax == proxy->m_aabbMax) return;
  proxy->m_aabbMin = aabbMin;
  proxy->m_aabbMax = aabbMax;
  const Span span = SpanOf(aabbMin, aabbMax);
  if (proxy->large && IsLarge(span)) {
    proxy->span = span;
    btDbvtVolume volume = btDbvtVolume::FromMM(aabbMin, aabbMax);
    large_.update(proxy->leaf, volume);
  } else if (proxy->large || !(span == proxy->span)) {
    Unplace(*proxy);
    Place(*proxy);
  }
  MarkMoved(*proxy);
}

void GridBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const {
  aabbMin = proxy->m_aabbMin;
  aabbMax = proxy->m_aabbMax;
}

template <class Visit>
void GridBroadphase::ForEachInCell(int x, int y, int z, Visit&& visit) {
  for (Entry* entry = buckets_[Bucket(x, y, z)]; entry; entry = entry->next)
    if (entry->x == x && entry->y == y && entry->z == z) visit(*entry->proxy);
}

template <class Visit>
void GridBroadphase::VisitCells(const Span& span, Visit&& visit) {
  const Span s{std::max(span.x0, occupied_.x0), std::max(span.y0, occupied_.y0), std::max(span.z0, occupied_.z0),
               std::min(span.x1, occupied_.x1), std::min(span.y1, occupied_.y1), std::min(span.z1, occupied_.z1)};
  if (s.x0 > s.x1 || s.y0 > s.y1 || s.z0 > s.z1) return;
  // A box over more cells than there are proxies is cheaper to answer proxy by proxy.
  const double cells = static_cast<double>(s.x1 - s.x0 + 1) * static_cast<double>(s.y1 - s.y0 + 1) *
                       static_cast<double>(s.z1 - s.z0 + 1);
  if (cells > static_cast<double>(live_.size())) {
    for (Proxy* proxy : live_) {
      const Span& p = proxy->span;
      if (!proxy->large && p.x0 <= s.x1 && s.x0 <= p.x1 && p.y0 <= s.y1 && s.y0 <= p.y1 && p.z0 <= s.z1 && s.z0 <= p.z1)
        visit(*proxy);
    }
    return;
  }
  for (int x = s.x0; x <= s.x1; ++x)
    for (int y = s.y0; y <= s.y1; ++y)
      for (int z = s.z0; z <= s.z1; ++z) ForEachInCell(x, y, z, visit);
}

template <class Visit>
void GridBroadphase::VisitLarge(const btVector3& aabbMin, const btVector3& aabbMax, Visit&& visit) {
  if (!large_.m_root) return;
  LeafVisitor leaves(visit);
  large_.collideTVNoStackAlloc(large_.m_root, btDbvtVolume::FromMM(aabbMin, aabbMax), boxStack_, leaves);
}

void GridBroadphase::Add(Proxy& a, Proxy& b) { pairs_.addOverlappingPair(&a, &b); }

// After four billion queries the stamps come round again: every proxy's is cleared then, so
// that none still carries the stamp a new query is about to use.
uint32_t GridBroadphase::NextVisit() {
  if (++visit_ == 0) {
    for (Proxy* proxy : live_) proxy->visit = 0;
    visit_ = 1;
  }
  return visit_;
}

void GridBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
  for (size_t i = 0; i < moved_.size(); ++i) {
    Proxy& a = *moved_[i];
    const auto meet = [&](btBroadphaseProxy& other) {
      auto& b = static_cast<Proxy&>(other);
      if (&b != &a && Overlap(a, b)) Add(a, b);
    };
    VisitLarge(a.m_aabbMin, a.m_aabbMax, meet);
    if (a.large) {
      // Rare (a moving platform the size of a yard): against everything else, one by one.
      for (Proxy* b : live_)
        if (!b->large) meet(*b);
      continue;
    }
    const Span& s = a.span;
    for (int x = s.x0; x <= s.x1; ++x)
      for (int y = s.y0; y <= s.y1; ++y)
        for (int z = s.z0; z <= s.z1; ++z)
          ForEachInCell(x, y, z, [&](Proxy& b) {
            if (&b == &a) return;
            // Two moved ones meet once, from the one moved first.
            if (b.movedIndex >= 0 && b.movedIndex < static_cast<int>(i)) return;
            if (!Overlap(a, b)) return;
            // Two that share several cells meet once, in the cell where their overlap starts.
            if (Cell(std::max(a.m_aabbMin.x(), b.m_aabbMin.x())) != x ||
                Cell(std::max(a.m_aabbMin.y(), b.m_aabbMin.y())) != y ||
                Cell(std::max(a.m_aabbMin.z(), b.m_aabbMin.z())) != z)
              return;
            Add(a, b);
          });
  }
  if (!moved_.empty()) DropParted(dispatcher);
  for (Proxy* proxy : moved_) proxy->movedIndex = -1;
  moved_.clear();
}

// A pair leaves the cache the step its bounds part: the cache then holds exactly the pairs that
// overlap, and the narrowphase looks at no others.
void GridBroadphase::DropParted(btDispatcher* dispatcher) {
  btBroadphasePairArray& pairs = pairs_.getOverlappingPairArray();
  for (int i = 0; i < pairs.size();) {
    btBroadphasePair& pair = pairs[i];
    const auto& a = static_cast<const Proxy&>(*pair.m_pProxy0);
    const auto& b = static_cast<const Proxy&>(*pair.m_pProxy1);
    // Only a pair with a moved proxy can have parted; the cache moves its last pair into the
    // place of the one it removes, so the same place is looked at again.
    if ((a.movedIndex >= 0 || b.movedIndex >= 0) && !Overlap(a, b))
      pairs_.removeOverlappingPair(pair.m_pProxy0, pair.m_pProxy1, dispatcher);
    else
      ++i;
  }
}

void GridBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& callback,
                             const btVector3& aabbMin, const btVector3& aabbMax) {
  if (large_.m_root) {
    const auto hand = [&](btBroadphaseProxy& proxy) { callback.process(&proxy); };
    LeafVisitor leaves(hand);
    large_.rayTestInternal(large_.m_root, rayFrom, rayTo, callback.m_rayDirectionInverse, callback.m_signs,
                           callback.m_lambda_max, aabbMin, aabbMax, rayStack_, leaves);
  }
  if (live_.size() == static_cast<size_t>(large_.m_leaves)) return;
  const uint32_t visit = NextVisit();
  const auto offer = [&](Proxy& proxy) {
    if (proxy.visit == visit) return;
    proxy.visit = visit;
    if (RayMeets(rayFrom, callback, proxy.m_aabbMin, proxy.m_aabbMax, aabbMin, aabbMax)) callback.process(&proxy);
  };
  // The ray cut to the cells ever held: a ray of ten kilometres over a yard of a hundred metres
  // walks the yard's cells only.
  const btVector3 delta = rayTo - rayFrom;
  btScalar t0 = 0.0f, t1 = 1.0f;
  const int low[3] = {occupied_.x0, occupied_.y0, occupied_.z0};
  const int high[3] = {occupied_.x1, occupied_.y1, occupied_.z1};
  for (int axis = 0; axis < 3; ++axis) {
    const btScalar lo = static_cast<btScalar>(low[axis]) * cell_ - aabbMax[axis];
    const btScalar hi = static_cast<btScalar>(high[axis] + 1) * cell_ - aabbMin[axis];
    const btScalar start = rayFrom[axis], step = delta[axis];
    if (std::fabs(step) < 1e-12f) {
      if (!(start >= lo && start <= hi)) return;
      continue;
    }
    btScalar a = (lo - start) / step, b = (hi - start) / step;
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (!(t0 <= t1)) return;
  }
  const btScalar length = delta.length();
  if (aabbMin.isZero() && aabbMax.isZero()) {
    // A plain ray visits the cells it passes through, in order (a walk from one cell face to
    // the next); a box ending on a cell's face stands in the cells on both sides, so a ray
    // along a face finds it. A hit lies in the cell the ray is in at its distance, so once a
    // cell is entered beyond the callback's reach nothing after it can be nearer.
    const btVector3 a = rayFrom + delta * t0, b = rayFrom + delta * t1;
    const btVector3 span = b - a;
    int cell[3] = {Cell(a.x()), Cell(a.y()), Cell(a.z())};
    const int last[3] = {Cell(b.x()), Cell(b.y()), Cell(b.z())};
    int step[3];
    btScalar next[3], stride[3];  // in parts of the clipped segment a..b
    for (int axis = 0; axis < 3; ++axis) {
      step[axis] = last[axis] > cell[axis] ? 1 : (last[axis] < cell[axis] ? -1 : 0);
      if (step[axis] == 0) {
        next[axis] = stride[axis] = BT_LARGE_FLOAT;
        continue;
      }
      const btScalar face = static_cast<btScalar>(cell[axis] + (step[axis] > 0 ? 1 : 0)) * cell_;
      next[axis] = (face - a[axis]) / span[axis];
      stride[axis] = cell_ / std::fabs(span[axis]);
    }
    // Each step crosses one face; a walk that has crossed them all is at the last cell.
    int steps = std::abs(last[0] - cell[0]) + std::abs(last[1] - cell[1]) + std::abs(last[2] - cell[2]);
    btScalar entered = 0.0f;
    const auto nearestFace = [&] { return next[0] < next[1] ? (next[0] < next[2] ? 0 : 2) : (next[1] < next[2] ? 1 : 2); };
    for (;;) {
      if ((t0 + (t1 - t0) * entered) * length > callback.m_lambda_max) break;
      ForEachInCell(cell[0], cell[1], cell[2], offer);
      if (steps-- <= 0) break;
      int axis = nearestFace();
      // Rounding may bring a face of an axis already at its last cell first: take another.
      while (step[axis] == 0 || cell[axis] == last[axis]) {
        next[axis] = BT_LARGE_FLOAT;
        axis = nearestFace();
      }
      // Two faces crossed at once, within rounding, pass a cell's corner: the cell across the
      // other face is visited too, so that a box just off that corner is not missed.
      for (int other = 0; other < 3; ++other)
        if (other != axis && step[other] != 0 && cell[other] != last[other] && next[other] - next[axis] < 1e-5f) {
          int corner[3] = {cell[0], cell[1], cell[2]};
          corner[other] += step[other];
          ForEachInCell(corner[0], corner[1], corner[2], offer);
        }
      entered = std::min(next[axis], btScalar(1));
      cell[axis] += step[axis];
      next[axis] += stride[axis];
    }
    return;
  }
  // Pieces no longer than a cell, from the start on, each visiting the cells of its widened
  // bounds that the piece before did not. A hit at some distance lies in a cell of the piece
  // that holds that distance, so once a piece starts beyond the callback's reach nothing after
  // it can be nearer.
  const int pieces = static_cast<int>(std::clamp(std::ceil(length * (t1 - t0) * inverseCell_), btScalar(1), btScalar(4 * kCellLimit)));
  Span before;
  for (int p = 0; p < pieces; ++p) {
    const btScalar from = t0 + (t1 - t0) * static_cast<btScalar>(p) / static_cast<btScalar>(pieces);
    const btScalar to = t0 + (t1 - t0) * static_cast<btScalar>(p + 1) / static_cast<btScalar>(pieces);
    if (from * length > callback.m_lambda_max) break;
    const btVector3 a = rayFrom + delta * from, b = rayFrom + delta * to;
    btVector3 lowPoint = a, highPoint = a;
    lowPoint.setMin(b);
    highPoint.setMax(b);
    const Span span = SpanOf(lowPoint + aabbMin, highPoint + aabbMax);
    for (int x = std::max(span.x0, occupied_.x0); x <= std::min(span.x1, occupied_.x1); ++x)
      for (int y = std::max(span.y0, occupied_.y0); y <= std::min(span.y1, occupied_.y1); ++y)
        for (int z = std::max(span.z0, occupied_.z0); z <= std::min(span.z1, occupied_.z1); ++z) {
          if (x < before.x0 || x > before.x1 || y < before.y0 || y > before.y1 || z < before.z0 || z > before.z1)
            ForEachInCell(x, y, z, offer);
        }
    before = span;
  }
}

void GridBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) {
  const auto offer = [&](btBroadphaseProxy& proxy) {
    if (Overlap(aabbMin, aabbMax, proxy.m_aabbMin, proxy.m_aabbMax)) callback.process(&proxy);
  };
  VisitLarge(aabbMin, aabbMax, offer);
  const uint32_t visit = NextVisit();
  VisitCells(SpanOf(aabbMin, aabbMax), [&](Proxy& proxy) {
    if (proxy.visit == visit) return;
    proxy.visit = visit;
    offer(proxy);
  });
}

void GridBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
  if (live_.empty()) {
    aabbMin = aabbMax = btVector3(0, 0, 0);
    return;
  }
  aabbMin = live_.front()->m_aabbMin;
  aabbMax = live_.front()->m_aabbMax;
  for (const Proxy* proxy : live_) {
    aabbMin.setMin(proxy->m_aabbMin);
    aabbMax.setMax(proxy->m_aabbMax);
  }
}

}  // namespace rg::detail
