#include "platform/physics/world_internal.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

namespace rg {

using namespace detail;

namespace {

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Layer and trigger rules of one query. A query first brings the world up to date (layers
// included), so the layers Bullet's proxies carry are the objects' layers now.
struct QueryFilter {
  // One bit per layer, as Physics::LayerBit makes them: a mask of 5 (bits 0 and 2) lets through
  // layers 0 and 2.
  uint32_t mask;
  bool triggers;

  // On what the broadphase holds, so that the many bodies a query passes cost no more than in
  // Bullet itself: a body's layers, and whether it is a trigger (or has no collider at all).
  bool AcceptsProxy(const btBroadphaseProxy* proxy) const {
    // The group can hold the layers of several colliders, so a pass here means only that some part
    // may match. Accepts settles it for the single collider.
    if (!(static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask)) return false;
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return triggers || object->hasContactResponse();
  }
  // On one collider of a body made of several.
  bool Accepts(const ColliderEntry& entry) const {
    // LayerBit gives 0 for a layer outside 0 to 31, so a collider on such a layer is turned down
    // whatever the mask.
    if (!(Physics::LayerBit(entry.layer) & mask)) return false;
    return triggers || !entry.collider->isTrigger();
  }
};

// Turns what Bullet hit back into a collider. For a compound of simple shapes Bullet puts the
// child's index in m_triangleIndex, which serves as the part number here; without shape info the
// part is -1. Gives nullptr when the object has no BodyEntry, so callers must check.
ColliderEntry* PartOf(const btCollisionObject* object, const btCollisionWorld::LocalShapeInfo* info) {
  const BodyEntry* body = BodyOf(object);
  return body ? body->MemberForPart(info ? info->m_triangleIndex : -1) : nullptr;
}

// Keeps the nearest accepted hit of a ray. Bullet goes on searching up to the fraction that
// addSingleResult returns, so a rejected hit must return the old limit: a smaller one would hide
// valid colliders further along.
struct RayCallback final : btCollisionWorld::RayResultCallback {
  RayCallback(const QueryFilter& f, const Vec3& from) : filter(f), origin(from) {
    // Without this flag Bullet reports mesh triangles from both sides.
    m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.AcceptsProxy(proxy); }
  // The proxy filter has already decided for a body of one collider; only the parts of a body
  // made of several, and touches right at the origin, need a closer look.
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    // Equal fractions are turned down too, so of two hits at the same distance the one reported
    // first stays.
    if (result.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    const int part = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
    // A share of the ray, not a fixed distance: 0.001 units on a ray of 10, but 10 units at the
    // length limit of 100000. A hit this early only gets the closer look below; it is still kept
    // when the origin lies outside the collider.
    const bool atOrigin = result.m_hitFraction <= 1e-4f;
    if (atOrigin || result.m_collisionObject->getCollisionShape()->isCompound()) {
      const ColliderEntry* entry = PartOf(result.m_collisionObject, result.m_localShapeInfo);
      if (!entry || !filter.Accepts(*entry)) return m_closestHitFraction;
      // A ray that starts inside a collider does not hit it. Bullet already passes through
      // shapes around the origin; this holds the rule where it would report a touch at the start.
      if (atOrigin && IsPrimitive(entry->collider->kind()) &&
          ClosestPointOn(GeometryOf(*entry->collider), origin) == origin)
        return m_closestHitFraction;
    }
    m_closestHitFraction = result.m_hitFraction;
    m_collisionObject = result.m_collisionObject;
    // Only the part number is kept while the search runs. The collider is looked up once, in
    // HitEntry, for the hit that remains.
    hitPart = part;
    // Bullet gives the normal in world space or in the object's own space; the basis turns the
    // latter into world space.
    normal = normalInWorldSpace ? result.m_hitNormalLocal
                                : m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    return m_closestHitFraction;
  }
  // Called after rayTest. Bullet's shape info is valid only during the callback, so a fresh one is
  // built around the saved part number. Gives nullptr when nothing was hit.
  ColliderEntry* HitEntry() const {
    if (!m_collisionObject) return nullptr;
    btCollisionWorld::LocalShapeInfo info{-1, hitPart};
    return PartOf(m_collisionObject, &info);
  }
  QueryFilter filter;
  Vec3 origin;
  btVector3 normal{0, 0, 0};
  int hitPart = -1;
};

// The sphere's counterpart of RayCallback. It looks up the collider for each nearer candidate,
// because the test for a starting touch needs that collider's geometry.
struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
  SweepCallback(const QueryFilter& f, const Vec3& from, float r) : filter(f), origin(from), radius(r) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.AcceptsProxy(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
    if (result.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    ColliderEntry* entry = PartOf(result.m_hitCollisionObject, result.m_localShapeInfo);
    if (!entry || !filter.Accepts(*entry)) return m_closestHitFraction;
    // What the sphere already touches where it starts is not met on the way.
    if (IsPrimitive(entry->collider->kind())) {
      // Measured from the start of the sweep, whatever fraction Bullet reports: with a radius of
      // 0.5, a box 0.4 away from the origin is skipped, and so is one exactly 0.5 away.
      const Vec3 nearest = ClosestPointOn(GeometryOf(*entry->collider), origin);
      if (Distance(nearest, origin) <= radius) return m_closestHitFraction;
    } else if (result.m_hitFraction <= 1e-6f) {
      // Other kinds have no closest-point test here, so a hit at practically zero travel counts as
      // a starting touch.
      return m_closestHitFraction;
    }
    m_closestHitFraction = result.m_hitFraction;
    // Despite its name, Bullet fills this member with a world-space point, so it needs no
    // transform, unlike the normal.
    point = result.m_hitPointLocal;
    normal = normalInWorldSpace ? result.m_hitNormalLocal
                                : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    hit = entry;
    return m_closestHitFraction;
  }
  QueryFilter filter;
  Vec3 origin;
  float radius;
  btVector3 point{0, 0, 0};
  btVector3 normal{0, 0, 0};
  ColliderEntry* hit = nullptr;
};

// The walk of a ray through the broadphase, as Bullet's own world does it, but telling the
// broadphase how far still matters: once a hit is found, boxes beyond it need no narrowphase and
// the grid's walk ends at it. An aim ray across a yard stops at the first wall it meets.
struct NearestRay final : btBroadphaseRayCallback {
  NearestRay(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& r) : result(r) {
    fromPose.setIdentity();
    fromPose.setOrigin(from);
    toPose.setIdentity();
    toPose.setOrigin(to);
    const btVector3 delta = to - from;
    const btScalar reach = delta.length();
    const btVector3 direction = reach > 0.0f ? delta / reach : btVector3(0, 0, 0);  // a reach too short for a float
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = direction[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / direction[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
    }
    m_lambda_max = direction.dot(delta);
    length = m_lambda_max;
  }
  bool process(const btBroadphaseProxy* proxy) override {
    if (result.m_closestHitFraction == 0.0f) return false;
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!result.needsCollision(object->getBroadphaseHandle())) return true;
    btCollisionWorld::rayTestSingle(fromPose, toPose, object, object->getCollisionShape(), object->getWorldTransform(),
                                    result);
    m_lambda_max = std::min(m_lambda_max, result.m_closestHitFraction * length);
    return true;
  }
  btCollisionWorld::RayResultCallback& result;
  btTransform fromPose, toPose;
  btScalar length = 0.0f;
};

// Bullet hands the normals of convex shapes over at unit length already, those of mesh faces not.
Vec3 UnitNormal(const btVector3& normal) {
  const Vec3 n = detail::FromBt(normal);
  return std::fabs(glm::dot(n, n) - 1.0f) <= 1e-6f ? n : Normalized(n);
}

// Returns the unit direction and the usable length, or false for a query that cannot hit.
bool PrepareCast(const Vec3& origin, const Vec3& direction, float maxDistance, Vec3& unit, float& length) {
  // Written as a negated comparison so that a NaN distance fails as well; infinity passes and is
  // cut below. On a false return, unit and length may still be unset and must not be read.
  if (!Finite(origin) || !Finite(direction) || !(maxDistance > 0.0f)) return false;
  const float d = glm::length(direction);
  // A direction this short cannot be normalised reliably.
  if (!(d > 1e-12f)) return false;
  unit = direction / d;
  // The default of INFINITY becomes 100000 here. Bullet needs a finite end point, and fractions of
  // an infinite length would mean nothing.
  length = std::min(maxDistance, Physics::kMaxQueryDistance);
  return true;
}

}  // namespace

Collider* RaycastHit::collider() const { return collider_.Get(); }

// Looked up at the time of the call, not stored with the hit, so the answer follows the collider's
// present state. Going through collider() makes a destroyed collider give nullptr.
Rigidbody* RaycastHit::rigidbody() const {
  const Collider* c = collider();
  return c ? c->attachedRigidbody() : nullptr;
}

Transform* RaycastHit::transform() const {
  const Collider* c = collider();
  return c ? &c->transform() : nullptr;
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                           uint32_t layerMask, QueryTriggerInteraction triggers) {
  hit = RaycastHit{};
  Vec3 unit;
  float length;
  if (!PrepareCast(origin, direction, maxDistance, unit, length)) return false;
  impl_->Sync();
  const btVector3 from = detail::ToBt(origin);
  const btVector3 to = detail::ToBt(origin + unit * length);
  RayCallback callback({layerMask, impl_->HitsTriggers(triggers)}, origin);
  NearestRay walk(from, to, callback);
  impl_->broadphase.rayTest(from, to, walk);
  const ColliderEntry* entry = callback.HitEntry();
  if (!entry) return false;
  hit.distance = callback.m_closestHitFraction * length;
  hit.point = origin + unit * hit.distance;
  hit.normal = UnitNormal(callback.normal);
  hit.collider_ = entry->collider;
  return true;
}

bool PhysicsWorld::SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                              float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers) {
  if (!(radius > 0.0f)) return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
  hit = RaycastHit{};
  Vec3 unit;
  float length;
  if (!PrepareCast(origin, direction, maxDistance, unit, length)) return false;
  impl_->Sync();
  const btSphereShape sphere(radius);
  const btTransform from(btQuaternion::getIdentity(), detail::ToBt(origin));
  const btTransform to(btQuaternion::getIdentity(), detail::ToBt(origin + unit * length));
  SweepCallback callback({layerMask, impl_->HitsTriggers(triggers)}, origin, radius);
  impl_->world.convexSweepTest(&sphere, from, to, callback);
  if (!callback.hit) return false;
  hit.distance = callback.m_closestHitFraction * length;
  hit.point = detail::FromBt(callback.point);
  hit.normal = UnitNormal(callback.normal);
  hit.collider_ = callback.hit->collider;
  return true;
}

int PhysicsWorld::OverlapSphere(const Vec3& position, float radius, std::vector<Collider*>& results,
                                uint32_t layerMask, QueryTriggerInteraction triggers) {
  results.clear();
  if (!Finite(position) || std::isnan(radius)) return 0;
  radius = std::max(radius, 0.0f);
  Impl& impl = *impl_;
  impl.Sync();

  struct Collect final : btBroadphaseAabbCallback {
    explicit Collect(std::vector<BodyEntry*>& out) : found(out) {}
    bool process(const btBroadphaseProxy* proxy) override {
      if (!filter.AcceptsProxy(proxy)) return true;
      if (BodyEntry* body = BodyOf(proxy)) found.push_back(body);
      return true;
    }
    std::vector<BodyEntry*>& found;
    QueryFilter filter;
  };
  const QueryFilter filter{layerMask, impl.HitsTriggers(triggers)};
  impl.foundBodies.clear();
  impl.foundColliders.clear();
  Collect collect(impl.foundBodies);
  collect.filter = filter;
  const btVector3 reach(radius + 1e-3f, radius + 1e-3f, radius + 1e-3f);
  impl.broadphase.aabbTest(detail::ToBt(position) - reach, detail::ToBt(position) + reach, collect);

  struct Touch final : btCollisionWorld::ContactResultCallback {
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
      touching = touching || point.getDistance() <= 0.0f;
      return 0;
    }
    bool touching = false;
  };
  for (BodyEntry* body : impl.foundBodies) {
    for (ColliderEntry* member : body->members) {
      if (!filter.Accepts(*member)) continue;
      bool touches;
      if (IsPrimitive(member->collider->kind())) {
        const Vec3 nearest = ClosestPointOn(GeometryOf(*member->collider), position);
        touches = Distance(nearest, position) <= radius;
      } else {
        // A mesh or heightfield is a surface: a probe of at least a millimetre finds it.
        impl.probeSphere.setUnscaledRadius(std::max(radius, 1e-3f));
        impl.probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), detail::ToBt(position)));
        Touch touch;
        impl.world.contactPairTest(&impl.probe, body->object.get(), touch);
        touches = touch.touching;
      }
      if (touches) impl.foundColliders.push_back(member);
    }
  }
  std::sort(impl.foundColliders.begin(), impl.foundColliders.end(), [](const ColliderEntry* a, const ColliderEntry* b) {
    return a->collider->creationOrder() < b->collider->creationOrder();
  });
  for (const ColliderEntry* entry : impl.foundColliders) results.push_back(entry->collider);
  return static_cast<int>(results.size());
}

