/*
 * Keeps the living game objects and drives them through building, waking, per-frame work and
 * destruction. Objects sit in objects_ in order of a sequence number, which also sorts the phase
 * lists; hierarchy, tags and queues only point at them. Step runs one frame in a fixed order and
 * leaves destroys and a pending scene load to its end, so running code does not lose its objects.
 * Destruction has two halves: DestroyNow runs callbacks and marks objects dead, FreeDead later
 * clears the queues and frees or pools them. BuildScope holds waking back until a copy or a scene
 * is complete, and SceneManager replaces scenes through UnloadScene.
 */
#include "platform/core/engine.h"

#include <algorithm>

namespace rg {
namespace {
// The engine that Current() and the free functions at the end work on. Engines nest: each keeps
// the one before it in previous_ and puts it back when destroyed, so they must go in reverse order
// of creation.
Engine* g_current = nullptr;
// Slack, in seconds, for comparing summed times: a call due at 1.0 runs when the clock reads
// 0.9999995. Without it, rounding could push a timer or a fixed step one frame later.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

// previous_ has to take the old g_current before the body overwrites it.
Engine::Engine(EngineOptions options) : options_(options), previous_(g_current) {
  g_current = this;
  Random::InitState(options_.seed);
  // Room for a level's worth of components in the frame's lists and queues, made with the
  // engine: otherwise they grow in the middle of a fight, whenever more is alive than ever.
  constexpr size_t kComponents = 4096, kQueued = 1024;
  for (auto& list : phaseLists_) list.reserve(kComponents);
  for (auto& list : pendingLists_) list.reserve(kQueued);
  componentsToFree_.reserve(kQueued);
  startQueue_.reserve(kQueued);
  awakeQueue_.reserve(kQueued);
  timedDestroys_.reserve(kQueued);
  routines_.reserve(kQueued);
  invokes_.reserve(kQueued);
  // A level's enemies rest or wait by routines, many at once: their frames are ready for them.
  detail::StockRoutineFrames(16, 1024);
}

Engine::~Engine() {
  // Everything goes, the surviving objects too; callbacks still see a whole engine.
  inFrame_ = false;
  for (auto& system : systems_) system->BeforeSceneUnload();
  // A copy, because DestroyNow takes each root out of roots_ and would shift the list under the
  // loop.
  std::vector<GameObject*> roots = roots_;
  for (GameObject* root : roots) DestroyNow(*root);
  // Those bound for a pool are still in the object list, and freed with it in any order.
  for (GameObject* root : returning_) {
    // The whole subtree is gathered before a link is cut, since the gathering reads the child
    // lists that the next loop clears.
    std::vector<GameObject*> subtree{root};
    for (size_t i = 0; i < subtree.size(); ++i)
      for (Transform* child : subtree[i]->transform().children()) subtree.push_back(&child->gameObject());
    for (GameObject* go : subtree) {
      go->inPool_ = false;
      go->transform_->parent_ = nullptr;
      go->transform_->children_.clear();
    }
  }
  returning_.clear();
  // Idle pooled copies are not in objects_, so clearing that list would not free them.
  FreePools();
  // A coroutine handle does not own its frame, so each one left is destroyed by hand. This comes
  // before the objects go, as locals in a frame may still refer to them.
  for (auto& entry : routines_)
    if (entry.handle) entry.handle.destroy();
  routines_.clear();
  // Objects go before the systems, so a component's destructor still finds the systems alive.
  objects_.clear();
  systems_.clear();
  g_current = previous_;
}

// Needs a living engine: the assert disappears in builds with NDEBUG, so code that may run without
// one asks HasCurrent first.
Engine& Engine::Current() {
  assert(g_current && "no engine exists");
  return *g_current;
}

bool Engine::HasCurrent() { return g_current != nullptr; }

// ---------------------------------------------------------------- objects

GameObject* Engine::NewObject(std::string name, Transform* parent) {
  auto object = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
  GameObject* raw = object.get();
  objects_.push_back(std::move(object));
  auto transform = std::make_unique<Transform>();
  // The transform is wired by hand and marked as awoken, so it never passes through Activate. It
  // is the first component an object holds, which is why the component loops here start at index
  // 1.
  raw->transform_ = transform.get();
  transform->gameObject_ = raw;
  // This number also stands for the object's place in objects_: both grow together, and
  // DropDeadObjects searches the list by it.
  transform->sequence_ = nextSequence_++;
  transform->awoken_ = true;
  raw->Hold(std::move(transform));
  Adopt(*raw, parent);
  return raw;
}

// Links the object under its parent, or into roots_, and works out its state in the hierarchy:
// active itself under an inactive parent gives inactive. It runs no callbacks and does not unlink
// from an earlier parent, so the object must come without one.
void Engine::Adopt(GameObject& object, Transform* parent) {
  Transform& t = object.transform();
  t.parent_ = parent;
  if (parent) {
    parent->children_.push_back(&t);
    // The count of watched transforms is kept in each ancestor too. DestroyNow takes the same
    // number off again when it unhooks the subtree.
    if (t.watchedInSubtree_) parent->AddWatchedUp(t.watchedInSubtree_);
    object.activeInHierarchy_ = object.activeSelf_ && parent->gameObject().activeInHierarchy_;
  } else {
    roots_.push_back(&object);
    object.activeInHierarchy_ = object.activeSelf_;
  }
  t.MarkChanged();
}

GameObject* Engine::CreateObject(std::string name, Transform* parent) { return NewObject(std::move(name), parent); }

// Fills a copy whose name, parent and active state the caller has already set. It goes down the
// children recursively, and callers hold a BuildScope so that no component wakes before the whole
// copy stands.
void Engine::CloneInto(const GameObject& original, GameObject& copy) {
  copy.tag_ = original.tag_;
  if (copy.tag_ != "Untagged") tags_[copy.tag_].push_back(&copy);
  copy.layer_ = original.layer_;
  const Transform& from = original.transform();
  copy.transform().localPosition_ = from.localPosition_;
  copy.transform().localRotation_ = from.localRotation_;
  copy.transform().localScale_ = from.localScale_;
  copy.transform().MarkChanged();
  for (size_t i = 1; i < original.components_.size(); ++i) {
    const Component& c = *original.components_[i];
    // Components and children on their way out are not copied. SameMakeUp and RenewInto skip by
    // the same rule, so the three have to change together or pooled copies no longer line up with
    // their original.
    if (c.destroying_) continue;
    copy.Attach(c.CloneComponent());
  }
  for (const Transform* child : from.children()) {
    const GameObject& childObject = child->gameObject();
    if (childObject.destroyPending_) continue;
    GameObject* childCopy = NewObject(childObject.name_, &copy.transform());
    childCopy->activeSelf_ = childObject.activeSelf_;
    // NewObject worked this out before activeSelf_ was copied, so it is worked out again, and
    // before the recursion, because grandchildren read it.
    childCopy->activeInHierarchy_ = childCopy->activeSelf_ && copy.activeInHierarchy_;
    CloneInto(childObject, *childCopy);
  }
}

// The copy wakes as the scope closes, so its Awake and OnEnable have run before the caller gets
// the pointer, unless an outer scope is still open.
GameObject* Engine::Instantiate(const GameObject& original, Transform* parent) {
  BuildScope scope(*this);
  GameObject* copy = NewObject(original.name_, parent);
  copy->activeSelf_ = original.activeSelf_;
  copy->activeInHierarchy_ = copy->activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
  CloneInto(original, *copy);
  return copy;
}

GameObject* Engine::Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation) {
  // This outer scope takes the depth to 1, the inner Instantiate to 2 and back to 1, so nothing
  // wakes until the position is set. Without it, Awake would see the original's position.
  BuildScope scope(*this);
  GameObject* copy = Instantiate(original, nullptr);
  copy->transform().SetPositionAndRotation(position, rotation);
  return copy;
}

// Null is ignored. Without a delay the object is marked, and goes at once only if no frame, waking
// component or scene call is under way; otherwise the end of the frame, or of the outermost scope
// or scene call, flushes it.
void Engine::Destroy(GameObject* object, float delay) {
  if (!object) return;
  if (delay > 0.0f) {
    // Due in game time, which the time scale slows or stops: a delay of 2 asked for at time 10 is
    // due at 12.
    timedDestroys_.push_back({object, nullptr, time_.time + delay});
    return;
  }
  MarkForDestroy(*object);
  if (!inFrame_ && activating_ == 0 && sceneCalls_ == 0) FlushDestroys();
}

void Engine::Destroy(Component* component, float delay) {
  if (!component) return;
  // Asking IsBehaviour first spares behaviours the dynamic_cast.
  if (!component->IsBehaviour() && dynamic_cast<Transform*>(component)) {
    Log::Error("Destroying the transform of '" + component->name() + "' is not permitted; destroy the object");
    return;
  }
  if (delay > 0.0f) {
    timedDestroys_.push_back({nullptr, component, time_.time + delay});
    return;
  }
  componentDestroyQueue_.push_back(component);
  if (!inFrame_ && activating_ == 0 && sceneCalls_ == 0) FlushDestroys();
}

// Callbacks and unhooking happen now in any case. Memory waits for the end of the frame while a
// phase runs, because the phase list still holds plain pointers to the components.
void Engine::DestroyImmediate(GameObject* object) {
  if (object) DestroyNow(*object);
  if (iteratingPhase_ < 0) FreeDead();
}

// The order matters. Queues are cleared first because they read destroying_ from the components;
// components go next because Release is reached through their object; objects follow, and the
// pools come last.
void Engine::FreeDead() {
  if (queuesHoldDead_ || !componentsToFree_.empty()) DropDestroyedFromQueues();
  queuesHoldDead_ = false;
  for (Component* c : componentsToFree_) c->gameObject_->Release(*c);
  componentsToFree_.clear();
  DropDeadObjects(0);
  ReturnToPools(0);
}

// Takes the dead at index from or later out of the list. With sequences 1, 4, 9, 12 and 9 the
// first dead, the removal starts at 9 and leaves 1 and 4 where they are.
void Engine::DropDeadObjects(size_t from) {
  // The list is in the order objects were made (or renewed from a pool), so the first dead one
  // is found by its sequence: the living before it, a level's worth, are not looked at.
  const auto firstDead = std::lower_bound(objects_.begin() + static_cast<std::ptrdiff_t>(from), objects_.end(), firstDeadSequence_,
                                          [](const std::unique_ptr<GameObject>& o, uint64_t sequence) {
                                            return o->transform_->sequence_ < sequence;
                                          });
  // Only a search of the full list may forget the lowest dead sequence: after a partial one, older
  // dead may still stand before from.
  if (from == 0) firstDeadSequence_ = kNoDead;
  // The pooled leave the list without being freed: their pools own them from here.
  const auto kept = std::remove_if(firstDead, objects_.end(),
                                   [](std::unique_ptr<GameObject>& o) {
                                     if (!o->dead_) return false;
                                     // Gives up ownership without deleting. The root is in
                                     // returning_ and its children hang from it, so the pool still
                                     // reaches the whole copy.
                                     if (o->inPool_) static_cast<void>(o.release());
                                     return true;
                                   });
  objects_.erase(kept, objects_.end());
}

// Must follow DropDeadObjects: once idle, a copy can be spawned again, and RenewInto would give it
// a second owner in objects_ if the first were still there.
void Engine::ReturnToPools(size_t from) {
  for (size_t i = from; i < returning_.size(); ++i) {
    PoolOf(returning_[i]->poolOf_).idle.push_back(returning_[i]);
    ++pooledCount_;
  }
  returning_.resize(from);
}

std::vector<GameObject*>& Engine::DestroyScratch() {
  // One list for each depth of destructions inside destructions (an OnDestroy may destroy at
  // once), kept between them: a bullet dying every frame allocates nothing.
  if (destroyStacks_.size() <= static_cast<size_t>(destroyDepth_))
    destroyStacks_.push_back(std::make_unique<std::vector<GameObject*>>());
  // The outer destruction uses list 0, one started inside its callbacks list 1. The lists sit
  // behind pointers, so the reference stays valid when destroyStacks_ grows. The depth raised here
  // is lowered by Leave in DestroyNow.
  return *destroyStacks_[static_cast<size_t>(destroyDepth_++)];
}

// Makes an empty pool on first use. Spawn searches by itself instead, so that spawning does not
// create pools for originals whose copies have not come back.
Engine::Pool& Engine::PoolOf(ObjectId original) {
  for (Pool& pool : pools_)
    if (pool.original == original) return pool;
  pools_.push_back({original, {}});
  return pools_.back();
}

// The same components in the same order and the same children, all the way down, as a copy
// of the original made now would have.
bool Engine::SameMakeUp(const GameObject& original, const GameObject& copy) {
  // Position in the copy, moved on only for components that would be copied. An original of
  // transform, A, B on its way out, and C matches a copy of transform, A, C: at goes 1, 2, 3 and
  // ends at the copy's size.
  size_t at = 1;
  for (size_t i = 1; i < original.components_.size(); ++i) {
    const Component& c = *original.components_[i];
    if (c.destroying_) continue;
    if (at >= copy.components_.size() || &copy.components_[at]->Type() != &c.Type()) return false;
    ++at;
  }
  // A copy with components left over has gained some since it was made and no longer matches.
  if (at != copy.components_.size()) return false;
  const auto& copyChildren = copy.transform().children();
  size_t child = 0;
  for (const Transform* from : original.transform().children()) {
    if (from->gameObject().destroyPending_) continue;
    if (child >= copyChildren.size() || !SameMakeUp(from->gameObject(), copyChildren[child]->gameObject())) return false;
    ++child;
  }
  return child == copyChildren.size();
}

// What NewObject and CloneInto do for a new copy, in the same order (so creation order and
// callbacks are a new copy's), done to a pooled copy of the same make-up.
void Engine::RenewInto(const GameObject& original, GameObject& copy, bool root) {
  // Takes ownership back from the pool. Joining at the end together with a fresh sequence number
  // keeps the list sorted for DropDeadObjects.
  objects_.emplace_back(&copy);
  copy.dead_ = false;
  copy.inPool_ = false;
  copy.destroyPending_ = false;
  copy.persistent_ = false;
  copy.name_ = original.name_;
  Transform& t = copy.transform();
  t.sequence_ = nextSequence_++;
  t.destroying_ = false;
  copy.activeSelf_ = original.activeSelf_;
  if (root) {
    // Only the root carries its original's id. Children travel with it and have no pool of their
    // own.
    copy.poolOf_ = original.Id();
    Adopt(copy, nullptr);
  } else {
    copy.poolOf_ = {};
    // A child kept its parent link while pooled, so only its state is worked out anew. Parents are
    // renewed before children, so the parent's value is already the new one.
    copy.activeInHierarchy_ = copy.activeSelf_ && t.parent_->gameObject().activeInHierarchy_;
    t.MarkChanged();
  }
  copy.tag_ = original.tag_;
  if (copy.tag_ != "Untagged") tags_[copy.tag_].push_back(&copy);
  copy.layer_ = original.layer_;
  const Transform& from = original.transform();
  t.localPosition_ = from.localPosition_;
  t.localRotation_ = from.localRotation_;
  t.localScale_ = from.localScale_;
  t.MarkChanged();
  size_t at = 1;
  for (size_t i = 1; i < original.components_.size(); ++i) {
    const Component& source = *original.components_[i];
    if (source.destroying_) continue;
    Component& c = *copy.components_[at++];
    // The fields after this call are set last, so the component starts as one that has not woken
    // yet, whatever RenewFrom brought over from the source.
    c.RenewFrom(source);
    c.gameObject_ = &copy;
    c.awoken_ = false;
    c.started_ = false;
    c.startQueued_ = false;
    c.enabledCalled_ = false;
    c.destroying_ = false;
    c.missingHooks_ = 0;
    // Nothing is left to unlist: FreeDead clears the phase lists before a copy reaches its pool,
    // and copies made by Reserve never entered them.
    c.listed_ = 0;
    // Gives the component a new sequence number and queues its waking, which the caller's
    // BuildScope holds back until the position is set.
    ComponentAdded(c);
  }
  size_t child = 0;
  for (const Transform* fromChild : from.children()) {
    if (fromChild->gameObject().destroyPending_) continue;
    RenewInto(fromChild->gameObject(), t.children_[child++]->gameObject(), false);
  }
}

// Reuses the copy that came back last, or makes a new one when none is idle. Either way the copy
// has its final position before its callbacks run.
GameObject* Engine::Spawn(const GameObject& original, const Vec3& position, const Quat& rotation) {
  GameObject* copy = nullptr;
  Pool* pool = nullptr;
  for (Pool& p : pools_)
    if (p.original == original.Id()) pool = &p;
  if (pool && !pool->idle.empty()) {
    BuildScope scope(*this);
    copy = pool->idle.back();
    pool->idle.pop_back();
    --pooledCount_;
    RenewInto(original, *copy, true);
    copy->transform().SetPositionAndRotation(position, rotation);
  } else {
    copy = Instantiate(original, position, rotation);
    // This mark is what makes DestroyNow consider the copy for the pool later.
    copy->poolOf_ = original.Id();
  }
  // An original kept inactive as a template still gives an active copy; its components wake here.
  if (!copy->activeSelf()) copy->SetActive(true);
  return copy;
}

void Engine::Reserve(const GameObject& original, size_t copies) {
  if (copies == 0) return;
  // Made under a holder that is not active, so that no copy wakes: none plays, moves or enters
  // the physics; destroyed, each goes to the pool whole, as a copy that lived would.
  const size_t firstMade = objects_.size(), firstReturning = returning_.size();
  // DestroyNow sets queuesHoldDead_. The old value is put back at the end, so that these copies
  // cause no sweep while dead from before still get theirs.
  const bool queuesHeldDead = queuesHoldDead_;
  GameObject* holder = CreateObject("Reserved " + original.name());
  holder->SetActive(false);
  for (size_t i = 0; i < copies; ++i) {
    GameObject* copy = Instantiate(original, &holder->transform());
    // Has to be set before DestroyNow, which reads it to choose between pool and freeing.
    copy->poolOf_ = original.Id();
    DestroyNow(*copy);
  }
  DestroyNow(*holder);
  // Asleep, none of them entered a queue or a phase list, and they were the last objects made:
  // they leave from the end of the object list and the copies go to their pool now, without the
  // sweep of every list that FreeDead makes (a thousand launchers each reserving their shots
  // made that sweep a thousand times).
  DropDeadObjects(firstMade);
  ReturnToPools(firstReturning);
  queuesHoldDead_ = queuesHeldDead;
}

// Deletes idle copies for good. Their OnDestroy ran when they went to the pool, so no lifecycle
// callback is called here.
void Engine::FreePools() {
  std::vector<GameObject*> subtree;
  for (Pool& pool : pools_)
    for (GameObject* root : pool.idle) {
      subtree.assign(1, root);
      for (size_t i = 0; i < subtree.size(); ++i)
        for (Transform* child : subtree[i]->transform().children()) subtree.push_back(&child->gameObject());
      // Links are cut through the whole subtree before the first delete, so no transform being
      // freed points at a relative already gone.
      for (GameObject* go : subtree) {
        go->transform_->parent_ = nullptr;
        go->transform_->children_.clear();
      }
      for (GameObject* go : subtree) delete go;
    }
  pools_.clear();
  pooledCount_ = 0;
}

// The flag goes on the root because UnloadScene looks at roots only; the whole tree around the
// object survives with it.
void Engine::DontDestroyOnLoad(GameObject* object) {
  if (object) object->transform().root().gameObject().persistent_ = true;
}

// A second request for the same object is ignored, so it is queued once. The flag also keeps a
// waiting child out of new copies.
void Engine::MarkForDestroy(GameObject& object) {
  if (object.destroyPending_ || object.dead_) return;
  object.destroyPending_ = true;
  destroyQueue_.push_back(&object);
}

// Runs the callbacks for a whole subtree, tells the systems, unhooks it and decides between pool
// and freeing. It frees no memory: FreeDead does that later.
void Engine::DestroyNow(GameObject& object) {
  if (object.dead_) return;
  // Collect the subtree, parents before children.
  std::vector<GameObject*>& subtree = DestroyScratch();
  // Gives the scratch list back however the function ends, an exception from a callback included.
  struct Leave {
    int& depth;
    std::vector<GameObject*>& list;
    ~Leave() {
      list.clear();
      --depth;
    }
  } leave{destroyDepth_, subtree};
  subtree.push_back(&object);
  for (size_t i = 0; i < subtree.size(); ++i)
    for (Transform* child : subtree[i]->transform().children()) subtree.push_back(&child->gameObject());
  // All are marked before the first callback, so a callback that destroys the same object or one
  // below it returns at once. The lowest sequence is kept for DropDeadObjects: dead 40 and 12
  // leave 12.
  for (GameObject* go : subtree) {
    go->dead_ = true;
    firstDeadSequence_ = std::min(firstDeadSequence_, go->transform_->sequence_);
  }
  // The whole subtree is disabled before the first OnDestroy. The flag is cleared before the call,
  // so disabling again from inside OnDisable does not call it twice.
  for (GameObject* go : subtree) {
    for (size_t i = 1; i < go->components_.size(); ++i) {
      Component& c = *go->components_[i];
      if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.OnDisable();
      }
    }
  }
  for (GameObject* go : subtree)
    for (size_t i = 1; i < go->components_.size(); ++i) {
      Component& c = *go->components_[i];
      // A component that never woke hears nothing, and one already destroyed by itself is not told
      // again.
      if (c.awoken_ && !c.destroying_) c.OnDestroy();
      c.destroying_ = true;
      StopRoutines(c);
    }
  for (GameObject* go : subtree) {
    go->transform_->destroying_ = true;
    for (auto& system : systems_) system->OnObjectDestroyed(*go);
    if (go->tag_ != "Untagged") {
      auto it = tags_.find(go->tag_);
      if (it != tags_.end()) std::erase(it->second, go);
    }
  }
  // A spawned copy still made as its original goes back to its pool whole; a copy of an
  // original that is gone, or one changed since, is freed as any other object.
  const GameObject* original = object.poolOf_.index != 0 ? static_cast<const GameObject*>(ObjectTable::Resolve(object.poolOf_)) : nullptr;
  // Compared while the child lists are still whole; the branch for freed objects below clears
  // them.
  const bool pooled = original && SameMakeUp(*original, object);
  // Unhook the subtree from the hierarchy so that freeing it in any order is safe.
  Transform& t = object.transform();
  if (t.parent_) {
    if (t.watchedInSubtree_) t.parent_->AddWatchedUp(-t.watchedInSubtree_);
    std::erase(t.parent_->children_, &t);
  } else {
    RootRemoved(object);
  }
  t.parent_ = nullptr;
  if (pooled) {
    // Nothing may reach the copy while it waits: handles to it and to its parts read as empty.
    for (GameObject* go : subtree) {
      go->inPool_ = true;
      go->TakeNewId();
      for (const auto& c : go->components_) c->TakeNewId();
      // A pooled transform is kept and not destructed, so its watcher is told here that it is
      // gone.
      if (Transform::Watcher* watcher = go->transform_->watcher_) {
        watcher->TransformGone(go->transform_->watchToken_);
        go->transform_->SetWatcher(nullptr, nullptr);
      }
    }
    // Not idle yet: the copy is still in objects_ and perhaps in the queues until FreeDead has
    // run.
    returning_.push_back(&object);
  } else {
    // Only objects to be freed lose their inner links; a pooled copy keeps them, since RenewInto
    // walks its children.
    for (GameObject* go : subtree) {
      go->transform_->parent_ = nullptr;
      go->transform_->children_.clear();
    }
  }
  // The dead stay in the queues, skipped, until FreeDead drops them all at once before freeing
  // them: dropping them here, object by object, made each of many deaths cost every listed
  // component.
  queuesHoldDead_ = true;
}

