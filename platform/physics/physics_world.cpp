#include "platform/core/log.h"
#include "platform/physics/world_internal.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>

namespace rg {

using namespace detail;

namespace {

// A pair starts touching within this distance; once touching it stays so while Bullet keeps
// any contact point for it (up to its breaking distance), so that resting contacts that jitter
// by a fraction of a millimetre do not enter and exit every step.
constexpr float kEnterDistance = 0.005f;
// Serves as a distance between origins and as the allowed shortfall of a quaternion dot product
// from 1. In the second role it is much looser: 1 - 1e-5 corresponds to a turn of about half a
// degree.
constexpr float kPoseTolerance = 1e-5f;

// Bullet filters the children of compound bodies through this hook; the shapes carry their
// collider entries, so the layer matrix and ignored pairs also hold between single colliders of
// bodies made of several.
bool ChildPairAllowed(const btCollisionShape* shape0, const btCollisionShape* shape1) {
  // Bullet calls this without saying which world is being stepped, so the world is taken from the
  // entries themselves. Shapes without an entry, or with entries of two different worlds, are let
  // through.
  const auto* a = static_cast<const ColliderEntry*>(shape0->getUserPointer());
  const auto* b = static_cast<const ColliderEntry*>(shape1->getUserPointer());
  if (!a || !b || a->world != b->world) return true;
  return a->world->MembersMayTouch(*a, *b);
}

// Bullet damps by (1 - d) to the power of the step; this d divides the velocity by
// (1 + step x drag) each step.
float DampingFor(float drag, float step) {
  // Written as negated comparisons so that NaN lands here as well as zero and negative values; a
  // zero step would otherwise divide by zero below.
  if (!(drag > 0.0f) || !(step > 0.0f)) return 0.0f;
  // With step 0.02 and drag 1 this is 1 - 1.02^-50, about 0.628. Bullet then scales the velocity
  // by 0.372^0.02 each step, which is 1 / 1.02 again. Computed in double because the exponent
  // grows large for short steps.
  const double d = 1.0 - std::pow(1.0 + static_cast<double>(step) * drag, -1.0 / step);
  return static_cast<float>(std::clamp(d, 0.0, 1.0));
}

// Position and rotation only. Scale has no place in a Bullet frame, which is why CheckMoved asks
// for a new shape when a collider's scale changes.
btTransform FrameOf(const Transform& t) { return ToBt(t.position(), t.rotation()); }

// Compares squared distances to spare a root, then the rotations. A quaternion and its negative
// are the same rotation, so the sign of the dot product is dropped before it is held against 1.
bool SameTransform(const btTransform& a, const btTransform& b) {
  if ((a.getOrigin() - b.getOrigin()).length2() > kPoseTolerance * kPoseTolerance) return false;
  const btQuaternion qa = a.getRotation(), qb = b.getRotation();
  return std::fabs(std::fabs(qa.dot(qb)) - 1.0f) <= kPoseTolerance;
}

// Keeps the order of what remains, which body member lists depend on, and does nothing when the
// value is absent.
template <class T>
void EraseValue(std::vector<T*>& list, const T* value) {
  list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

}  // namespace

// ---------------------------------------------------------------- entries

Rigidbody* BodyEntry::Owner() const {
  // A body without its own rigid body holds a single static, trigger or mesh collider; the owner
  // is then the rigid body found above that collider, if there is one. A null result means static
  // geometry.
  if (rigidbody) return rigidbody;
  return members.empty() ? nullptr : members.front()->owner;
}

// Turns the part index of a Bullet contact point into the collider behind it. Rebuild adds
// compound children in member order, so child 2 is members[2]. With a lone member the index is
// disregarded, since Bullet may put something else there, such as a triangle number for a mesh.
ColliderEntry* BodyEntry::MemberForPart(int part) const {
  if (members.empty()) return nullptr;
  if (!compound) return members.front();
  if (part < 0 || static_cast<size_t>(part) >= members.size()) return nullptr;
  return members[static_cast<size_t>(part)];
}

// Bullet asks this when the bounds of two objects begin to overlap, not on each step. A rule that
// changes while a pair already overlaps therefore needs extra work, as in IgnoreCollision.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
  // Both sides must accept each other. A body of several colliders carries the union of their
  // layers, so passing here means that some of its colliders may touch, not that all may.
  if (!(proxy0->m_collisionFilterGroup & proxy1->m_collisionFilterMask) ||
      !(proxy1->m_collisionFilterGroup & proxy0->m_collisionFilterMask))
    return false;
  const BodyEntry* a = BodyOf(proxy0);
  const BodyEntry* b = BodyOf(proxy1);
  if (!a || !b) return true;
  return world_.MayTouch(*a, *b);
}

// ---------------------------------------------------------------- the world

PhysicsWorld::Impl::Impl(Engine& e) : engine(e) {
  world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
  // Static bodies move only when game code moves them; their bounds are updated then.
  world.setForceUpdateAllAabbs(false);
  layerCollides.fill(0xFFFFFFFFu);
  StockIgnoredPairs();
  // The same for the lists a step walks: room for a level's bodies, made with the world.
  constexpr size_t kBodies = 2048, kMoving = 1024;
  colliders.reserve(kBodies);
  bodies.reserve(kBodies);
  pending.reserve(kMoving);
  dirtyBodies.reserve(kMoving);
  forcedBodies.reserve(kMoving);
  moved.reserve(kMoving);
  movedScratch.reserve(kMoving);
  previousPairs.reserve(kBodies);
  currentPairs.reserve(kBodies);
  events.reserve(kMoving);
  rebuildQueue.reserve(kMoving);  // it trades places with the dirty list at each look
  spareColliders.reserve(kBodies);
  spareBodies.reserve(kBodies);
  watches.reserve(kBodies);
  spareWatches.reserve(kBodies);
  foundBodies.reserve(kMoving);
  foundColliders.reserve(kMoving);
  actions.reserve(16);
  parked.reserve(16);
  forgetScratch.reserve(64);
  StockBodies();  // before the filter: its stand-in pairs are no bodies'
  world.GrowIslandLists(256);
  world.getPairCache()->setOverlapFilterCallback(&filter);
  probe.setCollisionShape(&probeSphere);
  gCompoundChildShapePairCallback = &ChildPairAllowed;
  gCompoundCompoundChildShapePairCallback = &ChildPairAllowed;
}

void detail::StockedWorld::predictUnconstraintMotion(btScalar timeStep) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    const btRigidBody& object = *m_nonStaticRigidBodies[i];
    if (object.isStaticOrKinematicObject()) continue;
    if (BodyEntry* body = BodyOf(&object)) body->startVelocity = object.getLinearVelocity();
  }
  btDiscreteDynamicsWorld::predictUnconstraintMotion(timeStep);
}

void detail::StockedWorld::GrowIslandLists(int bodies) {
  btBoxShape cube(btVector3(0.5f, 0.5f, 0.5f));
  btBoxShape floor(btVector3(static_cast<btScalar>(bodies), 0.5f, 2.0f));
  std::vector<std::unique_ptr<btRigidBody>> row;
  row.reserve(static_cast<size_t>(bodies) + 1);
  row.push_back(std::make_unique<btRigidBody>(0.0f, nullptr, &floor));
  const btVector3 inertia(0.2f, 0.2f, 0.2f);
  for (int i = 0; i < bodies; ++i) {
    auto box = std::make_unique<btRigidBody>(1.0f, nullptr, &cube, inertia);
    // Each a little into the next and into the floor, so that every one touches from the start.
    box->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(static_cast<btScalar>(i) * 0.99f, 0.99f, 0.0f)));
    row.push_back(std::move(box));
  }
  row.front()->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(static_cast<btScalar>(bodies) * 0.5f, 0.0f, 0.0f)));
  for (auto& body : row) {
    // Where it was is where it is: a body's bounds cover its last motion, which from the origin
    // would make every box meet every other.
    body->setInterpolationWorldTransform(body->getWorldTransform());
    addRigidBody(body.get());
  }
  performDiscreteCollisionDetection();
  calculateSimulationIslands();
  solveConstraints(getSolverInfo());
  for (auto& body : row) removeRigidBody(body.get());
}

