// A game object: a name, a tag, a layer, an active flag, its transform and its components.
// Objects are created and destroyed through the Engine, which owns them.
#pragma once

#include "platform/core/component.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rg {

class GameObject final : public Object {
 public:
  ~GameObject() override;
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag);
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer);
  // Rises whenever any object's layer changes (physics filters by layer).
  static uint64_t anyLayerChangeStamp();

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Transform& transform() const { return *transform_; }
  Engine& engine() const { return *engine_; }
  // The path of names from the root, "/Canvas/Timer/Timer_txt".
  std::string Path() const;
  // The same path written over `out`: no allocation once `out` has held one as long.
  void PathInto(std::string& out) const;

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    return static_cast<T*>(Attach(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  Component* Attach(std::unique_ptr<Component> component);

  // By the registered type: a walk up a short chain of type records, no dynamic_cast, and no
  // look at any component but the one found.
  template <class T>
  T* GetComponent() const {
    const TypeInfo& type = RegisteredType<T>();
    for (size_t i = 0; i < types_.size(); ++i)
      if (types_[i]->IsA(type)) return static_cast<T*>(components_[i].get());
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    GetComponents(out);
    return out;
  }
  // Into a list the caller keeps, so that a look-up every frame allocates nothing once warm.
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    out.clear();
    const TypeInfo& type = RegisteredType<T>();
    for (size_t i = 0; i < types_.size(); ++i)
      if (types_[i]->IsA(type)) out.push_back(static_cast<T*>(components_[i].get()));
  }
  template <class T>
  static const TypeInfo& RegisteredType() {
    static_assert(std::is_base_of_v<Component, T>, "components are looked up by their component class");
    if constexpr (!std::is_same_v<T, Component>)
      static_assert(std::is_same_v<typename T::Self, T>, "a class looked up by type declares RG_COMPONENT");
    return T::StaticType();
  }
  // Depth first, this object first; inactive objects only when asked for.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // Into a list the caller keeps: a hit flash on every shot taken allocates nothing once warm.
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  // Each of them in that same order, handed to `visit` with no list at all.
  template <class T, class Visit>
  void ForEachComponentInChildren(Visit&& visit, bool includeInactive = false) const;
  // This object first, then its ancestors.
  template <class T>
  T* GetComponentInParent() const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Calls the operation named `method` on every component of this object that registered it.
  void SendMessage(std::string_view method, const Arg& arg = {},
                   SendMessageOptions options = SendMessageOptions::RequireReceiver) const;

  bool IsDestroyPending() const { return destroyPending_; }

 private:
  friend class Engine;
  friend class Transform;
  GameObject(Engine& engine, std::string name);

  Engine* engine_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool persistent_ = false;  // survives scene loads
  bool destroyPending_ = false;
  bool dead_ = false;
  bool inPool_ = false;  // destroyed, and going or gone back to its pool
  ObjectId poolOf_{};   // on the root of a copy made by Engine::Spawn: its original
  Transform* transform_ = nullptr;
  // Held and let go of together (Hold, Release): each component's type beside it, so that a
  // look-up by type reads one short list instead of every component it passes.
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<const TypeInfo*> types_;
  void Hold(std::unique_ptr<Component> component);
  void Release(const Component& component);
};

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}

// Content references may be empty or outlived; showing or hiding one that is gone does nothing.
inline void SetActive(const Ref<GameObject>& object, bool active) {
  if (GameObject* o = object.Get()) o->SetActive(active);
}

}  // namespace rg

// Transform completes GameObject's hierarchy templates.
#include "platform/core/transform.h"
