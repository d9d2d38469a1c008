// Inside the physics layer only: the Bullet side of colliders and rigid bodies. Not part of the
// public headers; the vehicle package reaches Bullet through bullet_access.h instead.
#pragma once

#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/grid_broadphase.h"
#include "platform/physics/stock.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace rg::detail {

inline btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const Vec3& position, const Quat& rotation) {
  return btTransform(ToBt(rotation), ToBt(position));
}

struct BodyEntry;

// A primitive collider as it stands in the world now (from its transform, not from Bullet).
struct Geometry {
  ColliderKind kind = ColliderKind::Box;
  Vec3 center{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 halfExtents{0.0f};  // box
  float radius = 0.0f;     // sphere, capsule
  float halfSegment = 0.0f;  // capsule: half the distance between the cap centres
  int axis = 1;              // capsule
};
Geometry GeometryOf(const Collider& collider);
bool IsPrimitive(ColliderKind kind);
Vec3 ClosestPointOn(const Geometry& geometry, const Vec3& point);

struct ColliderEntry {
  PhysicsWorld::Impl* world = nullptr;
  Collider* collider = nullptr;
  Transform* transform = nullptr;
  Rigidbody* owner = nullptr;  // nearest rigid body in the simulation on the object or above
  bool ownerHere = false;      // that rigid body is on the collider's own object
  BodyEntry* body = nullptr;   // the Bullet body that carries the shape; nullptr without shape
  int child = 0;               // index among the body's members (its compound child)
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleMesh> mesh;  // the triangles of a mesh shape
  std::vector<float> heights;            // the samples a heightfield shape reads
  btTransform shapeOffset = btTransform::getIdentity();  // where Bullet's shape origin sits
  Vec3 builtScale{1.0f};
  uint64_t stamp = 0;
  size_t index = 0;  // in the world's list
  int layer = 0;
  uint32_t touching = 0;  // pairs in contact it is part of, as of the last step
  // Whether a pair with it may have been set to be ignored: without it, the broadphase's every
  // pair with this collider skips the look-up of ignored pairs. Only ever too true, never too false.
  bool mayIgnore = false;
  bool pending = false;
  bool shapeDirty = true;
};

struct BodyEntry {
  // What every step and contact looks at first, together in the entry's first 64 bytes: a fight's
  // step walks thousands of these.
  Transform* transform = nullptr;  // the placement the body follows
  std::unique_ptr<btRigidBody> object;
  std::vector<ColliderEntry*> members;
  Rigidbody* rigidbody = nullptr;  // nullptr: a lone collider (static, trigger, mesh)
  uint64_t stamp = 0;
  bool inWorld = false;
  bool dirty = false;  // waiting in the world's list of bodies to rebuild
  bool dynamic = false;
  bool kinematic = false;  // kinematic rigid body, or a trigger/mesh riding on a rigid body
  bool trigger = false;
  bool offsetShifts = true;  // the offset moves the frame without turning it
  bool built = false;  // Bullet has seen this body once (its starting velocity is set)
  bool forced = false;
  btTransform offset = btTransform::getIdentity();  // Bullet's body frame in the transform's frame
  btVector3 startVelocity{0, 0, 0};
  PhysicsWorld::Impl* world = nullptr;
  std::unique_ptr<btCompoundShape> compound;
  btVector3 lastAabbMin{0, 0, 0}, lastAabbMax{0, 0, 0};
  size_t index = 0;
  // Pushes waiting for the next step.
  btVector3 force{0, 0, 0}, impulse{0, 0, 0}, torque{0, 0, 0}, torqueImpulse{0, 0, 0};
  btVector3 angularAcceleration{0, 0, 0}, angularVelocityChange{0, 0, 0};
  bool moveToPosition = false, moveToRotation = false;
  Vec3 movePosition{0.0f};
  Quat moveRotation{1.0f, 0.0f, 0.0f, 0.0f};