// Phase lists are never edited while one runs; the frame's end compacts them before freeing.
void Engine::DropDestroyedFromQueues() {
  for (int phase = 0; phase < kPhaseCount; ++phase) {
    // While a phase runs, the phase lists are only flagged. The pending lists can be cleaned at
    // once, as RunPhase reads them after its loop.
    if (iteratingPhase_ >= 0) phaseDirty_[phase] = true;
    else CompactPhase(phase);
    std::erase_if(pendingLists_[phase], [](Component* c) { return c->destroying_; });
  }
  std::erase_if(startQueue_, [](Component* c) { return c->destroying_; });
  std::erase_if(awakeQueue_, [](Component* c) { return c->destroying_; });
}

// Same order as for whole objects: OnDisable, OnDestroy, then routines. Outside a phase Release
// frees the component here, so c must not be used after it.
void Engine::DestroyComponentNow(Component& c) {
  if (c.destroying_) return;
  GameObject& go = *c.gameObject_;
  if (c.enabledCalled_) {
    c.enabledCalled_ = false;
    c.OnDisable();
  }
  if (c.awoken_) c.OnDestroy();
  c.destroying_ = true;
  StopRoutines(c);
  // The queues must forget the component before Release frees it. During a phase they are only
  // flagged, which is why the memory then waits in componentsToFree_.
  DropDestroyedFromQueues();
  if (iteratingPhase_ < 0)
    go.Release(c);
  else
    componentsToFree_.push_back(&c);
}

