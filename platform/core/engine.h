// The engine: it owns the objects of the open scene and of those that survive scene loads,
// and runs the frame.
//
// One frame (Step), in this order:
//   1. systems' BeginFrame (input), pending Start calls;
//   2. as many fixed steps of 0.02 s of game time as are due, each: pending Start calls,
//      FixedUpdate callbacks, then every system's FixedStep (the physics simulation, then its
//      contact and trigger callbacks);
//   3. pending Start calls, Update callbacks;
//   4. due delayed calls (Invoke), then due routines;
//   5. systems' AfterUpdate (animation and its root motion), then LateUpdate callbacks;
//   6. deferred destruction, then a requested scene load;
//   7. systems' EndFrame (drawing, audio).
// Within a phase, components are called in their creation order.
#pragma once

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/core/random.h"
#include "platform/core/routine.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace rg {

struct TimeState {
  double time = 0.0;           // game seconds since the start
  double unscaledTime = 0.0;   // real frame time summed, unaffected by the time scale
  double realtime = 0.0;       // real seconds since the start (simulated when headless)
  double fixedTime = 0.0;      // game time of the last fixed step
  float deltaTime = 0.0f;      // game seconds of this frame (the fixed step inside fixed steps)
  float unscaledDeltaTime = 0.0f;
  float smoothDeltaTime = 0.0f;
  float timeScale = 1.0f;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;  // a longer frame is cut to this much game time
  int frameCount = 0;
  bool inFixedStep = false;
  double fixedAccumulator = 0.0;
};

// A layer that takes part in the frame (input, physics, interface, audio).
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void BeginFrame() {}
  virtual void FixedStep(float dt) {}
  // After the per-frame callbacks and routines, before the late callbacks: where animation
  // takes what this frame's code asked of it.
  virtual void AfterUpdate() {}
  virtual void EndFrame() {}
  // Before the objects of a scene are destroyed for a load.
  virtual void BeforeSceneUnload() {}
  // Called for every game object just before it is freed.
  virtual void OnObjectDestroyed(GameObject& object) {}
};

class AsyncOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }

 private:
  friend class SceneManager;
  std::string scene;
  float progress_ = 0.0f;
  bool done_ = false;
  int framesLeft = 0;
};

class SceneManager {
 public:
  using Builder = std::function<void(Engine&)>;
  explicit SceneManager(Engine& engine) : engine_(engine) {}

  // Scenes are registered in build order; the first registered has index 0.
  void Register(std::string name, Builder builder);
  int SceneCount() const { return static_cast<int>(scenes_.size()); }
  const std::string& SceneName(int buildIndex) const;
  int BuildIndex(std::string_view name) const;  // -1 when not registered

  // Replaces the open scene, always at a frame boundary, so that no caller's scene is destroyed
  // under it: asked inside a frame, the load happens at the end of that frame; asked between
  // frames while the scene's own code runs (a by-name message, an interface event, a scene
  // being built), when that code has returned; asked between frames with nothing of the scene
  // under way, at once.
  // False (and an error in the log) for a scene that is not registered.
  bool LoadScene(std::string_view name);
  bool LoadScene(int buildIndex);
  // Loads over several frames; the switch happens when progress reaches 1.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);

  const std::string& ActiveSceneName() const { return active_; }
  int ActiveSceneIndex() const { return BuildIndex(active_); }
  int LoadsDone() const { return loadsDone_; }

  // Frames an asynchronous load takes before it switches.
  int asyncFrames = 6;

 private:
  friend class Engine;
  void Advance();        // per frame, for asynchronous loads
  void RunPending();     // at the end of a frame
  void DoLoad(int index);

  Engine& engine_;
  struct Entry {
    std::string name;
    Builder builder;
  };
  std::vector<Entry> scenes_;
  std::string active_;
  int pending_ = -1;
  int loadsDone_ = 0;
  std::vector<std::shared_ptr<AsyncOperation>> async_;
};

struct EngineOptions {
  bool headless = true;
  uint64_t seed = 1;
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine that components, time and the other static facades refer to: the last one
  // constructed that still exists.
  static Engine& Current();
  static bool HasCurrent();