  Rigidbody* Owner() const;  // the rigid body this body belongs to or rides on
  ColliderEntry* MemberForPart(int part) const;
};

// A collider pair in contact, by creation order (a < b).
struct ContactPair {
  uint64_t a = 0, b = 0;
  ColliderEntry* ea = nullptr;
  ColliderEntry* eb = nullptr;
  const btPersistentManifold* manifold = nullptr;
  bool aIsBody0 = true;
  bool wasTouching = false;  // in contact as of the step before too
  float minDistance = 0.0f;
  bool operator<(const ContactPair& o) const { return a != o.a ? a < o.a : b < o.b; }
  bool SameAs(const ContactPair& o) const { return a == o.a && b == o.b; }
};

struct ContactEvent {
  enum Kind : uint8_t { CollisionEnter, CollisionExit, TriggerEnter, TriggerExit };
  Kind kind = CollisionEnter;
  Ref<Collider> a, b;
  Vec3 velocityA{0.0f}, velocityB{0.0f};
  int count = 0;
  std::array<Vec3, 4> points{};
  std::array<Vec3, 4> normals{};  // from b toward a
  std::array<float, 4> separations{};
};

class PairFilter final : public btOverlapFilterCallback {
 public:
  explicit PairFilter(PhysicsWorld::Impl& world) : world_(world) {}
  bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;

 private:
  PhysicsWorld::Impl& world_;
};

// Bullet's parts with room for a level's worth made with them: its lists grow to the most
// bodies, contacts and manifolds ever seen at once, which a fight reaches in its middle, not
// when the level starts.
constexpr int kStockBodies = 2048;
constexpr int kStockContacts = 4096;
constexpr size_t kStockProxies = 1024;  // a level's bodies and the shots of its fiercest moment

class StockedDispatcher final : public btCollisionDispatcher {
 public:
  explicit StockedDispatcher(btCollisionConfiguration* configuration) : btCollisionDispatcher(configuration) {
    m_manifoldsPtr.reserve(kStockContacts);
  }
};

class StockedSolver final : public btSequentialImpulseConstraintSolver {
 public:
  // Only the bodies and contacts that touch are solved: a level's fights reach a few hundred.
  // Its constraint rows are large, so room for more would cost megabytes at every level start.
  StockedSolver() {
    constexpr int kSolved = 512, kRows = 1024;
    m_tmpSolverBodyPool.reserve(kSolved);
    m_tmpSolverContactConstraintPool.reserve(kRows);
    m_tmpSolverContactFrictionConstraintPool.reserve(kRows);
    m_orderTmpConstraintPool.reserve(kRows);
    m_orderFrictionConstraintPool.reserve(kRows);
  }
};

class StockedWorld final : public btDiscreteDynamicsWorld {
 public:
  StockedWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
               btCollisionConfiguration* configuration)
      : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration) {
    m_collisionObjects.reserve(kStockBodies);
    m_nonStaticRigidBodies.reserve(kStockBodies);
    m_actions.reserve(16);
    getSimulationIslandManager()->getUnionFind().allocate(kStockBodies);
  }
  // Bullet's island manager and its solving callback keep the lists of a step's contacts and of
  // each island's bodies, out of reach, growing them as a fight first reaches a new size. One
  // step's contacts and solving of a row of `bodies` touching boxes, on nothing else, grows them
  // before the world's first body; the boxes are gone again after.
  void GrowIslandLists(int bodies);

 protected:
  // Notes each moving body's velocity as the step begins (after the pushes of game code), the
  // velocity its contacts of the step report, on the walk over the moving bodies Bullet makes
  // anyway.
  void predictUnconstraintMotion(btScalar timeStep) override;
};

inline BodyEntry* BodyOf(const btCollisionObject* object) {
  return object ? static_cast<BodyEntry*>(object->getUserPointer()) : nullptr;
}
inline BodyEntry* BodyOf(const btBroadphaseProxy* proxy) {
  return BodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
}

}  // namespace rg::detail

namespace rg {

struct PhysicsWorld::Impl final : Transform::Watcher {
  explicit Impl(Engine& engine);
  ~Impl();

  // Registration, from the components.
  void AddCollider(Collider& collider);
  void RemoveCollider(Collider& collider);
  void ColliderChanged(detail::ColliderEntry& entry, bool shape);
  void ForgetCollider(const Collider& collider);
  void AddRigidbody(Rigidbody& rigidbody);
  void RemoveRigidbody(Rigidbody& rigidbody);
  void RigidbodyRebuild(detail::BodyEntry& body);
  void ApplySettings(detail::BodyEntry& body);
  void MarkForced(detail::BodyEntry& body);
  void MarkPending(detail::ColliderEntry& entry);
  Vec3 CenterOfMass(const detail::BodyEntry& body) const;