void Engine::FlushDestroys() {
  // Callbacks may ask for more destroys, so passes repeat until both queues stay empty. Each pass
  // swaps its queue out first, so that new requests do not grow the list being walked.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    std::vector<Ref<Component>> components;
    components.swap(componentDestroyQueue_);
    // Entries are Refs because an earlier one may have taken a later one with it. A component of a
    // dead object is passed over: DestroyNow has already told it.
    for (const Ref<Component>& ref : components)
      if (Component* c = ref.Get(); c && !c->gameObject_->dead_) DestroyComponentNow(*c);
    // Each queue gets its room back for the next destroys (bullets die every frame), unless
    // new ones came in meanwhile.
    components.clear();
    if (componentDestroyQueue_.empty()) componentDestroyQueue_.swap(components);
    std::vector<Ref<GameObject>> objects;
    objects.swap(destroyQueue_);
    for (const Ref<GameObject>& ref : objects)
      if (GameObject* go = ref.Get()) DestroyNow(*go);
    objects.clear();
    if (destroyQueue_.empty()) destroyQueue_.swap(objects);
  }
  // Comes after the last callback of the loop, so nothing is freed while one of these callbacks is
  // still using it.
  FreeDead();
}

// Runs inside Step, where both calls below merely queue: no callback can add to timedDestroys_
// during the loop, and the flush right after does the work.
void Engine::RunTimedDestroys() {
  if (timedDestroys_.empty()) return;
  bool any = false;
  for (TimedDestroy& entry : timedDestroys_) {
    if (entry.due > time_.time + kTimeEpsilon) continue;
    if (GameObject* go = entry.object.Get()) MarkForDestroy(*go);
    if (Component* c = entry.component.Get()) Destroy(c);
    // A negative due time marks the entry as done; all such entries are erased together after the
    // loop.
    entry.due = -1.0;
    any = true;
  }
  if (any) std::erase_if(timedDestroys_, [](const TimedDestroy& e) { return e.due < 0.0; });
}