PhysicsWorld::Impl::~Impl() {
  for (auto& watch : watches) watch->transform->SetWatcher(nullptr, nullptr);
  for (const BoundAction& bound : actions) world.removeAction(bound.action);
  for (auto& body : bodies)
    if (body->inWorld) world.removeRigidBody(body->object.get());
  for (auto& entry : colliders) entry->collider->entry_ = nullptr;
  for (auto& body : bodies)
    if (body->rigidbody) body->rigidbody->body_ = nullptr;
  for (Parked& kept : parked) kept.rigidbody->parked_ = false;
}

namespace {
// A cache of one engine and its world. Asking for a different engine gives null, so the caller
// needs another way to find the world then.
const Engine* g_lastEngine = nullptr;
PhysicsWorld* g_lastWorld = nullptr;
}  // namespace

PhysicsWorld* PhysicsWorld::LastUsed(const Engine& engine) { return g_lastEngine == &engine ? g_lastWorld : nullptr; }

void PhysicsWorld::RememberLastUsed(const Engine& engine, PhysicsWorld& world) {
  g_lastEngine = &engine;
  g_lastWorld = &world;
}

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}

PhysicsWorld::~PhysicsWorld() {
  // Forgets the cache only when it names this world; another world remembered since then stays.
  if (g_lastWorld == this) {
    g_lastWorld = nullptr;
    g_lastEngine = nullptr;
  }
}

// Counts bodies that are in Bullet's world now, static and trigger ones included. Those still
// waiting for the next sync are left out.
int PhysicsWorld::BodyCount() const {
  int count = 0;
  for (const auto& body : impl_->bodies) count += body->inWorld ? 1 : 0;
  return count;
}

// ---------------------------------------------------------------- watched transforms

PhysicsWorld::Impl::Watched& PhysicsWorld::Impl::WatchOf(Transform& transform) {
  if (transform.watcher() == this) return *static_cast<Watched*>(transform.watchToken());
  std::unique_ptr<Watched> watch;
  if (spareWatches.empty()) {
    watch = std::make_unique<Watched>();
  } else {
    watch = std::move(spareWatches.back());
    spareWatches.pop_back();
  }
  watch->transform = &transform;
  watch->index = watches.size();
  transform.SetWatcher(this, watch.get());
  watches.push_back(std::move(watch));
  return *watches.back();
}

void PhysicsWorld::Impl::Unwatch(Transform& transform, const BodyEntry* body, const ColliderEntry* member) {
  if (transform.watcher() != this) return;
  Watched& watch = *static_cast<Watched*>(transform.watchToken());
  if (body) EraseValue(watch.bodies, body);
  if (member) EraseValue(watch.members, member);
  if (watch.bodies.empty() && watch.members.empty()) {
    transform.SetWatcher(nullptr, nullptr);
    DropWatch(watch);
  }
}

void PhysicsWorld::Impl::DropWatch(Watched& watch) {
  if (watch.moved) EraseValue(moved, &watch);
  watch.moved = false;
  watch.transform = nullptr;
  watch.bodies.clear();
  watch.members.clear();
  const size_t index = watch.index;
  spareWatches.push_back(std::move(watches[index]));
  if (index + 1 != watches.size()) {
    watches[index] = std::move(watches.back());
    watches[index]->index = index;
  }
  watches.pop_back();
}

void PhysicsWorld::Impl::TransformMoved(void* token) {
  auto& watch = *static_cast<Watched*>(token);
  if (watch.moved || &watch == quiet) return;
  watch.moved = true;
  moved.push_back(&watch);
}

// Its colliders and body leave with their components before it goes; this is for safety only.
void PhysicsWorld::Impl::TransformGone(void* token) { DropWatch(*static_cast<Watched*>(token)); }

// ---------------------------------------------------------------- registration

void PhysicsWorld::Impl::MarkPending(ColliderEntry& entry) {
  // The flag keeps an entry in the list at most once however often it is marked. structureDirty
  // makes the next Sync do its work even when no transform has changed.
  if (!entry.pending) {
    entry.pending = true;
    pending.push_back(&entry);
  }
  structureDirty = true;
}

void PhysicsWorld::Impl::MarkDirty(BodyEntry& body) {
  // Same scheme as for colliders: queued once, rebuilt by the next ResolveStructure however many
  // changes came in between.
  if (!body.dirty) {
    body.dirty = true;
    dirtyBodies.push_back(&body);
  }
  structureDirty = true;
}

void PhysicsWorld::Impl::MarkForced(BodyEntry& body) {
  // Leaves structureDirty alone: this list is emptied by ApplyPending during a step, so a query in
  // between has no reason to sync for it.
  if (!body.forced) {
    body.forced = true;
    forcedBodies.push_back(&body);
  }
}

void PhysicsWorld::Impl::AddCollider(Collider& collider) {
  if (collider.entry_) return;
  std::unique_ptr<ColliderEntry> entry;
  if (spareColliders.empty()) {
    entry = std::make_unique<ColliderEntry>();
  } else {
    entry = std::move(spareColliders.back());
    spareColliders.pop_back();
  }
  entry->world = this;
  entry->collider = &collider;
  entry->transform = &collider.transform();
  entry->layer = collider.gameObject().layer();
  entry->mayIgnore = ignoredPartners.contains(collider.Id());
  entry->index = colliders.size();
  collider.entry_ = entry.get();
  WatchOf(*entry->transform).members.push_back(entry.get());
  MarkPending(*entry);
  colliders.push_back(std::move(entry));
}

void PhysicsWorld::Impl::RemoveCollider(Collider& collider) {
  ColliderEntry* entry = collider.entry_;
  if (!entry) return;
  collider.entry_ = nullptr;
  Unwatch(*entry->transform, nullptr, entry);
  PurgePairs(entry);
  if (entry->pending) EraseValue(pending, entry);
  if (BodyEntry* body = entry->body) {
    const bool bodyStays = body->rigidbody || body->members.size() > 1;
    Detach(*entry);
    // The shape goes with the entry. A body that still holds it leaves Bullet's world until
    // the next sync rebuilds it without; out of the world nothing reads its shape.
    if (bodyStays) RemoveFromWorld(*body);
  }
  const size_t index = entry->index;
  std::unique_ptr<ColliderEntry> gone = std::move(colliders[index]);
  if (index + 1 != colliders.size()) {
    colliders[index] = std::move(colliders.back());
    colliders[index]->index = index;
  }
  colliders.pop_back();
  std::vector<float> heights = std::move(gone->heights);
  KeepShape(std::move(gone->shape));
  *gone = ColliderEntry{};  // its other shapes go now, as with the entry itself
  heights.clear();
  gone->heights = std::move(heights);
  spareColliders.push_back(std::move(gone));
}

// Pass true for shape when the geometry itself must be built again; otherwise the entry is just
// resolved anew and its body rebuilt around the existing shape.
void PhysicsWorld::Impl::ColliderChanged(ColliderEntry& entry, bool shape) {
  if (shape) entry.shapeDirty = true;
  MarkPending(entry);
}

void PhysicsWorld::Impl::ForgetCollider(const Collider& collider) {
  const auto it = ignoredPartners.find(collider.Id());
  if (it == ignoredPartners.end()) return;
  std::vector<ObjectId>& partners = forgetScratch;
  partners.assign(it->second.begin(), it->second.end());
  DropPartners(it);
  for (const ObjectId partner : partners) {
    Unignore(OrderedPair(collider.Id(), partner));
    if (const auto other = ignoredPartners.find(partner); other != ignoredPartners.end()) {
      std::erase(other->second, collider.Id());
      if (other->second.empty()) DropPartners(other);
    }
  }
  partners.clear();
}