  // Bringing Bullet up to date with the scene.
  void Sync();
  void CheckMoved(detail::BodyEntry& body, bool checkLayers);
  void ResolveStructure();
  void BuildShape(detail::ColliderEntry& entry);
  Rigidbody* FindOwner(const detail::ColliderEntry& entry) const;
  void Attach(detail::ColliderEntry& entry, detail::BodyEntry* body);
  void Detach(detail::ColliderEntry& entry);
  bool PoseChanged(const detail::BodyEntry& body) const;
  detail::BodyEntry* NewBody(Rigidbody* rigidbody, Transform& transform);
  void DestroyBody(detail::BodyEntry& body);
  void MarkDirty(detail::BodyEntry& body);
  void Rebuild(detail::BodyEntry& body);
  btTransform RelativePose(const detail::BodyEntry& body, const detail::ColliderEntry& entry) const;
  btTransform FramePose(const detail::BodyEntry& body) const;
  btTransform BodyPose(const detail::BodyEntry& body) const;  // where Bullet's body stands now
  void Teleport(detail::BodyEntry& body);
  void RemoveFromWorld(detail::BodyEntry& body);
  void WakeAround(const btVector3& aabbMin, const btVector3& aabbMax);
  uint32_t FilterMask(uint32_t layerBits) const;

  // The step.
  void ApplyPending(float dt);
  void WriteBack();
  void TrackContacts();
  void Dispatch();
  void PurgePairs(const detail::ColliderEntry* entry);