void Engine::RootAdded(GameObject& object) { roots_.push_back(&object); }
void Engine::RootRemoved(GameObject& object) { std::erase(roots_, &object); }

// Expects the new tag to be in the object already. "Untagged" has no list, so those objects cannot
// be found by that tag.
void Engine::TagChanged(GameObject& object, const std::string& oldTag) {
  if (oldTag != "Untagged") {
    auto it = tags_.find(oldTag);
    if (it != tags_.end()) std::erase(it->second, &object);
  }
  if (object.tag_ != "Untagged") tags_[object.tag_].push_back(&object);
}

// ---------------------------------------------------------------- look-up

// The walk's stack is kept between walks, one for each depth of walks inside walks (a visit may
// walk again), so that a look-up made every frame allocates nothing once warm.
void Engine::ForEachUntil(const std::function<bool(GameObject&)>& visit) const {
  if (walkStacks_.size() <= static_cast<size_t>(walkDepth_)) walkStacks_.push_back(std::make_unique<std::vector<GameObject*>>());
  std::vector<GameObject*>& stack = *walkStacks_[static_cast<size_t>(walkDepth_)];
  ++walkDepth_;
  struct Leave {
    int& depth;
    std::vector<GameObject*>& stack;
    ~Leave() {
      stack.clear();
      --depth;
    }
  } leave{walkDepth_, stack};
  // Pushed in reverse, so the first root is popped first, and children likewise. Roots A and B,
  // with a1 and a2 under A, are visited as A, a1, a2, B.
  stack.assign(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    GameObject* go = stack.back();
    stack.pop_back();
    if (go->dead_) continue;
    if (visit(*go)) return;
    // Read after the visit, so children the visit added are walked too. A visit that returned true
    // has already ended the walk.
    const auto& children = go->transform().children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(&(*it)->gameObject());
  }
}

void Engine::ForEachObject(const std::function<void(GameObject&)>& visit) const {
  ForEachUntil([&](GameObject& go) {
    visit(go);
    return false;
  });
}