// Every shot ignores its owner's colliders while it flies: the pairs, the partner lists and
// their spares are made with the world, room for a fight's worth, rather than in the frames in
// which more shots fly than ever before.
void PhysicsWorld::Impl::StockIgnoredPairs() {
  constexpr uint32_t kPairs = 512;
  constexpr size_t kPartnersEach = 8;
  ignored.reserve(kPairs);
  ignoredPartners.reserve(kPairs);
  spareIgnored.reserve(kPairs);
  sparePartners.reserve(kPairs);
  for (uint32_t i = 1; i <= kPairs; ++i) {
    const ObjectId id{i, 0};  // any ids: the nodes leave the set and the map at once
    spareIgnored.push_back(ignored.extract(ignored.insert(IgnoredPair{id, id}).first));
    std::vector<ObjectId>& partners = ignoredPartners[id];
    partners.reserve(kPartnersEach);
    sparePartners.push_back(ignoredPartners.extract(id));
  }
}

// Shots are rigid spheres and boxes: the entries, watch records and Bullet objects of a few
// hundred of them, and room for the pairs they make, come with the world rather than with the
// busiest moment of a fight.
void PhysicsWorld::Impl::StockBodies() {
  constexpr size_t kShots = 256;
  rigidBodies.Reserve(2048);
  rigidBodies.Fill(kShots, btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, &emptyShape));
  spheres.Fill(kShots, btScalar(1));
  boxes.Fill(kShots / 4, btVector3(1, 1, 1));
  capsulesY.Fill(kShots / 8, btScalar(1), btScalar(1));
  for (size_t i = 0; i < kShots; ++i) {
    spareColliders.push_back(std::make_unique<ColliderEntry>());
    auto body = std::make_unique<BodyEntry>();
    body->members.reserve(1);
    spareBodies.push_back(std::move(body));
    auto watch = std::make_unique<Watched>();
    watch->bodies.reserve(1);
    watch->members.reserve(1);
    spareWatches.push_back(std::move(watch));
  }
  // The pair cache's list and table grow by doubling as pairs are found: made this big at once
  // by pairs among stand-in proxies, gone again before the first body comes.
  constexpr int kSide = 91;  // 91 proxies make 4095 pairs
  std::vector<btBroadphaseProxy> standIns(kSide);
  for (int i = 0; i < kSide; ++i) {
    standIns[static_cast<size_t>(i)].m_uniqueId = i + 1;
    standIns[static_cast<size_t>(i)].m_collisionFilterGroup = -1;
    standIns[static_cast<size_t>(i)].m_collisionFilterMask = -1;
  }
  btOverlappingPairCache& pairs = *broadphase.getOverlappingPairCache();
  for (btBroadphaseProxy& a : standIns)
    for (btBroadphaseProxy* b = &a + 1; b != standIns.data() + kSide; ++b) pairs.addOverlappingPair(&a, b);
  for (btBroadphaseProxy& a : standIns)
    for (btBroadphaseProxy* b = &a + 1; b != standIns.data() + kSide; ++b) pairs.removeOverlappingPair(&a, b, &dispatcher);
}

void PhysicsWorld::Impl::Ignore(IgnoredPair pair) {
  if (spareIgnored.empty()) {
    ignored.insert(pair);
    return;
  }
  auto node = std::move(spareIgnored.back());
  spareIgnored.pop_back();
  node.value() = pair;
  ignored.insert(std::move(node));
}

void PhysicsWorld::Impl::Unignore(IgnoredPair pair) {
  if (auto node = ignored.extract(pair)) spareIgnored.push_back(std::move(node));
}

std::vector<ObjectId>& PhysicsWorld::Impl::PartnersOf(ObjectId id) {
  if (const auto it = ignoredPartners.find(id); it != ignoredPartners.end()) return it->second;
  if (sparePartners.empty()) return ignoredPartners[id];
  auto node = std::move(sparePartners.back());
  sparePartners.pop_back();
  node.key() = id;
  node.mapped().clear();
  return ignoredPartners.insert(std::move(node)).position->second;
}

void PhysicsWorld::Impl::DropPartners(decltype(ignoredPartners)::iterator it) {
  sparePartners.push_back(ignoredPartners.extract(it));
}

void PhysicsWorld::Impl::AddRigidbody(Rigidbody& rigidbody) {
  if (rigidbody.body_) return;
  BodyEntry* body = NewBody(&rigidbody, rigidbody.transform());
  rigidbody.body_ = body;
  // Colliders already in the simulation below this body may now belong to it.
  rigidbody.gameObject().GetComponentsInChildren(colliderScratch);
  for (Collider* collider : colliderScratch)
    if (collider->entry_) MarkPending(*collider->entry_);
}

void PhysicsWorld::Impl::RemoveRigidbody(Rigidbody& rigidbody) {
  BodyEntry* body = rigidbody.body_;
  if (!body) return;
  if (body->object) {
    rigidbody.velocity_ = FromBt(body->object->getLinearVelocity());
    rigidbody.angularVelocity_ = FromBt(body->object->getAngularVelocity());
  }
  rigidbody.body_ = nullptr;
  for (ColliderEntry* member : body->members) {
    member->body = nullptr;
    MarkPending(*member);
  }
  body->members.clear();
  // Colliders that ride on this body (triggers, meshes) sit below it; one moved away since the
  // last sync is looked at again by that move anyway.
  rigidbody.gameObject().GetComponentsInChildren(colliderScratch);
  for (Collider* collider : colliderScratch)
    if (collider->entry_ && collider->entry_->owner == &rigidbody) {
      collider->entry_->owner = nullptr;
      MarkPending(*collider->entry_);
    }
  DestroyBody(*body);
}

void PhysicsWorld::Impl::RigidbodyRebuild(BodyEntry& body) { MarkDirty(body); }

BodyEntry* PhysicsWorld::Impl::NewBody(Rigidbody* rigidbody, Transform& transform) {
  std::unique_ptr<BodyEntry> body;
  if (spareBodies.empty()) {
    body = std::make_unique<BodyEntry>();
  } else {
    body = std::move(spareBodies.back());
    spareBodies.pop_back();
  }
  body->world = this;
  body->rigidbody = rigidbody;
  body->transform = &transform;
  body->index = bodies.size();
  BodyEntry* raw = body.get();
  WatchOf(transform).bodies.push_back(raw);
  bodies.push_back(std::move(body));
  MarkDirty(*raw);
  return raw;
}

void PhysicsWorld::Impl::DestroyBody(BodyEntry& body) {
  RemoveFromWorld(body);
  Unwatch(*body.transform, &body, nullptr);
  for (size_t i = 0; i < actions.size();) {
    if (actions[i].body == &body) {
      actions[i] = actions.back();
      actions.pop_back();
    } else {
      ++i;
    }
  }
  EraseValue(dirtyBodies, &body);
  EraseValue(forcedBodies, &body);
  std::replace(rebuildQueue.begin(), rebuildQueue.end(), &body, static_cast<BodyEntry*>(nullptr));
  for (ColliderEntry* member : body.members) member->body = nullptr;
  const size_t index = body.index;
  std::unique_ptr<BodyEntry> gone = std::move(bodies[index]);
  if (index + 1 != bodies.size()) {
    bodies[index] = std::move(bodies.back());
    bodies[index]->index = index;
  }
  bodies.pop_back();
  std::vector<ColliderEntry*> members = std::move(gone->members);
  if (Rigidbody* rigidbody = gone->rigidbody; rigidbody && gone->object) {
    parked.push_back({rigidbody, std::move(gone->object)});
    rigidbody->parked_ = true;
  } else {
    rigidBodies.Keep(std::move(gone->object));
  }
  *gone = BodyEntry{};  // its compound shape goes now, as with the entry itself
  members.clear();
  gone->members = std::move(members);
  spareBodies.push_back(std::move(gone));
}

