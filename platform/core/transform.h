// Placement of a game object: local position, rotation and scale under an optional parent.
// World values are derived and cached; every change stamps the transform and its descendants
// so that other layers (physics) can tell what moved since they last looked.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

#include <string_view>
#include <vector>

namespace rg {

enum class Space { Self, World };

class Transform final : public Component {
  RG_COMPONENT(Transform, Component)

  Transform() = default;
  Transform(const Transform& other);
  Transform& operator=(const Transform&) = delete;  // copies only settings: renewed by a fresh copy
  ~Transform() override;

  Vec3 position() const;
  void SetPosition(const Vec3& position);
  Quat rotation() const;
  void SetRotation(const Quat& rotation);
  void SetPositionAndRotation(const Vec3& position, const Quat& rotation);
  Vec3 eulerAngles() const { return EulerAngles(rotation()); }
  void SetEulerAngles(const Vec3& degrees) { SetRotation(Euler(degrees)); }
  Vec3 lossyScale() const;

  const Vec3& localPosition() const { return localPosition_; }
  void SetLocalPosition(const Vec3& position);
  const Quat& localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quat& rotation);
  Vec3 localEulerAngles() const { return EulerAngles(localRotation_); }
  void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(Euler(degrees)); }
  const Vec3& localScale() const { return localScale_; }
  void SetLocalScale(const Vec3& scale);

  Vec3 forward() const { return rotation() * Vectors::forward; }
  Vec3 right() const { return rotation() * Vectors::right; }
  Vec3 up() const { return rotation() * Vectors::up; }
  // Turns the transform so that its forward points along `direction`.
  void SetForward(const Vec3& direction) { SetRotation(LookRotation(direction)); }

  void LookAt(const Vec3& worldPoint, const Vec3& worldUp = Vectors::up);
  void LookAt(const Transform& target, const Vec3& worldUp = Vectors::up) {
    LookAt(target.position(), worldUp);
  }
  void Translate(const Vec3& offset, Space relativeTo = Space::Self);
  void Rotate(const Vec3& eulerDegrees, Space relativeTo = Space::Self);
  void Rotate(const Vec3& axis, float degrees, Space relativeTo = Space::Self);

  Vec3 TransformPoint(const Vec3& localPoint) const;
  Vec3 InverseTransformPoint(const Vec3& worldPoint) const;
  Vec3 TransformDirection(const Vec3& localDirection) const { return rotation() * localDirection; }
  Vec3 InverseTransformDirection(const Vec3& worldDirection) const {
    return Inverse(rotation()) * worldDirection;
  }
  Mat4 localToWorldMatrix() const;

  Transform* parent() const { return parent_; }
  Transform& root();
  // Re-parents; with worldPositionStays the world placement is kept, otherwise the local one.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  void DetachChildren();
  // Room for `more` children than it has now, for what is put under it later in a fight (a
  // muzzle flash on a barrel, the camera on an aim mount).
  void ReserveChildren(size_t more) { children_.reserve(children_.size() + more); }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  bool IsChildOf(const Transform& ancestor) const;
  // A direct child by name, or a path of names separated by '/'.
  Transform* Find(std::string_view path) const;

  // Rises whenever the world placement of this transform changes.
  uint64_t changeStamp() const { return changeStamp_; }
  // Rises whenever the world placement of any transform changes, so that a layer can tell in
  // one comparison that nothing at all has moved since it last looked.
  static uint64_t anyChangeStamp();

  // A layer that mirrors transforms elsewhere (physics) hears of each move of the ones it
  // watches, so that it looks again only at what moved rather than at everything it mirrors.
  // A transform has at most one watcher; the token is the watcher's own record of it.
  class Watcher {
   public:
    virtual void TransformMoved(void* token) = 0;
    virtual void TransformGone(void* token) = 0;

   protected:
    ~Watcher() = default;
  };
  void SetWatcher(Watcher* watcher, void* token);
  Watcher* watcher() const { return watcher_; }
  void* watchToken() const { return watchToken_; }

 protected:
  bool IsBehaviour() const override { return false; }

 private:
  friend class Engine;
  friend class GameObject;
  void MarkChanged();
  void UpdateWorld() const;
  void AddWatchedUp(int delta);

  Vec3 localPosition_{0.0f};
  Quat localRotation_ = QuatIdentity();
  Vec3 localScale_{1.0f};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  uint64_t changeStamp_ = 1;
  Watcher* watcher_ = nullptr;
  void* watchToken_ = nullptr;
  int watchedInSubtree_ = 0;  // watched transforms here and below
  mutable bool worldDirty_ = true;
  mutable Vec3 worldPosition_{0.0f};
  mutable Quat worldRotation_ = QuatIdentity();
  mutable Vec3 worldScale_{1.0f};
};

}  // namespace rg

// GameObject's hierarchy look-ups, which need the complete Transform.
namespace rg {

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* own = GetComponent<T>()) return own;
  for (Transform* child : transform_->children())
    if (T* found = child->gameObject().GetComponentInChildren<T>(includeInactive)) return found;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  GetComponentsInChildren(out, includeInactive);
  return out;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  out.clear();
  ForEachComponentInChildren<T>([&out](T* c) { out.push_back(c); }, includeInactive);
}

template <class T, class Visit>
void GameObject::ForEachComponentInChildren(Visit&& visit, bool includeInactive) const {
  const TypeInfo& type = RegisteredType<T>();
  // Depth first, each object before its children.
  const auto walk = [&visit, &type, includeInactive](const auto& self, const GameObject& go) -> void {
    if (!includeInactive && !go.activeInHierarchy_) return;
    for (size_t i = 0; i < go.types_.size(); ++i)
      if (go.types_[i]->IsA(type)) visit(static_cast<T*>(go.components_[i].get()));
    for (Transform* child : go.transform_->children()) self(self, child->gameObject());
  };
  walk(walk, *this);
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = transform_; t; t = t->parent())
    if (T* found = t->gameObject().GetComponent<T>()) return found;
  return nullptr;
}

}  // namespace rg