namespace {
// "Name" or "Name[k]": the k-th later sibling of that name (see GameObject::Path).
struct PathPart {
  std::string_view name;
  int index = 0;
};

// "Door[2]" gives the name "Door" and index 2, and plain "Door" gives index 0. Text that does not
// fit the pattern, such as "Door[x]", "ab[]" or "[12]", is taken whole as a name.
PathPart ParsePart(std::string_view part) {
  if (part.size() > 3 && part.back() == ']') {
    const size_t open = part.rfind('[');
    if (open != std::string_view::npos && open > 0) {
      int index = 0;
      bool digits = open + 1 < part.size() - 1;
      for (size_t i = open + 1; i + 1 < part.size(); ++i) {
        if (part[i] < '0' || part[i] > '9') digits = false;
        else index = index * 10 + (part[i] - '0');
      }
      if (digits) return {part.substr(0, open), index};
    }
  }
  return {part, 0};
}

// Finds the candidate of that name at the wanted index. Inactive ones are counted too, so the
// index does not shift with activity: among Door, Lamp, Door, "Door[1]" is the third. If that one
// is inactive and only active ones are wanted, the result is null, not the next match.
template <class Range, class Get>
GameObject* Pick(const Range& candidates, Get get, PathPart part, bool activeOnly) {
  int seen = 0;
  for (auto* candidate : candidates) {
    GameObject& go = get(candidate);
    if (go.name() != part.name) continue;
    if (seen++ != part.index) continue;
    if (activeOnly && !go.activeInHierarchy()) return nullptr;
    return &go;
  }
  return nullptr;
}

// Walks one path part at a time, the first among the roots and the others among the children of
// the last match. Empty parts are skipped, so "/A//B" reads as "A/B"; an empty path gives null.
GameObject* FindPath(const std::vector<GameObject*>& roots, std::string_view path, bool activeOnly) {
  GameObject* current = nullptr;
  bool first = true;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty()) continue;
    if (first) {
      current = Pick(roots, [](GameObject* g) -> GameObject& { return *g; }, ParsePart(part), activeOnly);
      first = false;
    } else {
      current = Pick(current->transform().children(), [](Transform* t) -> GameObject& { return t->gameObject(); },
                     ParsePart(part), activeOnly);
    }
    // Stops at the first part without a match, before the next round would read its children.
    if (!current) return nullptr;
  }
  return current;
}
}  // namespace

// A slash makes it a path that starts at a root. A plain name matches at any depth, and the first
// active object in hierarchy order wins.
GameObject* Engine::Find(std::string_view nameOrPath) const {
  if (nameOrPath.find('/') != std::string_view::npos) return FindPath(roots_, nameOrPath, true);
  GameObject* found = nullptr;
  ForEachUntil([&](GameObject& go) {
    if (go.activeInHierarchy() && go.name() == nameOrPath) found = &go;
    return found != nullptr;
  });
  return found;
}

// Unlike Find, this also returns inactive objects, and a name without a slash matches roots only.
GameObject* Engine::FindByPath(std::string_view path) const { return FindPath(roots_, path, false); }

GameObject* Engine::FindWithTag(std::string_view tag) const {
  auto it = tags_.find(tag);
  if (it == tags_.end()) return nullptr;
  // The order is that in which objects received the tag, not hierarchy order. Dead ones are
  // skipped because DestroyNow takes them off the tag list only after their callbacks have run.
  for (GameObject* go : it->second)
    if (go->activeInHierarchy_ && !go->dead_) return go;
  return nullptr;
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  auto it = tags_.find(tag);
  if (it == tags_.end()) return out;
  for (GameObject* go : it->second)
    if (go->activeInHierarchy_ && !go->dead_) out.push_back(go);
  return out;
}

// ---------------------------------------------------------------- lifecycle

Engine::BuildScope::BuildScope(Engine& engine) : engine_(engine) { ++engine_.buildDepth_; }

Engine::BuildScope::~BuildScope() {
  // Only the outermost scope goes on. The depth is 0 from here, so Activate runs callbacks now
  // instead of queueing the component again.
  if (--engine_.buildDepth_ > 0) return;
  // Activating may build more (a component creating objects in Awake): run until settled.
  for (size_t i = 0; i < engine_.awakeQueue_.size(); ++i) {
    Component* c = engine_.awakeQueue_[i];
    // A component whose object was hidden before the scope closed stays asleep; RefreshActive
    // wakes it when the object is shown.
    if (!c->destroying_ && c->gameObject_->activeInHierarchy_) engine_.Activate(*c);
  }
  engine_.awakeQueue_.clear();
  // What was destroyed while the scope's objects woke up goes now that none of them is running.
  if (!engine_.inFrame_ && engine_.activating_ == 0 && engine_.sceneCalls_ == 0) engine_.FlushDestroys();
}

Engine::SceneCall::SceneCall(Engine& engine) : engine_(engine) { ++engine_.sceneCalls_; }

// The outermost call does what the end of a frame would: destroys first, then a waiting scene
// load. Inside a frame it leaves both to Step.
Engine::SceneCall::~SceneCall() {
  if (--engine_.sceneCalls_ > 0 || engine_.inFrame_ || engine_.SceneCodeRunning()) return;
  engine_.FlushDestroys();
  engine_.scenes_.RunPending();
}

// The sequence number is creation order, and the phase lists run in that order. On an inactive
// object nothing else happens until the object is shown.
void Engine::ComponentAdded(Component& c) {
  c.sequence_ = nextSequence_++;
  if (c.gameObject_->activeInHierarchy_) Activate(c);
}

// Takes a component as far as it can go: Awake once in its life, OnEnable at each switching on,
// then the phase lists and the queue for Start. It serves new, shown and enabled components alike;
// the flags keep done steps from repeating.
void Engine::Activate(Component& c) {
  if (buildDepth_ > 0) {
    awakeQueue_.push_back(&c);
    return;
  }
  // While this count is above 0, Destroy only queues, so the component whose callback is running
  // is not freed under it.
  struct Activating {
    int& depth;
    explicit Activating(int& d) : depth(d) { ++depth; }
    ~Activating() { --depth; }
  } activating(activating_);
  // Awake also runs for a disabled component, since enabled_ is tested only afterwards. The flag
  // is set first so that waking again from inside Awake does not repeat it.
  if (!c.awoken_) {
    c.awoken_ = true;
    c.Awake();
  }
  // Tested after Awake, which may have disabled or destroyed the component or hidden its object.
  if (!c.IsBehaviour() || !c.enabled_ || c.enabledCalled_ || c.destroying_ || !c.gameObject_->activeInHierarchy_)
    return;
  // Set before OnEnable, so that switching off from inside it is noticed and gets its OnDisable.
  c.enabledCalled_ = true;
  c.OnEnable();
  if (!c.enabledCalled_) return;  // disabled again inside OnEnable
  List(c);
  // Without startQueued_, a component switched off and on before its first Start would stand in
  // the queue twice.
  if (!c.started_ && !c.startQueued_) {
    c.startQueued_ = true;
    startQueue_.push_back(&c);
  }
}

// Used when the object is hidden, which stops the component's routines. Disabling only the
// component goes through EnableChanged and leaves them running.
void Engine::Deactivate(Component& c) {
  StopRoutines(c);
  if (!c.enabledCalled_) return;
  c.enabledCalled_ = false;
  c.OnDisable();
  Unlist(c);
}

void Engine::EnableChanged(Component& c) {
  // On an inactive object the new setting is merely remembered; Activate reads it when the object
  // is shown.
  if (!c.gameObject_->activeInHierarchy_ || c.destroying_) return;
  if (c.enabled_) {
    Activate(c);
  } else if (c.enabledCalled_) {
    c.enabledCalled_ = false;
    c.OnDisable();
    Unlist(c);
  }
}