PhysicsWorld::Impl::Parked* PhysicsWorld::Impl::ParkedOf(const Rigidbody& rigidbody) {
  if (!rigidbody.parked_) return nullptr;
  for (Parked& kept : parked)
    if (kept.rigidbody == &rigidbody) return &kept;
  return nullptr;
}

std::unique_ptr<btRigidBody> PhysicsWorld::Impl::Unpark(Rigidbody& rigidbody) {
  Parked* kept = ParkedOf(rigidbody);
  rigidbody.parked_ = false;
  if (!kept) return nullptr;
  std::unique_ptr<btRigidBody> object = std::move(kept->object);
  if (kept != &parked.back()) *kept = std::move(parked.back());
  parked.pop_back();
  return object;
}

void PhysicsWorld::Impl::ForgetParked(Rigidbody& rigidbody) { rigidBodies.Keep(Unpark(rigidbody)); }

btRigidBody* PhysicsWorld::Impl::Prepare(Rigidbody& rigidbody) {
  if (rigidbody.body_) return rigidbody.body_->object.get();
  if (const Parked* kept = ParkedOf(rigidbody)) return kept->object.get();
  btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &emptyShape);
  parked.push_back({&rigidbody, rigidBodies.Make(info)});
  rigidbody.parked_ = true;
  return parked.back().object.get();
}

void PhysicsWorld::Impl::RemoveFromWorld(BodyEntry& body) {
  if (!body.inWorld) return;
  btRigidBody& object = *body.object;
  // Copied now because removal frees the broadphase handle, and the bounds are needed afterwards
  // to wake the neighbours.
  const btVector3 aabbMin = object.getBroadphaseHandle()->m_aabbMin;
  const btVector3 aabbMax = object.getBroadphaseHandle()->m_aabbMax;
  // Only Bullet lets go of the actions; they stay in the list so that Rebuild can add them again
  // together with the body.
  for (const BoundAction& bound : actions)
    if (bound.body == &body) world.removeAction(bound.action);
  world.removeRigidBody(&object);
  body.inWorld = false;
  // What rested on it must notice that it is gone.
  WakeAround(aabbMin, aabbMax);
}

void PhysicsWorld::Impl::WakeAround(const btVector3& aabbMin, const btVector3& aabbMax) {
  // Set by BeforeSceneUnload and cleared by the next Sync.
  if (unloading) return;  // everything around is going too
  struct Waker : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
      auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
      // The forced activation wakes sleeping dynamic bodies; static and kinematic ones have
      // nothing to wake for.
      if (!object->isStaticOrKinematicObject()) object->activate(true);
      return true;
    }
  } waker;
  // A resting body may touch these bounds without overlapping them, so they are widened by 0.05 on
  // each side.
  const btVector3 margin(0.05f, 0.05f, 0.05f);
  broadphase.aabbTest(aabbMin - margin, aabbMax + margin, waker);
}

// ---------------------------------------------------------------- structure

Rigidbody* PhysicsWorld::Impl::FindOwner(const ColliderEntry& entry) const {
  for (const Transform* t = entry.transform; t; t = t->parent())
    for (const auto& component : t->gameObject().components())
      if (component->Type().IsA(Rigidbody::StaticType()))
        if (auto* rigidbody = static_cast<Rigidbody*>(component.get()); rigidbody->body_) return rigidbody;
  return nullptr;
}

// May destroy the body: without a rigid body it has no reason to exist once empty. A rigid body's
// entry stays even with no members left and is rebuilt without the shape.
void PhysicsWorld::Impl::Detach(ColliderEntry& entry) {
  BodyEntry* body = entry.body;
  if (!body) return;
  EraseValue(body->members, &entry);
  entry.body = nullptr;
  if (!body->rigidbody && body->members.empty()) DestroyBody(*body);
  else MarkDirty(*body);
}

void PhysicsWorld::Impl::Attach(ColliderEntry& entry, BodyEntry* body) {
  // An unchanged body returns early, so it cannot be destroyed by Detach and then used. A null
  // body means the collider leaves the simulation, as happens when it has no shape.
  if (entry.body == body) return;
  Detach(entry);
  if (!body) return;
  entry.body = body;
  // Members keep creation order, so that a body's compound children are laid out the same
  // way whatever order the colliders were enabled in.
  auto at = std::lower_bound(body->members.begin(), body->members.end(), &entry,
                             [](const ColliderEntry* a, const ColliderEntry* b) {
                               return a->collider->creationOrder() < b->collider->creationOrder();
                             });
  body->members.insert(at, &entry);
  MarkDirty(*body);
}

void PhysicsWorld::Impl::ResolveStructure() {
  for (size_t i = 0; i < pending.size(); ++i) {
    ColliderEntry& entry = *pending[i];
    entry.pending = false;
    if (entry.shapeDirty) {
      BuildShape(entry);
      entry.shapeDirty = false;
    }
    entry.owner = FindOwner(entry);
    entry.ownerHere = entry.owner && &entry.owner->gameObject() == &entry.collider->gameObject();
    entry.layer = entry.collider->gameObject().layer();
    BodyEntry* target = nullptr;
    if (entry.shape) {
      const bool joins = entry.owner && IsPrimitive(entry.collider->kind()) && !entry.collider->isTrigger();
      if (joins) target = entry.owner->body_;
      else if (entry.body && !entry.body->rigidbody) target = entry.body;
      else target = NewBody(nullptr, *entry.transform);
    }
    Attach(entry, target);
    if (entry.body) MarkDirty(*entry.body);
  }
  pending.clear();
  rebuildQueue.swap(dirtyBodies);
  dirtyBodies.clear();
  // Rebuild may destroy an emptied body, which blanks it in the queue.
  for (size_t i = 0; i < rebuildQueue.size(); ++i) {
    BodyEntry* body = rebuildQueue[i];
    if (!body) continue;
    body->dirty = false;
    Rebuild(*body);
  }
  rebuildQueue.clear();
  structureDirty = !pending.empty() || !dirtyBodies.empty();
}

btTransform PhysicsWorld::Impl::FramePose(const BodyEntry& body) const { return FrameOf(*body.transform); }

// Most bodies sit at their collider's centre unturned: a shift then, the same result as the
// product without multiplying by the identity.
btTransform PhysicsWorld::Impl::BodyPose(const BodyEntry& body) const {
  btTransform pose = FramePose(body);
  if (!body.offsetShifts) return pose * body.offset;
  pose.setOrigin(pose(body.offset.getOrigin()));
  return pose;
}

// The collider's centre is carried into world space through its transform, the shape's own offset
// is applied, and the inverse of the body's frame brings the result into body space.
btTransform PhysicsWorld::Impl::RelativePose(const BodyEntry& body, const ColliderEntry& entry) const {
  const Transform& t = *entry.transform;
  const btTransform colliderWorld = ToBt(t.TransformPoint(entry.collider->center()), t.rotation()) * entry.shapeOffset;
  return FramePose(body).inverse() * colliderWorld;
}

// Tells whether a member has shifted within its body since the last Rebuild. The member list must
// still match the compound's children, which is why CheckMoved asks only for bodies that are not
// dirty.
bool PhysicsWorld::Impl::PoseChanged(const BodyEntry& body) const {
  if (body.members.size() == 1) return !SameTransform(body.offset, RelativePose(body, *body.members.front()));
  if (!body.compound) return false;
  for (size_t i = 0; i < body.members.size(); ++i) {
    // Undoes the shift by the middle made in Rebuild: with the middle at x = 1, a child stored at
    // x = 2 belongs at x = 3 in the body's frame.
    const btTransform child = body.offset * body.compound->getChildTransform(static_cast<int>(i));
    if (!SameTransform(child, RelativePose(body, *body.members[i]))) return true;
  }
  return false;
}