  bool MayTouch(const detail::BodyEntry& a, const detail::BodyEntry& b) const;
  bool MembersMayTouch(const detail::ColliderEntry& a, const detail::ColliderEntry& b) const;
  bool Ignored(const Collider& a, const Collider& b) const;
  bool HitsTriggers(QueryTriggerInteraction triggers) const {
    return triggers == QueryTriggerInteraction::Collide ||
           (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
  }
  Vec3 ClosestPointOnBody(const detail::BodyEntry& body, const Vec3& point) const;
  static detail::BodyEntry* EntryOf(const Rigidbody& rigidbody) { return rigidbody.body_; }

  Engine& engine;
  btDefaultCollisionConfiguration configuration;
  detail::StockedDispatcher dispatcher{&configuration};
  detail::GridBroadphase broadphase{{.proxies = detail::kStockProxies}};
  detail::StockedSolver solver;
  detail::StockedWorld world{&dispatcher, &broadphase, &solver, &configuration};
  detail::PairFilter filter{*this};
  btEmptyShape emptyShape;
  btSphereShape probeSphere{1.0f};
  btCollisionObject probe;
  detail::Stock<btRigidBody> rigidBodies;
  // The Bullet bodies of rigid bodies switched off, each kept for its own rigid body: switched
  // on again it stands on the same Bullet body, made anew, so what holds on to that body (a
  // car's vehicle) holds on to it still.
  struct Parked {
    Rigidbody* rigidbody;
    std::unique_ptr<btRigidBody> object;
  };
  std::vector<Parked> parked;
  Parked* ParkedOf(const Rigidbody& rigidbody);
  std::unique_ptr<btRigidBody> Unpark(Rigidbody& rigidbody);
  btRigidBody* Prepare(Rigidbody& rigidbody);
  void ForgetParked(Rigidbody& rigidbody);
  detail::Stock<btSphereShape> spheres;
  detail::Stock<btBoxShape> boxes;
  detail::Stock<btCapsuleShape> capsulesY;
  detail::Stock<btCapsuleShapeX> capsulesX;
  detail::Stock<btCapsuleShapeZ> capsulesZ;
  void KeepShape(std::unique_ptr<btCollisionShape> shape);

  std::vector<std::unique_ptr<detail::ColliderEntry>> colliders;
  std::vector<std::unique_ptr<detail::BodyEntry>> bodies;
  // Entries of colliders and bodies gone, emptied, kept for the next ones (projectiles come
  // and go every frame); their Bullet objects went with them.
  std::vector<std::unique_ptr<detail::ColliderEntry>> spareColliders;
  std::vector<std::unique_ptr<detail::BodyEntry>> spareBodies;
  std::vector<detail::ColliderEntry*> pending;
  std::vector<detail::BodyEntry*> dirtyBodies;
  std::vector<detail::BodyEntry*> forcedBodies;
  bool structureDirty = false;
  bool unloading = false;  // between a scene's unload and the next look at the world
  uint64_t seenStamp = 0;
  uint64_t seenLayerStamp = 0;

  // The transforms that bodies and colliders follow, each with who follows it. A query looks
  // again only at the ones that moved since the last look, so that its cost follows what moved,
  // not how much the world holds. Records are reused, as projectiles come and go all the time.
  struct Watched {
    Transform* transform = nullptr;
    std::vector<detail::BodyEntry*> bodies;
    std::vector<detail::ColliderEntry*> members;
    size_t index = 0;  // in `watches`
    bool moved = false;
  };
  std::vector<std::unique_ptr<Watched>> watches;
  std::vector<std::unique_ptr<Watched>> spareWatches;
  std::vector<Watched*> moved, movedScratch;
  Watched* quiet = nullptr;  // a transform the world is placing itself, whose move it need not hear
  static bool FollowedOnlyBy(const Watched& watch, const detail::BodyEntry& body);
  std::vector<Collider*> colliderScratch;  // the colliders below a body coming or going
  Watched& WatchOf(Transform& transform);
  void Unwatch(Transform& transform, const detail::BodyEntry* body, const detail::ColliderEntry* member);
  void DropWatch(Watched& watch);
  void TransformMoved(void* token) override;
  void TransformGone(void* token) override;

  std::array<uint32_t, 32> layerCollides{};
  // Pairs of colliders that never touch, keyed by their ids in order, looked at for every pair
  // the broadphase finds: a projectile adds its pairs with its owner at each shot. Each collider's
  // partners are listed too, so that forgetting a collider is as cheap as the pairs it had.
  struct IgnoredPair {
    ObjectId a, b;  // a before b
    bool operator==(const IgnoredPair&) const = default;
  };
  struct IgnoredPairHash {
    size_t operator()(const IgnoredPair& p) const {
      const uint64_t a = (uint64_t{p.a.index} << 32) | p.a.generation;
      const uint64_t b = (uint64_t{p.b.index} << 32) | p.b.generation;
      return std::hash<uint64_t>{}(a * 0x9E3779B97F4A7C15ull ^ b);
    }
  };
  struct IdHash {
    size_t operator()(const ObjectId& id) const { return std::hash<uint64_t>{}((uint64_t{id.index} << 32) | id.generation); }
  };
  static IgnoredPair OrderedPair(ObjectId a, ObjectId b) {
    const bool swap = a.index != b.index ? a.index > b.index : a.generation > b.generation;
    return swap ? IgnoredPair{b, a} : IgnoredPair{a, b};
  }
  std::unordered_set<IgnoredPair, IgnoredPairHash> ignored;
  std::unordered_map<ObjectId, std::vector<ObjectId>, IdHash> ignoredPartners;
  // The nodes of pairs and partner lists forgotten, kept for the next ones: every projectile
  // adds its pairs with its owner, and forgets them when it goes.
  std::vector<decltype(ignored)::node_type> spareIgnored;
  std::vector<decltype(ignoredPartners)::node_type> sparePartners;
  std::vector<ObjectId> forgetScratch;
  void StockIgnoredPairs();
  void StockBodies();
  void Ignore(IgnoredPair pair);
  void Unignore(IgnoredPair pair);
  std::vector<ObjectId>& PartnersOf(ObjectId id);
  void DropPartners(decltype(ignoredPartners)::iterator it);

  std::vector<detail::ContactPair> previousPairs, currentPairs;
  std::vector<detail::ContactEvent> events;

  bool queriesHitTriggers = true;
  float dampingStep = 0.02f;  // the step length the bodies' damping was worked out for

  // Actions (vehicles) riding on a body; they leave the world with it.
  struct BoundAction {
    detail::BodyEntry* body;
    btActionInterface* action;
  };
  std::vector<BoundAction> actions;

  // Scratch space of the queries, kept to avoid allocating per query.
  std::vector<detail::BodyEntry*> foundBodies;
  std::vector<detail::ColliderEntry*> foundColliders;
  std::vector<detail::BodyEntry*> rebuildQueue;
};

}  // namespace rg