void Engine::ActiveChanged(GameObject& object) {
  Transform* parent = object.transform().parent();
  RefreshActive(object, parent ? parent->gameObject().activeInHierarchy_ : true);
}

// The whole subtree takes its new state first, then its components hear of it, parents before
// children: a component that comes on sees its children already on (an Awake that collects the
// launchers below it finds them).
void Engine::RefreshActive(GameObject& object, bool parentActive) {
  // One list for each depth of changes inside changes (an OnEnable may show or hide another
  // object), kept between them: a glow switched on and off allocates nothing.
  if (activeStacks_.size() <= static_cast<size_t>(activeDepth_))
    activeStacks_.push_back(std::make_unique<std::vector<Ref<GameObject>>>());
  // Held behind a pointer, so the reference stays valid when a nested change adds another list.
  std::vector<Ref<GameObject>>& changed = *activeStacks_[static_cast<size_t>(activeDepth_++)];
  struct Leave {
    int& depth;
    std::vector<Ref<GameObject>>& list;
    ~Leave() {
      list.clear();
      --depth;
    }
  } leave{activeDepth_, changed};
  MarkActive(object, parentActive, changed);
  // Entries are Refs because a callback may destroy an object further down the list; those read as
  // null and are skipped.
  for (const Ref<GameObject>& entry : changed) {
    GameObject* o = entry.Get();
    if (!o) continue;
    const bool active = o->activeInHierarchy_;
    // By index: a callback may add components or children.
    for (size_t i = 1; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (c.destroying_) continue;
      if (active) Activate(c);
      else Deactivate(c);
      // The Ref is tested first, since a callback may have destroyed the object that o points to.
      if (!entry || o->activeInHierarchy_ != active) break;  // a callback changed it back
    }
  }
}

// Stops where the state does not change: what lies below depends on this object and its own
// settings, so it is already right. Showing a parent does not go below a child that is itself
// switched off.
void Engine::MarkActive(GameObject& object, bool parentActive, std::vector<Ref<GameObject>>& changed) {
  const bool active = parentActive && object.activeSelf_;
  if (active == object.activeInHierarchy_) return;
  object.activeInHierarchy_ = active;
  changed.emplace_back(&object);
  for (Transform* child : object.transform().children()) MarkActive(child->gameObject(), active, changed);
}

static constexpr uint8_t PhaseHook(int phase) {
  return phase == 0 ? kHookFixedUpdate : (phase == 1 ? kHookUpdate : kHookLateUpdate);
}

// Adds the component to each phase whose hook it is not known to lack. If it was disabled and
// enabled again before the list was compacted, its bit is still set and it keeps its old entry.
void Engine::List(Component& c) {
  for (int phase = 0; phase < kPhaseCount; ++phase) {
    const uint8_t hook = PhaseHook(phase);
    if ((c.missingHooks_ & hook) || (c.listed_ & hook)) continue;
    c.listed_ |= hook;
    // Only the list of the running phase has to wait; the others can take the component now.
    if (iteratingPhase_ == phase) pendingLists_[phase].push_back(&c);
    else InsertSorted(phaseLists_[phase], c);
  }
}

// Only flags the lists. The listed_ bit stays set until CompactPhase removes the entry, so bit and
// list agree.
void Engine::Unlist(Component& c) {
  for (int phase = 0; phase < kPhaseCount; ++phase)
    if (c.listed_ & PhaseHook(phase)) phaseDirty_[phase] = true;
}

void Engine::RunStarts() {
  // By index, because a Start may enable further components: they join the queue and get their
  // Start in this same pass.
  for (size_t i = 0; i < startQueue_.size(); ++i) {
    Component* c = startQueue_[i];
    // Cleared before the test, so that a component disabled before its Start can be queued again
    // when it is next enabled.
    c->startQueued_ = false;
    if (c->destroying_ || c->started_ || !c->enabledCalled_) continue;
    c->started_ = true;
    c->Start();
  }
  startQueue_.clear();
}

void Engine::RunPhase(Phase phase) {
  auto& list = phaseLists_[phase];
  const uint8_t hook = PhaseHook(phase);
  bool anyMissing = false;
  // Nothing is inserted into or erased from the list while it runs: components enabled now
  // wait in pendingLists_ (they need their Start first anyway), removals are flagged.
  iteratingPhase_ = phase;
  for (size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i];
    // A component first enabled after the last RunStarts is passed over here. One created during
    // Update therefore gets neither its Update nor its LateUpdate before the next frame, when its
    // Start has run.
    if (!c->enabledCalled_ || c->destroying_ || !c->started_) continue;
    switch (phase) {
      case kFixed: c->FixedUpdate(); break;
      case kUpdate: c->Update(); break;
      case kLate: c->LateUpdate(); break;
      default: break;
    }
    // Read after the call, since the call itself may be what sets the bit.
    if (c->missingHooks_ & hook) anyMissing = true;
  }
  iteratingPhase_ = -1;
  auto& pending = pendingLists_[phase];
  if (!pending.empty()) {
    // Components that came on during the phase take their place by creation order, not at the end.
    for (Component* c : pending) InsertSorted(list, *c);
    pending.clear();
  }
  if (anyMissing || phaseDirty_[phase]) CompactPhase(phase);
}

void Engine::CompactPhase(int phase) {
  const uint8_t hook = PhaseHook(phase);
  std::erase_if(phaseLists_[phase], [&](Component* c) {
    const bool drop = (c->missingHooks_ & hook) || !c->enabledCalled_ || c->destroying_;
    // The bit goes with the entry, so that List can add the component again later.
    if (drop) c->listed_ &= static_cast<uint8_t>(~hook);
    return drop;
  });
  phaseDirty_[phase] = false;
}

// A newly made component has the highest number and is simply appended. One enabled later goes to
// its place: 5 into 3, 8, 12 lands between 3 and 8.
void Engine::InsertSorted(std::vector<Component*>& list, Component& c) {
  if (list.empty() || list.back()->sequence_ < c.sequence_) {
    list.push_back(&c);
    return;
  }
  auto at = std::lower_bound(list.begin(), list.end(), &c,
                             [](const Component* a, const Component* b) { return a->sequence_ < b->sequence_; });
  // Sequence numbers are unique, so the search lands on the component itself if it is already
  // listed.
  if (at != list.end() && *at == &c) return;
  list.insert(at, &c);
}

// ---------------------------------------------------------------- delayed calls

void Engine::ScheduleInvoke(Component& target, std::string_view method, float delay, float repeatRate) {
  const MethodInfo* m = target.Type().FindMethod(method);
  if (!m) {
    Log::Warning("Trying to Invoke method: " + std::string(target.Type().Name()) + "." + std::string(method) +
                 " couldn't be called.");
    return;
  }
  // Due in game time; a negative delay counts as 0, and a repeat rate of 0 or less means a single
  // call.
  invokes_.push_back({&target, m, time_.time + std::max(0.0f, delay), repeatRate, false});
}

// An empty method name cancels all calls on the target. Entries are only marked, because this may
// be called from a method that RunInvokes is running.
void Engine::CancelInvokes(const Component& target, std::string_view method) {
  for (InvokeEntry& e : invokes_)
    if (e.target.Get() == &target && (method.empty() || e.method->name == method)) e.cancelled = true;
}

bool Engine::HasInvoke(const Component& target, std::string_view method) const {
  for (const InvokeEntry& e : invokes_)
    if (!e.cancelled && e.target.Get() == &target && (method.empty() || e.method->name == method)) return true;
  return false;
}