// The union of the matrix rows of all layers in use. A body with colliders on layers 0 and 3 gets
// row 0 | row 3, deliberately wide; MembersMayTouch settles single colliders later.
uint32_t PhysicsWorld::Impl::FilterMask(uint32_t layerBits) const {
  uint32_t mask = 0;
  for (int layer = 0; layer < 32; ++layer)
    if (layerBits & (1u << layer)) mask |= layerCollides[static_cast<size_t>(layer)];
  return mask;
}

void PhysicsWorld::Impl::Rebuild(BodyEntry& body) {
  RemoveFromWorld(body);
  if (!body.rigidbody && body.members.empty()) {
    DestroyBody(body);
    return;
  }
  if (!body.object) {
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &emptyShape);
    std::unique_ptr<btRigidBody> own = body.rigidbody ? Unpark(*body.rigidbody) : nullptr;
    body.object = own ? detail::RenewIn(std::move(own), info) : rigidBodies.Make(info);
    body.object->setUserPointer(&body);
  }
  btRigidBody& object = *body.object;
  Rigidbody* rigidbody = body.rigidbody;

  btCollisionShape* shape = &emptyShape;
  body.offset.setIdentity();
  std::unique_ptr<btCompoundShape> compound;
  if (body.members.size() == 1) {
    ColliderEntry& member = *body.members.front();
    member.child = 0;
    shape = member.shape.get();
    body.offset = RelativePose(body, member);
  } else if (body.members.size() > 1) {
    // The body's frame sits at the volume-weighted middle of its colliders: Bullet spins a body
    // about its frame's origin.
    btVector3 middle(0, 0, 0);
    btScalar total = 0;
    for (const ColliderEntry* member : body.members) {
      btVector3 center;
      btScalar radius;
      member->shape->getBoundingSphere(center, radius);
      const btScalar weight = std::max(radius * radius * radius, btScalar(1e-6));
      middle += RelativePose(body, *member).getOrigin() * weight;
      total += weight;
    }
    middle /= total;
    body.offset.setOrigin(middle);
    compound = std::make_unique<btCompoundShape>(true, static_cast<int>(body.members.size()));
    for (size_t i = 0; i < body.members.size(); ++i) {
      ColliderEntry& member = *body.members[i];
      member.child = static_cast<int>(i);
      btTransform local = RelativePose(body, member);
      local.setOrigin(local.getOrigin() - middle);
      compound->addChildShape(local, member.shape.get());
    }
    shape = compound.get();
  }
  object.setCollisionShape(shape);
  body.compound = std::move(compound);
  body.offsetShifts = body.offset.getBasis() == btMatrix3x3::getIdentity();

  body.dynamic = rigidbody && !rigidbody->isKinematic();
  body.kinematic = !body.dynamic && body.Owner() != nullptr;
  body.trigger = !rigidbody && !body.members.empty() && body.members.front()->collider->isTrigger();

  if (body.dynamic) {
    btVector3 inertia(0, 0, 0);
    const float mass = rigidbody->mass();
    if (body.members.empty()) inertia.setValue(0.1f * mass, 0.1f * mass, 0.1f * mass);
    else shape->calculateLocalInertia(mass, inertia);
    object.setMassProps(mass, inertia);
  } else {
    object.setMassProps(0.0f, btVector3(0, 0, 0));
  }
  int flags = object.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                                             btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (body.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  else if (!body.dynamic) flags |= btCollisionObject::CF_STATIC_OBJECT;
  if (body.trigger || body.members.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  object.setCollisionFlags(flags);
  object.updateInertiaTensor();

  const btTransform pose = BodyPose(body);
  object.setWorldTransform(pose);
  object.setInterpolationWorldTransform(pose);
  if (!body.dynamic) {
    object.setLinearVelocity(btVector3(0, 0, 0));
    object.setAngularVelocity(btVector3(0, 0, 0));
    object.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    object.setInterpolationAngularVelocity(btVector3(0, 0, 0));
  } else if (!body.built) {
    object.setLinearVelocity(ToBt(rigidbody->velocity_));
    object.setAngularVelocity(ToBt(rigidbody->angularVelocity_));
  }
  body.built = true;

  uint32_t layers = 0;
  for (const ColliderEntry* member : body.members) layers |= Physics::LayerBit(member->layer);
  const int group = static_cast<int>(layers);
  const int mask = static_cast<int>(FilterMask(layers));
  world.addRigidBody(&object, group, mask);
  body.inWorld = true;
  for (const BoundAction& bound : actions)
    if (bound.body == &body) world.addAction(bound.action);

  if (body.kinematic) object.forceActivationState(DISABLE_DEACTIVATION);
  else if (body.dynamic) {
    object.forceActivationState(ACTIVE_TAG);
    object.activate(true);
  }
  ApplySettings(body);

  body.stamp = body.transform->changeStamp();
  for (ColliderEntry* member : body.members) member->stamp = member->transform->changeStamp();
  world.updateSingleAabb(&object);
  WakeAround(object.getBroadphaseHandle()->m_aabbMin, object.getBroadphaseHandle()->m_aabbMax);
}

// Copies the component's settings to the Bullet object without a rebuild. Bodies outside the world
// are skipped because Rebuild calls this again once they enter.
void PhysicsWorld::Impl::ApplySettings(BodyEntry& body) {
  Rigidbody* rigidbody = body.rigidbody;
  if (!rigidbody || !body.object || !body.inWorld) return;
  btRigidBody& object = *body.object;
  if (body.dynamic) {
    btVector3 inertia(0, 0, 0);
    const float mass = rigidbody->mass();
    if (body.members.empty()) inertia.setValue(0.1f * mass, 0.1f * mass, 0.1f * mass);
    else object.getCollisionShape()->calculateLocalInertia(mass, inertia);
    object.setMassProps(mass, inertia);
    object.updateInertiaTensor();
  }
  // The flag keeps Bullet from handing the body the world's gravity on its own; the body's gravity
  // is set as well because the flag does not change a value already stored.
  if (rigidbody->useGravity()) {
    object.setFlags(object.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    object.setGravity(world.getGravity());
  } else {
    object.setFlags(object.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    object.setGravity(btVector3(0, 0, 0));
  }
  // Bullet's damping value depends on the step length, so ApplyPending calls this again when the
  // step changes.
  object.setDamping(DampingFor(rigidbody->drag(), dampingStep), DampingFor(rigidbody->angularDrag(), dampingStep));
  const RigidbodyConstraints c = rigidbody->constraints();
  // Bullet multiplies motion along each axis by these factors: 0 freezes the axis, 1 leaves it
  // free.
  auto free = [&](RigidbodyConstraints flag) { return HasAll(c, flag) ? 0.0f : 1.0f; };
  object.setLinearFactor(btVector3(free(RigidbodyConstraints::FreezePositionX), free(RigidbodyConstraints::FreezePositionY),
                                   free(RigidbodyConstraints::FreezePositionZ)));
  object.setAngularFactor(btVector3(free(RigidbodyConstraints::FreezeRotationX), free(RigidbodyConstraints::FreezeRotationY),
                                    free(RigidbodyConstraints::FreezeRotationZ)));
  if (rigidbody->collisionDetectionMode() == CollisionDetectionMode::Continuous && !body.members.empty()) {
    btVector3 center;
    btScalar radius;
    object.getCollisionShape()->getBoundingSphere(center, radius);
    // Bullet sweeps the body once it travels farther than this in one step. With a bounding radius
    // of 1 and a step of 0.02 that is above a speed of 25. A threshold of 0, set below, turns
    // sweeping off.
    object.setCcdMotionThreshold(radius * 0.5f);
    object.setCcdSweptSphereRadius(radius * 0.5f);
  } else {
    object.setCcdMotionThreshold(0.0f);
    object.setCcdSweptSphereRadius(0.0f);
  }
}

Vec3 PhysicsWorld::Impl::CenterOfMass(const BodyEntry& body) const {
  return FromBt(BodyPose(body).getOrigin());
}

// ---------------------------------------------------------------- placement

void PhysicsWorld::Impl::Teleport(BodyEntry& body) {
  if (!body.inWorld) return;
  btRigidBody& object = *body.object;
  const btVector3 oldMin = object.getBroadphaseHandle()->m_aabbMin;
  const btVector3 oldMax = object.getBroadphaseHandle()->m_aabbMax;
  const btTransform pose = BodyPose(body);
  object.setWorldTransform(pose);
  // A placement set by game code is a jump, not a motion: a kinematic body moved this way
  // pushes nothing (MovePosition is for that).
  object.setInterpolationWorldTransform(pose);
  if (body.dynamic) object.activate(true);
  world.updateSingleAabb(&object);
  if (!body.dynamic && !body.kinematic) {
    WakeAround(oldMin, oldMax);
    WakeAround(object.getBroadphaseHandle()->m_aabbMin, object.getBroadphaseHandle()->m_aabbMax);
  }
}

void PhysicsWorld::Impl::CheckMoved(BodyEntry& body, bool checkLayers) {
  bool moved = false;
  if (const uint64_t stamp = body.transform->changeStamp(); stamp != body.stamp) {
    body.stamp = stamp;
    moved = true;
  }
  bool relative = false;
  for (ColliderEntry* member : body.members) {
    if (checkLayers && member->collider->gameObject().layer() != member->layer) {
      MarkPending(*member);
      continue;
    }
    const uint64_t stamp = member->transform->changeStamp();
    if (stamp == member->stamp) continue;
    member->stamp = stamp;
    moved = true;
    // A move may be a new parent, which may mean another rigid body. Not for a collider whose
    // rigid body is on its own object, nor for one at the top of the hierarchy without any: no
    // parent could come between, and rigid bodies that come or go mark their colliders anyway.
    const bool ownerFixed = member->owner ? member->ownerHere : member->transform->parent() == nullptr;
    if (!ownerFixed && FindOwner(*member) != member->owner) {
      MarkPending(*member);
      continue;
    }
    if (member->transform->lossyScale() != member->builtScale) {
      ColliderChanged(*member, true);
      continue;
    }
    if (member->transform != body.transform) relative = true;
  }
  if (!moved || body.dirty || !body.inWorld) return;
  if (relative && PoseChanged(body)) {
    MarkDirty(body);
    return;
  }
  Teleport(body);
}

// Queries and steps come here first. Nothing to do is the common case, told by two stamps: no
// transform and no layer changed anywhere since the last look; else only the bodies whose
// transforms moved are looked at. A change of layers looks at every body.
void PhysicsWorld::Impl::Sync() {
  unloading = false;
  const bool layers = GameObject::anyLayerChangeStamp() != seenLayerStamp;
  if (!layers && !structureDirty && Transform::anyChangeStamp() == seenStamp) return;
  movedScratch.swap(moved);  // a look may move more; those wait for the next one
  for (Watched* watch : movedScratch) watch->moved = false;
  if (layers) {
    for (size_t i = 0; i < bodies.size(); ++i) CheckMoved(*bodies[i], true);
  } else {
    for (size_t i = 0; i < movedScratch.size(); ++i) {
      Watched& watch = *movedScratch[i];
      for (size_t b = 0; b < watch.bodies.size(); ++b) CheckMoved(*watch.bodies[b], false);
      // A body that follows this same transform was looked at just above.
      for (size_t m = 0; m < watch.members.size(); ++m)
        if (BodyEntry* body = watch.members[m]->body; body && body->transform != watch.transform)
          CheckMoved(*body, false);
    }
  }
  movedScratch.clear();
  if (structureDirty) ResolveStructure();
  seenStamp = Transform::anyChangeStamp();
  seenLayerStamp = GameObject::anyLayerChangeStamp();
}

void PhysicsWorld::SyncTransforms() { impl_->Sync(); }

// Switches off the waking of neighbours while a scene's bodies are removed one after another. The
// next Sync turns it on again.
void PhysicsWorld::BeforeSceneUnload() { impl_->unloading = true; }

// ---------------------------------------------------------------- the step

void PhysicsWorld::Impl::ApplyPending(float dt) {
  if (dt != dampingStep) {
    dampingStep = dt;
    for (auto& body : bodies) ApplySettings(*body);
  }
  for (BodyEntry* body : forcedBodies) {
    body->forced = false;
    if (body->inWorld && (body->moveToPosition || body->moveToRotation)) {
      Transform& t = *body->transform;
      if (body->moveToPosition && body->moveToRotation) t.SetPositionAndRotation(body->movePosition, body->moveRotation);
      else if (body->moveToPosition) t.SetPosition(body->movePosition);
      else t.SetRotation(body->moveRotation);
      body->stamp = t.changeStamp();
      for (ColliderEntry* member : body->members) member->stamp = member->transform->changeStamp();
      const btTransform pose = BodyPose(*body);
      body->object->setWorldTransform(pose);
      // Kinematic: the interpolation frame stays behind, so Bullet sees the move as a motion
      // over the step and pushes what is in the way. Dynamic: a jump.
      if (!body->kinematic) body->object->setInterpolationWorldTransform(pose);
      world.updateSingleAabb(body->object.get());
    }
    if (body->inWorld && body->dynamic) {
      btRigidBody& object = *body->object;
      object.applyCentralForce(body->force);
      object.applyCentralImpulse(body->impulse);
      object.applyTorque(body->torque);
      object.applyTorqueImpulse(body->torqueImpulse);
      const btVector3 spin = (body->angularAcceleration * dt + body->angularVelocityChange) * object.getAngularFactor();
      if (!spin.isZero()) object.setAngularVelocity(object.getAngularVelocity() + spin);
      object.activate(true);
    }
    body->force = body->impulse = body->torque = body->torqueImpulse = btVector3(0, 0, 0);
    body->angularAcceleration = body->angularVelocityChange = btVector3(0, 0, 0);
    body->moveToPosition = body->moveToRotation = false;
  }
  forcedBodies.clear();
}

// Over Bullet's list of the bodies that can move: the still ones of a level (its buildings, its
// ground, a robot that walks by its transform) are not looked at.
void PhysicsWorld::Impl::WriteBack() {
  const btAlignedObjectArray<btRigidBody*>& moving = world.getNonStaticRigidBodies();
  for (int i = 0; i < moving.size(); ++i) {
    if (!moving[i]->isActive()) continue;
    BodyEntry* entry = BodyOf(moving[i]);
    if (!entry || !entry->dynamic || !entry->inWorld) continue;
    BodyEntry& body = *entry;
    const btTransform& pose = body.object->getWorldTransform();
    const btTransform frame = body.offsetShifts ? btTransform(pose.getBasis(), pose(-body.offset.getOrigin()))
                                                : pose * body.offset.inverse();
    Transform& transform = *body.transform;
    // The step's own placement of a body is no move for the next look to find (its stamps are
    // taken just below), unless something else follows the same transform.
    quiet = transform.watcher() == this ? static_cast<Watched*>(transform.watchToken()) : nullptr;
    if (quiet && !FollowedOnlyBy(*quiet, body)) quiet = nullptr;
    transform.SetPositionAndRotation(FromBt(frame.getOrigin()), FromBt(frame.getRotation()));
    quiet = nullptr;
    body.stamp = transform.changeStamp();
    for (ColliderEntry* member : body.members) member->stamp = member->transform->changeStamp();
  }
}

bool PhysicsWorld::Impl::FollowedOnlyBy(const Watched& watch, const BodyEntry& body) {
  if (watch.bodies.size() != 1 || watch.bodies.front() != &body) return false;
  for (const ColliderEntry* member : watch.members)
    if (member->body != &body) return false;
  return true;
}

void PhysicsWorld::FixedStep(float dt) {
  Impl& impl = *impl_;
  impl.Sync();
  impl.ApplyPending(dt);
  impl.world.stepSimulation(dt, 0, dt);
  impl.WriteBack();
  impl.TrackContacts();
  impl.Dispatch();
}

// ---------------------------------------------------------------- contacts

bool PhysicsWorld::Impl::Ignored(const Collider& a, const Collider& b) const {
  if (ignored.empty()) return false;
  return ignored.contains(OrderedPair(a.Id(), b.Id()));
}

bool PhysicsWorld::Impl::MembersMayTouch(const ColliderEntry& a, const ColliderEntry& b) const {
  if (!((layerCollides[static_cast<size_t>(a.layer)] >> b.layer) & 1u)) return false;
  return !(a.mayIgnore && b.mayIgnore && Ignored(*a.collider, *b.collider));
}

bool PhysicsWorld::Impl::MayTouch(const BodyEntry& a, const BodyEntry& b) const {
  if (a.members.empty() || b.members.empty()) return false;
  const Rigidbody* ownerA = a.Owner();
  const Rigidbody* ownerB = b.Owner();
  // Static against static never meets, nor the parts of one rigid body.
  if (!ownerA && !ownerB) return false;
  if (ownerA == ownerB) return false;
  // Two bodies that the solver cannot push have nothing to resolve, so a kinematic door does not
  // report a static wall. A trigger on either side lifts this, since it only needs the overlap.
  if (!a.trigger && !b.trigger && !a.dynamic && !b.dynamic) return false;
  // Two lone colliders can be decided here for good. With a compound involved the pair is let
  // through, and ChildPairAllowed sorts out the children.
  if (a.members.size() == 1 && b.members.size() == 1) return MembersMayTouch(*a.members.front(), *b.members.front());
  return true;
}

void PhysicsWorld::Impl::PurgePairs(const ColliderEntry* entry) {
  if (entry->touching == 0) return;
  std::erase_if(previousPairs, [&](const ContactPair& p) { return p.ea == entry || p.eb == entry; });
}

namespace {

// Dynamic bodies report the velocity from before the step, kinematic ones the velocity Bullet
// derived from their move during it, and static ones zero.
Vec3 VelocityOf(const BodyEntry& body) {
  if (body.dynamic) return FromBt(body.startVelocity);
  if (body.kinematic && body.object) return FromBt(body.object->getLinearVelocity());
  return Vec3(0.0f);
}

// Reads the manifold, so it must run in the same TrackContacts pass that found the pair. Normals
// are stored pointing toward collider a; Deliver flips them for b.
void FillContacts(ContactEvent& event, const ContactPair& pair) {
  const btPersistentManifold& manifold = *pair.manifold;
  event.count = std::min(manifold.getNumContacts(), 4);
  for (int k = 0; k < event.count; ++k) {
    const btManifoldPoint& point = manifold.getContactPoint(k);
    const size_t i = static_cast<size_t>(k);
    event.points[i] = FromBt((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f);
    // Bullet's normal points from its second body toward its first.
    const Vec3 normal = FromBt(point.m_normalWorldOnB);
    event.normals[i] = pair.aIsBody0 ? normal : -normal;
    event.separations[i] = point.getDistance();
  }
}

}  // namespace

void PhysicsWorld::Impl::TrackContacts() {
  currentPairs.clear();
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
    const int count = manifold->getNumContacts();
    if (count == 0) continue;
    const BodyEntry* body0 = BodyOf(manifold->getBody0());
    const BodyEntry* body1 = BodyOf(manifold->getBody1());
    if (!body0 || !body1) continue;
    const btManifoldPoint& first = manifold->getContactPoint(0);
    ColliderEntry* e0 = body0->MemberForPart(first.m_index0);
    ColliderEntry* e1 = body1->MemberForPart(first.m_index1);
    if (!e0 || !e1) continue;
    float minDistance = first.getDistance();
    for (int k = 1; k < count; ++k) minDistance = std::min(minDistance, manifold->getContactPoint(k).getDistance());
    ContactPair pair;
    const bool zeroFirst = e0->collider->creationOrder() < e1->collider->creationOrder();
    pair.ea = zeroFirst ? e0 : e1;
    pair.eb = zeroFirst ? e1 : e0;
    pair.a = pair.ea->collider->creationOrder();
    pair.b = pair.eb->collider->creationOrder();
    pair.aIsBody0 = zeroFirst;
    pair.manifold = manifold;
    pair.minDistance = minDistance;
    currentPairs.push_back(pair);
  }
  std::sort(currentPairs.begin(), currentPairs.end());
  // One record per collider pair (a pair may have several manifolds), touching or kept so.
  size_t kept = 0;
  for (size_t i = 0; i < currentPairs.size(); ++i) {
    ContactPair& pair = currentPairs[i];
    if (kept > 0 && currentPairs[kept - 1].SameAs(pair)) {
      currentPairs[kept - 1].minDistance = std::min(currentPairs[kept - 1].minDistance, pair.minDistance);
      continue;
    }
    currentPairs[kept++] = pair;
  }
  currentPairs.resize(kept);

  // Both lists are sorted: one walk through the two finds the pairs that ended (exits, in the
  // previous order) and marks those that go on, instead of a search of one list per pair.
  events.clear();
  auto kindOf = [](const ContactPair& pair, bool enter) {
    const bool trigger = pair.ea->collider->isTrigger() || pair.eb->collider->isTrigger();
    if (trigger) return enter ? ContactEvent::TriggerEnter : ContactEvent::TriggerExit;
    return enter ? ContactEvent::CollisionEnter : ContactEvent::CollisionExit;
  };
  size_t c = 0;
  for (const ContactPair& pair : previousPairs) {
    while (c < currentPairs.size() && currentPairs[c] < pair) ++c;
    if (c < currentPairs.size() && currentPairs[c].SameAs(pair)) {
      currentPairs[c++].wasTouching = true;
      continue;
    }
    ContactEvent event;
    event.kind = kindOf(pair, false);
    event.a = pair.ea->collider;
    event.b = pair.eb->collider;
    if (pair.ea->body) event.velocityA = VelocityOf(*pair.ea->body);
    if (pair.eb->body) event.velocityB = VelocityOf(*pair.eb->body);
    events.push_back(event);
  }
  std::erase_if(currentPairs,
                [](const ContactPair& pair) { return pair.minDistance > kEnterDistance && !pair.wasTouching; });
  for (const ContactPair& pair : currentPairs) {
    if (pair.wasTouching) continue;
    ContactEvent event;
    event.kind = kindOf(pair, true);
    event.a = pair.ea->collider;
    event.b = pair.eb->collider;
    event.velocityA = VelocityOf(*pair.ea->body);
    event.velocityB = VelocityOf(*pair.eb->body);
    FillContacts(event, pair);
    events.push_back(event);
  }
  // Only colliders that touch something need a look through the pairs when they go.
  for (const ContactPair& pair : previousPairs) pair.ea->touching = pair.eb->touching = 0;
  for (const ContactPair& pair : currentPairs) ++pair.ea->touching, ++pair.eb->touching;
  previousPairs.swap(currentPairs);
  for (ContactPair& pair : previousPairs) pair.manifold = nullptr;  // not valid past this step
}

namespace {

// Every component of `object`, then of the rigid body's object when that is another one. The
// object or the other side may go away inside a callback: both are re-checked before each call.
template <class Call>
void Tell(Collider& self, const Ref<Collider>& other, Call call) {
  // The second target stays null when the rigid body sits on the collider's own object, so that
  // object is not told twice.
  Ref<GameObject> targets[2] = {&self.gameObject(), nullptr};
  if (Rigidbody* rigidbody = self.attachedRigidbody(); rigidbody && &rigidbody->gameObject() != &self.gameObject())
    targets[1] = &rigidbody->gameObject();
  for (const Ref<GameObject>& target : targets) {
    // Size and pointers are read anew on each round because a callback may add or remove
    // components or destroy either object.
    for (size_t i = 0;; ++i) {
      GameObject* object = target.Get();
      Collider* otherCollider = other.Get();
      if (!object || !otherCollider || i >= object->components().size()) break;
      call(*object->components()[i], *otherCollider);
    }
  }
}

// Builds the contact as one side sees it and sends it to that side; Dispatch calls it once per
// side.
void Deliver(const ContactEvent& event, bool sideA) {
  const Ref<Collider>& selfRef = sideA ? event.a : event.b;
  const Ref<Collider>& otherRef = sideA ? event.b : event.a;
  Collider* self = selfRef.Get();
  Collider* other = otherRef.Get();
  if (!self || !other) return;
  switch (event.kind) {
    case ContactEvent::TriggerEnter:
      Tell(*self, otherRef, [](Component& c, Collider& o) { c.OnTriggerEnter(o); });
      return;
    case ContactEvent::TriggerExit:
      Tell(*self, otherRef, [](Component& c, Collider& o) { c.OnTriggerExit(o); });
      return;
    default: break;
  }
  Collision collision;
  collision.collider = other;
  collision.gameObject = &other->gameObject();
  collision.transform = &other->transform();
  collision.rigidbody = other->attachedRigidbody();
  // The other's velocity minus this one's: with a at 3 and b at -1 along an axis, side a is told
  // -4 and side b is told 4.
  collision.relativeVelocity = sideA ? event.velocityB - event.velocityA : event.velocityA - event.velocityB;
  collision.contactCount = event.count;
  for (size_t i = 0; i < static_cast<size_t>(event.count); ++i) {
    collision.contacts[i].point = event.points[i];
    collision.contacts[i].normal = sideA ? event.normals[i] : -event.normals[i];
    collision.contacts[i].separation = event.separations[i];
    collision.contacts[i].thisCollider = self;
    collision.contacts[i].otherCollider = other;
  }
  if (event.kind == ContactEvent::CollisionEnter)
    Tell(*self, otherRef, [&](Component& c, Collider&) { c.OnCollisionEnter(collision); });
  else
    Tell(*self, otherRef, [&](Component& c, Collider&) { c.OnCollisionExit(collision); });
}

}  // namespace

void PhysicsWorld::Impl::Dispatch() {
  if (events.empty()) return;
  for (size_t i = 0; i < events.size(); ++i) {
    // Copied because a callback that steps the world again would clear the list underneath a
    // reference.
    const ContactEvent event = events[i];
    const bool enter = event.kind == ContactEvent::CollisionEnter || event.kind == ContactEvent::TriggerEnter;
    // An earlier callback may have disabled one of the two: then the contact is simply gone.
    auto live = [&] {
      const Collider* a = event.a.Get();
      const Collider* b = event.b.Get();
      // An enter needs both colliders still registered. An exit needs them merely to exist, so a
      // collider disabled by an earlier callback still hears that the contact ended.
      return a && b && (!enter || (a->entry_ && b->entry_));
    };
    if (!live()) continue;
    Deliver(event, true);
    // Checked again because the first side's callbacks may have disabled or destroyed either
    // collider.
    if (!live()) continue;
    Deliver(event, false);
  }
  events.clear();
}

// ---------------------------------------------------------------- settings

void PhysicsWorld::IgnoreCollision(const Collider& a, const Collider& b, bool ignore) {
  Impl& impl = *impl_;
  if (&a == &b) return;
  const ObjectId ia = a.Id(), ib = b.Id();
  const Impl::IgnoredPair key = Impl::OrderedPair(ia, ib);
  if (ignore == impl.ignored.contains(key)) return;
  if (ignore) {
    impl.Ignore(key);
    impl.PartnersOf(ia).push_back(ib);
    impl.PartnersOf(ib).push_back(ia);
    if (a.entry_) a.entry_->mayIgnore = true;
    if (b.entry_) b.entry_->mayIgnore = true;
  } else {
    impl.Unignore(key);
    for (const auto& [self, other] : {std::pair{ia, ib}, std::pair{ib, ia}}) {
      const auto it = impl.ignoredPartners.find(self);
      if (it == impl.ignoredPartners.end()) continue;
      std::erase(it->second, other);
      if (it->second.empty()) impl.DropPartners(it);
    }
  }

  ColliderEntry* ea = a.entry_;
  ColliderEntry* eb = b.entry_;
  if (!ea || !eb) return;
  if (ignore && ea->touching > 0 && eb->touching > 0) {
    std::erase_if(impl.previousPairs, [&](const ContactPair& p) {
      return (p.ea == ea && p.eb == eb) || (p.ea == eb && p.eb == ea);
    });
  }
  BodyEntry* ba = ea->body;
  BodyEntry* bb = eb->body;
  if (!ba || !bb || ba == bb || !ba->inWorld || !bb->inWorld) return;
  if (!ignore) {
    // Bullet looks for new pairs only among bodies that move: enter the world again.
    impl.MarkDirty(*ba);
    return;
  }
  btBroadphaseProxy* pa = ba->object->getBroadphaseHandle();
  btBroadphaseProxy* pb = bb->object->getBroadphaseHandle();
  btOverlappingPairCache* cache = impl.world.getPairCache();
  if (ba->members.size() == 1 && bb->members.size() == 1) {
    cache->removeOverlappingPair(pa, pb, &impl.dispatcher);
  } else if (btBroadphasePair* pair = cache->findPair(pa, pb)) {
    // Other colliders of these bodies may still touch: only the contacts are thrown away.
    cache->cleanOverlappingPair(*pair, &impl.dispatcher);
  }
}

bool PhysicsWorld::GetIgnoreCollision(const Collider& a, const Collider& b) const { return impl_->Ignored(a, b); }

void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) {
    Log::Error("IgnoreLayerCollision: layers must lie between 0 and 31 (got " + std::to_string(layer1) + " and " +
               std::to_string(layer2) + ")");
    return;
  }
  if (GetIgnoreLayerCollision(layer1, layer2) == ignore) return;
  // Sets one direction; it is called both ways round to keep the matrix symmetric, which
  // MembersMayTouch relies on.
  auto set = [&](int row, int column) {
    uint32_t& bits = impl_->layerCollides[static_cast<size_t>(row)];
    if (ignore) bits &= ~(1u << column);
    else bits |= 1u << column;
  };
  set(layer1, layer2);
  set(layer2, layer1);
  // Group and mask are handed to Bullet when a body is added, so the bodies must enter the world
  // again. The change takes effect with the next sync.
  for (auto& body : impl_->bodies) impl_->MarkDirty(*body);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layer1, int layer2) const {
  // Layers outside the matrix count as not ignored, which also keeps the index and the shift in
  // range.
  if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
  return !((impl_->layerCollides[static_cast<size_t>(layer1)] >> layer2) & 1u);
}

Vec3 PhysicsWorld::gravity() const { return FromBt(impl_->world.getGravity()); }

void PhysicsWorld::SetGravity(const Vec3& gravity) {
  impl_->world.setGravity(ToBt(gravity));
  // Bullet hands the new gravity to awake bodies only.
  for (auto& body : impl_->bodies) impl_->ApplySettings(*body);
}

bool PhysicsWorld::queriesHitTriggers() const { return impl_->queriesHitTriggers; }
void PhysicsWorld::SetQueriesHitTriggers(bool hit) { impl_->queriesHitTriggers = hit; }

}  // namespace rg