  const EngineOptions& options() const { return options_; }

  // ---- objects
  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  // Copies an object, its components and its children; the copy is active as the original is.
  GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
  GameObject* Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation);
  // Destroys at the end of the frame, or after `delay` seconds of game time.
  void Destroy(GameObject* object, float delay = 0.0f);
  void Destroy(Component* component, float delay = 0.0f);
  void DestroyImmediate(GameObject* object);
  // A copy of `original` at `position` and `rotation`, made active: what Instantiate and then
  // SetActive(true) make, for objects made and destroyed many times a second (projectiles,
  // effects). A copy made this way goes back to a pool of its original when it is destroyed,
  // and the next Spawn of that original takes it again, reset to a fresh copy's state: new
  // ids (handles to what it was read as empty), the original's settings in every component,
  // and the whole lifecycle (Awake, OnEnable, Start) run again. A copy whose make-up changed
  // while it lived (components or children added or removed) is freed instead.
  GameObject* Spawn(const GameObject& original, const Vec3& position, const Quat& rotation);
  // Puts `copies` more copies of `original` in its pool now, so that the Spawns a fight makes
  // later take them instead of making new ones in its frames. Called as a level is built (a
  // gun keeps a burst of shots ready); the copies never wake until a Spawn takes them.
  void Reserve(const GameObject& original, size_t copies);
  // Copies waiting in pools; they are no objects of the scene.
  size_t PooledCount() const { return pooledCount_; }
  void DontDestroyOnLoad(GameObject* object);

  // Every object of the scene and the surviving ones, roots first in hierarchy order.
  const std::vector<GameObject*>& RootObjects() const { return roots_; }
  void ForEachObject(const std::function<void(GameObject&)>& visit) const;  // depth first
  size_t ObjectCount() const { return objects_.size(); }

  // Active objects only, as a player's view of the scene: a name, or a path from the root
  // when it contains '/' ("/Canvas/Timer/Timer_txt" or "Canvas/Timer").
  GameObject* Find(std::string_view nameOrPath) const;
  // Any object, active or not, by its full path.
  GameObject* FindByPath(std::string_view path) const;
  GameObject* FindWithTag(std::string_view tag) const;  // first active one
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  // The same objects, visited in place: for look-ups made every frame, which make no list.
  template <class Visit>
  void ForEachWithTag(std::string_view tag, Visit&& visit) const {
    const auto it = tags_.find(tag);
    if (it == tags_.end()) return;
    const std::vector<GameObject*>& tagged = it->second;
    for (size_t i = 0; i < tagged.size(); ++i)  // by index: a visit may tag another object
      if (GameObject* go = tagged[i]; IsLiveAndActive(*go)) visit(*go);
  }
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    T* found = nullptr;
    ForEachUntil([&](GameObject& go) {
      if (!includeInactive && !go.activeInHierarchy()) return false;
      found = go.GetComponent<T>();
      return found != nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    FindObjectsOfType(out, includeInactive);
    return out;
  }
  // Into a list the caller keeps: a sweep made every so often allocates nothing once warm.
  template <class T>
  void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
    out.clear();
    // One reference captured, so that the visit fits in the function's own storage.
    struct Search {
      std::vector<T*>& out;
      const TypeInfo& type;
      bool includeInactive;
    } search{out, GameObject::RegisteredType<T>(), includeInactive};
    ForEachObject([&search](GameObject& go) {
      if (!search.includeInactive && !go.activeInHierarchy()) return;
      for (const auto& c : go.components())
        if (c->Type().IsA(search.type)) search.out.push_back(static_cast<T*>(c.get()));
    });
  }

  // Awake and OnEnable of everything created inside the scope run when it closes, in creation
  // order, as when a scene has been read: builders can fill fields after AddComponent.
  class BuildScope {
   public:
    explicit BuildScope(Engine& engine);
    ~BuildScope();
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

   private:
    Engine& engine_;
  };

  // Marks a call into the scene's components from outside a frame (a by-name message, an
  // interface event): the objects it destroys and the scene it loads wait until the outermost
  // such call returns, so that nothing the call is walking is freed under it.
  class SceneCall {
   public:
    explicit SceneCall(Engine& engine);
    ~SceneCall();
    SceneCall(const SceneCall&) = delete;
    SceneCall& operator=(const SceneCall&) = delete;

   private:
    Engine& engine_;
  };

  // ---- the frame
  void Step(float realDeltaSeconds);
  void RunFrames(int frames, float realDeltaSeconds);
  void RunSeconds(double seconds, float realDeltaSeconds);
  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }
  bool InFrame() const { return inFrame_; }

  SceneManager& scenes() { return scenes_; }
  const SceneManager& scenes() const { return scenes_; }

  // ---- systems: created on first use, called in the order they were created
  template <class S>
  S& System() {
    auto it = systemIndex_.find(std::type_index(typeid(S)));
    if (it != systemIndex_.end()) return static_cast<S&>(*systems_[it->second]);
    systems_.push_back(std::make_unique<S>(*this));
    systemIndex_[std::type_index(typeid(S))] = systems_.size() - 1;
    return static_cast<S&>(*systems_.back());
  }
  template <class S>
  S* FindSystem() const {
    auto it = systemIndex_.find(std::type_index(typeid(S)));
    return it == systemIndex_.end() ? nullptr : static_cast<S*>(systems_[it->second].get());
  }

  // ---- application
  void Quit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }

  // ---- used by components (see component.h)
  RoutineId StartRoutine(Component& owner, Routine routine);
  RoutineId AdoptRoutine(Component& owner, Routine::Handle handle);
  void StopRoutine(RoutineId id);
  void StopRoutines(Component& owner);
  bool IsRoutineRunning(RoutineId id) const;
  void ScheduleInvoke(Component& target, std::string_view method, float delay, float repeatRate);
  void CancelInvokes(const Component& target, std::string_view method);  // empty: all
  bool HasInvoke(const Component& target, std::string_view method) const;

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  friend class SceneManager;

  enum Phase { kFixed, kUpdate, kLate, kPhaseCount };

  GameObject* NewObject(std::string name, Transform* parent);
  void Adopt(GameObject& object, Transform* parent);
  void ComponentAdded(Component& component);
  void Activate(Component& component);  // the object became active in the hierarchy
  void Deactivate(Component& component);
  void EnableChanged(Component& component);
  void List(Component& component);
  void Unlist(Component& component);
  void InsertSorted(std::vector<Component*>& list, Component& component);
  void CompactPhase(int phase);
  void DropDestroyedFromQueues();
  void FreeDead();
  void DropDeadObjects(size_t from);  // from this place in the object list on
  void ReturnToPools(size_t from);    // the roots bound for pools from this place in the list on
  void ActiveChanged(GameObject& object);
  void RefreshActive(GameObject& object, bool parentActive);
  void MarkActive(GameObject& object, bool parentActive, std::vector<Ref<GameObject>>& changed);
  void TagChanged(GameObject& object, const std::string& oldTag);
  void RootAdded(GameObject& object);
  void RootRemoved(GameObject& object);
  void RunStarts();
  void RunPhase(Phase phase);
  void RunInvokes();
  void RunRoutines();
  void RunTimedDestroys();
  void FlushDestroys();
  void MarkForDestroy(GameObject& object);
  void DestroyNow(GameObject& object);
  void DestroyComponentNow(Component& component);
  void UnloadScene();
  void ForEachUntil(const std::function<bool(GameObject&)>& visit) const;
  static bool IsLiveAndActive(const GameObject& object) { return object.activeInHierarchy_ && !object.dead_; }
  void CloneInto(const GameObject& original, GameObject& copy);
  struct Pool {
    ObjectId original;
    std::vector<GameObject*> idle;  // roots of whole copies, each subtree kept as it was made
  };
  Pool& PoolOf(ObjectId original);
  static bool SameMakeUp(const GameObject& original, const GameObject& copy);
  void RenewInto(const GameObject& original, GameObject& copy, bool root);
  void FreePools();
  std::vector<GameObject*>& DestroyScratch();

  EngineOptions options_;
  Engine* previous_ = nullptr;
  TimeState time_;
  SceneManager scenes_{*this};
  bool inFrame_ = false;
  bool quitRequested_ = false;
  int buildDepth_ = 0;
  // Awake/OnEnable calls under way: a Destroy outside a frame waits for them to return, so
  // that an object that destroys itself in Awake is not freed under its own call.
  int activating_ = 0;
  int sceneCalls_ = 0;  // SceneCall scopes open
  // Scene code under way outside a frame: destruction and scene loads wait for it.
  bool SceneCodeRunning() const { return activating_ > 0 || sceneCalls_ > 0 || buildDepth_ > 0; }
  uint64_t nextSequence_ = 1;

  std::vector<std::unique_ptr<GameObject>> objects_;  // in the order of their transforms' sequence
  static constexpr uint64_t kNoDead = ~uint64_t{0};
  uint64_t firstDeadSequence_ = kNoDead;  // the earliest made of the objects dead and still listed
  std::vector<GameObject*> roots_;
  struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::vector<GameObject*>, StringHash, std::equal_to<>> tags_;

  std::vector<Component*> phaseLists_[kPhaseCount];
  std::vector<Component*> pendingLists_[kPhaseCount];
  bool phaseDirty_[kPhaseCount] = {};
  bool queuesHoldDead_ = false;  // objects destroyed since the last FreeDead are still listed
  mutable std::vector<std::unique_ptr<std::vector<GameObject*>>> walkStacks_;  // see ForEachUntil
  mutable int walkDepth_ = 0;
  int iteratingPhase_ = -1;
  std::vector<Component*> componentsToFree_;
  std::vector<Component*> startQueue_;
  std::vector<Component*> awakeQueue_;  // inside a build scope

  std::vector<Pool> pools_;  // one for each original spawned; a scene has a few
  std::vector<GameObject*> returning_;  // roots destroyed since the last FreeDead, bound for pools
  size_t pooledCount_ = 0;
  std::vector<std::unique_ptr<std::vector<GameObject*>>> destroyStacks_;  // see DestroyScratch
  int destroyDepth_ = 0;
  std::vector<std::unique_ptr<std::vector<Ref<GameObject>>>> activeStacks_;  // see RefreshActive
  int activeDepth_ = 0;

  std::vector<Ref<GameObject>> destroyQueue_;
  std::vector<Ref<Component>> componentDestroyQueue_;
  struct TimedDestroy {
    Ref<GameObject> object;
    Ref<Component> component;
    double due;
  };
  std::vector<TimedDestroy> timedDestroys_;

  struct InvokeEntry {
    Ref<Component> target;
    const MethodInfo* method;
    double due;
    float repeat;  // below 0: once
    bool cancelled;
  };
  std::vector<InvokeEntry> invokes_;

  struct RoutineEntry {
    RoutineId id;
    Routine::Handle handle;
    Ref<Component> owner;
  };
  std::vector<RoutineEntry> routines_;
  void Disown(RoutineEntry& entry);
  RoutineId nextRoutineId_ = 1;

  std::vector<std::unique_ptr<EngineSystem>> systems_;
  std::unordered_map<std::type_index, size_t> systemIndex_;
};

// Static views of the current engine's clock.
namespace Time {
inline const TimeState& State() { return Engine::Current().time(); }
inline float deltaTime() { return State().deltaTime; }
inline float unscaledDeltaTime() { return State().unscaledDeltaTime; }
inline float smoothDeltaTime() { return State().smoothDeltaTime; }
inline float fixedDeltaTime() { return State().fixedDeltaTime; }
inline float time() { return static_cast<float>(State().time); }
inline float unscaledTime() { return static_cast<float>(State().unscaledTime); }
inline float realtimeSinceStartup() { return static_cast<float>(State().realtime); }
inline float timeScale() { return State().timeScale; }
inline int frameCount() { return State().frameCount; }
void SetTimeScale(float scale);
}  // namespace Time

// Object helpers on the current engine, as components use them.
GameObject* CreateObject(std::string name, Transform* parent = nullptr);
void Destroy(GameObject* object, float delay = 0.0f);
void Destroy(Component* component, float delay = 0.0f);
GameObject* Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation);
GameObject* FindWithTag(std::string_view tag);
GameObject* Find(std::string_view nameOrPath);

}  // namespace rg