void Engine::RunInvokes() {
  bool anyDone = false;
  // Fixed before the loop, so calls scheduled by a running method wait for the next frame even
  // with no delay.
  const size_t count = invokes_.size();
  for (size_t i = 0; i < count; ++i) {
    if (invokes_[i].cancelled) {
      anyDone = true;
      continue;
    }
    if (invokes_[i].due > time_.time + kTimeEpsilon) continue;
    Component* target = invokes_[i].target.Get();
    if (!target || target->destroying_) {
      invokes_[i].cancelled = true;
      anyDone = true;
      continue;
    }
    const MethodInfo* method = invokes_[i].method;
    if (invokes_[i].repeat > 0.0f) {
      // Counted from the due time, not from now, so repeats do not drift. Each entry runs once a
      // frame at most: due at 1.0 with a repeat of 0.5 at time 2.1, it runs now, is next due at
      // 1.5 and catches up over the following frames.
      invokes_[i].due += invokes_[i].repeat;
    } else {
      // Marked before the call, so HasInvoke already says false from inside a single call's own
      // method.
      invokes_[i].cancelled = true;
      anyDone = true;
    }
    method->invoke(*target, Arg{});  // may schedule or cancel: entries are re-read by index
  }
  // Erasing waits until here, so that the indexes hold throughout the loop.
  if (anyDone) std::erase_if(invokes_, [](const InvokeEntry& e) { return e.cancelled; });
}

// ---------------------------------------------------------------- routines

static void ReportRoutineError(Routine::Handle handle) {
  if (!handle.promise().error) return;
  try {
    // A stored exception can be looked into only by throwing it again; both handlers log it and
    // let nothing out.
    std::rethrow_exception(handle.promise().error);
  } catch (const std::exception& e) {
    Log::Error(std::string("A routine stopped with an error: ") + e.what());
  } catch (...) {
    Log::Error("A routine stopped with an unknown error");
  }
}

// Takes over the coroutine frame. One that is already finished is freed here and gets the id 0,
// which stands for nothing left to wait for.
RoutineId Engine::AdoptRoutine(Component& owner, Routine::Handle handle) {
  if (handle.done()) {
    ReportRoutineError(handle);
    handle.destroy();
    return 0;
  }
  const RoutineId id = nextRoutineId_++;
  routines_.push_back({id, handle, &owner});
  ++owner.routines_;
  WaitState& wait = handle.promise().wait;
  if (wait.kind == WaitKind::Child && wait.pendingChild) {
    // The pointer is emptied as it is read, so a child is adopted once. The call recurses, so each
    // routine in a chain of waiting ones gets its own entry.
    auto child = Routine::Handle::from_address(std::exchange(wait.pendingChild, nullptr));
    wait.child = AdoptRoutine(owner, child);
  }
  return id;
}

RoutineId Engine::StartRoutine(Component& owner, Routine routine) {
  if (!routine.handle()) return 0;
  return AdoptRoutine(owner, routine.Release());
}

// A routine's owner is let go of as the routine is stopped or freed, never twice: an entry
// without an owner counts for no component.
void Engine::Disown(RoutineEntry& entry) {
  if (Component* owner = entry.owner.Get()) --owner->routines_;
  entry.owner.Reset();
}

void Engine::StopRoutine(RoutineId id) {
  // Letting go of the owner is all that stopping does; RunRoutines frees entries without one. A
  // child the routine waits for has its own entry and is not stopped by this.
  for (RoutineEntry& e : routines_)
    if (e.id == id && e.handle) Disown(e);  // freed in the routine phase, never mid-resume
}

void Engine::StopRoutines(Component& owner) {
  // The count spares the search through all routines whenever a component that has none is hidden
  // or destroyed.
  if (owner.routines_ == 0) return;
  for (RoutineEntry& e : routines_)
    if (e.handle && e.owner.Get() == &owner) Disown(e);
}

bool Engine::IsRoutineRunning(RoutineId id) const {
  for (const RoutineEntry& e : routines_)
    if (e.id == id) return e.handle && !e.handle.done() && e.owner;
  return false;
}

void Engine::RunRoutines() {
  // Routines started by a resumed one are appended behind this count and get their first turn next
  // frame.
  const size_t count = routines_.size();
  bool anyDone = false;
  for (size_t i = 0; i < count; ++i) {
    // Taken by value, because resume() may add routines and move the entries.
    Routine::Handle handle = routines_[i].handle;
    if (!handle) continue;
    Component* owner = routines_[i].owner.Get();
    if (!owner || owner->destroying_ || handle.done()) {
      Disown(routines_[i]);
      routines_[i].handle = {};
      handle.destroy();
      anyDone = true;
      continue;
    }
    const WaitState& wait = handle.promise().wait;
    bool due = false;
    // A timed, next-frame or conditional wait lasts at least until the frame after it began, even
    // a wait of 0 seconds.
    const bool laterFrame = time_.frameCount > wait.sinceFrame;
    switch (wait.kind) {
      case WaitKind::GameTime: due = laterFrame && time_.time + kTimeEpsilon >= wait.until; break;
      case WaitKind::RealTime: due = laterFrame && time_.realtime + kTimeEpsilon >= wait.until; break;
      case WaitKind::NextFrame: due = laterFrame; break;
      case WaitKind::Condition: due = laterFrame && (!wait.condition || wait.condition()); break;
      // A parent's entry stands before its child's, so a child that ends in this frame lets its
      // parent go on in the next.
      case WaitKind::Child: due = !IsRoutineRunning(wait.child); break;
      case WaitKind::None: due = true; break;
    }
    if (!due) continue;
    handle.resume();
    WaitState& after = handle.promise().wait;
    if (!handle.done() && after.kind == WaitKind::Child && after.pendingChild) {
      // The resumed code may have begun waiting for a new child; it becomes a routine of the same
      // owner.
      auto child = Routine::Handle::from_address(std::exchange(after.pendingChild, nullptr));
      after.child = AdoptRoutine(*owner, child);
    }
    if (handle.done()) {
      ReportRoutineError(handle);
      Disown(routines_[i]);
      routines_[i].handle = {};
      handle.destroy();
      anyDone = true;
    }
  }
  if (anyDone) std::erase_if(routines_, [](const RoutineEntry& e) { return !e.handle; });
}

// ---------------------------------------------------------------- the frame