// ---------------------------------------------------------------- the static facade

namespace Physics {
namespace {
// The current engine is asked for on each call, so a change of engine is noticed. The slower
// look-up by type runs only when no world is remembered for that engine.
PhysicsWorld& World() {
  Engine& engine = Engine::Current();
  if (PhysicsWorld* world = PhysicsWorld::LastUsed(engine)) return *world;
  PhysicsWorld& world = engine.System<PhysicsWorld>();
  PhysicsWorld::RememberLastUsed(engine, world);
  return world;
}
}  // namespace

bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
             QueryTriggerInteraction triggers) {
  return World().Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

// Runs the full closest-hit query and drops the details, so it costs as much as the form that
// returns them.
bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
             QueryTriggerInteraction triggers) {
  RaycastHit hit;
  return World().Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit, float maxDistance,
                uint32_t layerMask, QueryTriggerInteraction triggers) {
  return World().SphereCast(origin, radius, direction, hit, maxDistance, layerMask, triggers);
}

// Builds a new vector on each call; frequent callers can avoid that with the form that refills
// their own.
std::vector<Collider*> OverlapSphere(const Vec3& position, float radius, uint32_t layerMask,
                                     QueryTriggerInteraction triggers) {
  std::vector<Collider*> results;
  World().OverlapSphere(position, radius, results, layerMask, triggers);
  return results;
}

int OverlapSphere(const Vec3& position, float radius, std::vector<Collider*>& results, uint32_t layerMask,
                  QueryTriggerInteraction triggers) {
  return World().OverlapSphere(position, radius, results, layerMask, triggers);
}

void IgnoreCollision(const Collider& a, const Collider& b, bool ignore) { World().IgnoreCollision(a, b, ignore); }
bool GetIgnoreCollision(const Collider& a, const Collider& b) { return World().GetIgnoreCollision(a, b); }
void IgnoreLayerCollision(int layer1, int layer2, bool ignore) { World().IgnoreLayerCollision(layer1, layer2, ignore); }
bool GetIgnoreLayerCollision(int layer1, int layer2) { return World().GetIgnoreLayerCollision(layer1, layer2); }
// Nothing is stored in the facade: settings belong to the current engine's world, and even reading
// one goes through World().
Vec3 gravity() { return World().gravity(); }
void SetGravity(const Vec3& g) { World().SetGravity(g); }
bool queriesHitTriggers() { return World().queriesHitTriggers(); }
void SetQueriesHitTriggers(bool hit) { World().SetQueriesHitTriggers(hit); }
void SyncTransforms() { World().SyncTransforms(); }

}  // namespace Physics
}  // namespace rg