void Engine::Step(float realDeltaSeconds) {
  // Until this is cleared at the end, Destroy and LoadScene only queue their work.
  inFrame_ = true;
  TimeState& t = time_;
  ++t.frameCount;
  t.unscaledDeltaTime = realDeltaSeconds;
  t.unscaledTime += realDeltaSeconds;
  t.realtime += realDeltaSeconds;
  // A long hitch counts for no more than the maximum: 0.5 s of real time with a maximum of 0.1 and
  // a scale of 0.5 advances the game by 0.05. The unscaled clocks take the full time.
  const float gameDelta = std::min(realDeltaSeconds, t.maximumDeltaTime) * t.timeScale;
  t.deltaTime = gameDelta;
  t.time += gameDelta;
  // Four fifths of the old value and one fifth of the new: 0.020 followed by a frame of 0.030
  // gives 0.022. The first frame has nothing to blend with and is taken as it is.
  t.smoothDeltaTime = t.frameCount == 1 ? gameDelta : t.smoothDeltaTime * 0.8f + gameDelta * 0.2f;

  scenes_.Advance();
  // By index: input handlers (a button's click) may bring the first use of another system.
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->BeginFrame();
  RunStarts();

  t.fixedAccumulator += gameDelta;
  // Runs as many whole steps as have gathered and carries the rest over: 0.05 with a step of 0.02
  // makes two steps and leaves 0.01.
  while (t.fixedAccumulator + kTimeEpsilon >= t.fixedDeltaTime) {
    t.fixedAccumulator -= t.fixedDeltaTime;
    t.fixedTime += t.fixedDeltaTime;
    t.inFixedStep = true;
    // Code in a fixed step reads the step's length as deltaTime; the frame's own value is put back
    // after each step.
    t.deltaTime = t.fixedDeltaTime;
    // Repeated for each step, so that components enabled by the step before get their Start before
    // this FixedUpdate.
    RunStarts();
    RunPhase(kFixed);
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->FixedStep(t.fixedDeltaTime);
    t.inFixedStep = false;
    t.deltaTime = gameDelta;
  }
  // The epsilon can let a step run a hair early and leave a tiny negative rest, which is dropped.
  if (t.fixedAccumulator < 0.0) t.fixedAccumulator = 0.0;

  RunStarts();
  RunPhase(kUpdate);
  // Invokes and routines run between Update and LateUpdate, so LateUpdate sees what they changed.
  RunInvokes();
  RunRoutines();
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->AfterUpdate();
  RunPhase(kLate);
  RunTimedDestroys();
  FlushDestroys();
  // After the flush and before EndFrame, so the systems close the frame with the new scene already
  // standing.
  scenes_.RunPending();
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->EndFrame();
  inFrame_ = false;
}

void Engine::RunFrames(int frames, float realDeltaSeconds) {
  for (int i = 0; i < frames && !quitRequested_; ++i) Step(realDeltaSeconds);
}

void Engine::RunSeconds(double seconds, float realDeltaSeconds) {
  // Measured in real time, with the epsilon taken off so that rounding adds no extra frame: 1
  // second in steps of 0.1 makes 10 frames. The step must be above 0 for the end to be reached.
  const double end = time_.realtime + seconds - kTimeEpsilon;
  while (time_.realtime < end && !quitRequested_) Step(realDeltaSeconds);
}

// ---------------------------------------------------------------- scenes

void Engine::UnloadScene() {
  for (auto& system : systems_) system->BeforeSceneUnload();
  std::vector<GameObject*> roots = roots_;
  for (GameObject* root : roots)
    if (!root->persistent_) DestroyNow(*root);
  // Sends the last spawned copies to their pools, so that FreePools on the next line finds them
  // there.
  FlushDestroys();
  FreePools();  // their originals went with the scene
  // Delayed destroys of surviving objects stay; only entries whose target is gone are dropped.
  std::erase_if(timedDestroys_, [](const TimedDestroy& e) { return !e.object && !e.component; });
}

// The order of registration gives the build index, counted from 0.
void SceneManager::Register(std::string name, Builder builder) {
  scenes_.push_back({std::move(name), std::move(builder)});
}

const std::string& SceneManager::SceneName(int buildIndex) const {
  // Static, so that the returned reference stays valid for an index out of range.
  static const std::string none;
  if (buildIndex < 0 || buildIndex >= SceneCount()) return none;
  return scenes_[static_cast<size_t>(buildIndex)].name;
}

int SceneManager::BuildIndex(std::string_view name) const {
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i].name == name) return static_cast<int>(i);
  return -1;
}

bool SceneManager::LoadScene(std::string_view name) {
  const int index = BuildIndex(name);
  if (index < 0) {
    Log::Error("Scene '" + std::string(name) +
               "' couldn't be loaded because it has not been added to the build settings");
    return false;
  }
  return LoadScene(index);
}

// True means the request was accepted, not that the scene stands: during a frame or scene code it
// only waits in pending_, where a later request replaces it.
bool SceneManager::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= SceneCount()) {
    Log::Error("Scene with build index " + std::to_string(buildIndex) +
               " couldn't be loaded because it has not been added to the build settings");
    return false;
  }
  if (engine_.InFrame() || engine_.SceneCodeRunning()) pending_ = buildIndex;
  else DoLoad(buildIndex);
  return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
  auto op = std::make_shared<AsyncOperation>();
  op->scene = std::string(name);
  if (BuildIndex(name) < 0) {
    Log::Error("Scene '" + std::string(name) +
               "' couldn't be loaded because it has not been added to the build settings");
    // Reported as done at once, so that code waiting for the operation does not wait for ever.
    op->done_ = true;
    return op;
  }
  op->framesLeft = std::max(1, asyncFrames);
  async_.push_back(op);
  return op;
}

// Counts each load down by one per frame and hands it to RunPending at zero. With asyncFrames at 3
// the progress reads 0.3, 0.6, 0.9, and the scene is loaded at the end of that third frame.
void SceneManager::Advance() {
  for (auto& op : async_) {
    if (op->done_ || op->framesLeft <= 0) continue;
    --op->framesLeft;
    const int total = std::max(1, asyncFrames);
    // The last step reports exactly 0.9: computed, it can round to just below, and screens
    // take 0.9 as the moment the load is all but done.
    op->progress_ = op->framesLeft == 0
                        ? 0.9f
                        : std::min(0.9f, 0.9f * static_cast<float>(total - op->framesLeft) / static_cast<float>(total));
    if (op->framesLeft == 0) pending_ = BuildIndex(op->scene);
  }
}

void SceneManager::RunPending() {
  if (pending_ < 0) return;
  const int index = pending_;
  // Cleared before the load, so that a request made while the new scene is built is kept and not
  // wiped.
  pending_ = -1;
  DoLoad(index);
}

void SceneManager::DoLoad(int index) {
  const std::string& name = scenes_[static_cast<size_t>(index)].name;
  // Operations that finished with this load report done; their owners may be gone already.
  std::vector<std::shared_ptr<AsyncOperation>> finished;
  // Taken out before the old scene goes, but marked done only once the new one is built. The
  // shared pointers keep the operations alive in between.
  std::erase_if(async_, [&](const std::shared_ptr<AsyncOperation>& op) {
    if (op->framesLeft > 0) return false;
    finished.push_back(op);
    return true;
  });
  engine_.UnloadScene();
  // Set before the builder runs, so code in the new scene already sees its name.
  active_ = name;
  {
    // The whole scene is built before its first Awake. The braces matter: waking happens as they
    // close, before the operations report done.
    Engine::BuildScope scope(engine_);
    scenes_[static_cast<size_t>(index)].builder(engine_);
  }
  ++loadsDone_;
  for (auto& op : finished) {
    op->progress_ = 1.0f;
    op->done_ = true;
  }
}

// ---------------------------------------------------------------- statics

namespace Time {
// A negative scale counts as 0, which stops game time while waits in real time go on.
void SetTimeScale(float scale) { Engine::Current().time().timeScale = std::max(0.0f, scale); }
}  // namespace Time

// These free functions pass their call on to the current engine, so one has to exist.
GameObject* CreateObject(std::string name, Transform* parent) {
  return Engine::Current().CreateObject(std::move(name), parent);
}
void Destroy(GameObject* object, float delay) { Engine::Current().Destroy(object, delay); }
void Destroy(Component* component, float delay) { Engine::Current().Destroy(component, delay); }
GameObject* Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation) {
  return Engine::Current().Instantiate(original, position, rotation);
}
GameObject* FindWithTag(std::string_view tag) { return Engine::Current().FindWithTag(tag); }
GameObject* Find(std::string_view nameOrPath) { return Engine::Current().Find(nameOrPath); }

}  // namespace rg
