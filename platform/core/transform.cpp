/*
 * Keeps local placement as the source of truth and derives world values from it on demand. A
 * setter writes local values, first turning world input into the parent's space, and MarkChanged
 * then flags the subtree dirty and raises the stamps. A later world read goes through UpdateWorld,
 * which cleans the ancestors before this transform. parent_ and children_ mirror each other, and
 * watchedInSubtree_ counts the watched transforms of a branch, so code that changes the links must
 * move that count along with them.
 */
#include "platform/core/transform.h"

#include "platform/core/engine.h"

#include <algorithm>

namespace rg {

RG_REGISTER(Transform)

// A copied transform keeps the local placement; it is placed in a hierarchy by its new object.
Transform::Transform(const Transform& other)
    : Component(other),
      localPosition_(other.localPosition_),
      localRotation_(other.localRotation_),
      localScale_(other.localScale_) {}

Transform::~Transform() {
  // The watcher hears first, while the links and counts are still whole.
  if (watcher_) watcher_->TransformGone(watchToken_);
  if (parent_) {
    // Takes this branch's count, its own watch included, off every ancestor. A count left too high
    // would make MarkChanged walk subtrees in which nothing is watched.
    if (watchedInSubtree_) parent_->AddWatchedUp(-watchedInSubtree_);
    std::erase(parent_->children_, this);
  }
  // Children are unlinked, not destroyed, so that none keeps a pointer to this transform.
  for (Transform* child : children_) child->parent_ = nullptr;
}

namespace {
uint64_t g_anyChangeStamp = 1;
}

uint64_t Transform::anyChangeStamp() { return g_anyChangeStamp; }

// A dirty transform's descendants are all dirty too: reading one cleans it and everything above
// it. So a transform already dirty, with nothing watched below it, has been marked and not read
// since, and its subtree (a model's many parts, posed every frame) need not be walked again, nor
// even its children looked at: with a thousand robots posed, those looks were cache misses.
void Transform::MarkChanged() {
  // Must be read before the flag is set below, or every call would look already marked. With a
  // watcher here and a count of 2, one watched transform lies below, so the walk goes on; with a
  // count of 1 the watch is this one's own and the walk may stop.
  const bool marked = worldDirty_ && watchedInSubtree_ == (watcher_ ? 1 : 0);
  worldDirty_ = true;
  ++changeStamp_;
  ++g_anyChangeStamp;
  // Comes before the early return, so a watcher hears of every change, even when nobody has read
  // the world values since the last one.
  if (watcher_) watcher_->TransformMoved(watchToken_);
  if (marked) return;
  for (Transform* child : children_)
    if (!child->worldDirty_ || child->watchedInSubtree_ > 0) child->MarkChanged();
}

void Transform::SetWatcher(Watcher* watcher, void* token) {
  // The change in count is 1, 0 or -1. Replacing one watcher by another gives 0 and leaves the
  // ancestors alone; the replaced watcher is not told.
  const int delta = (watcher ? 1 : 0) - (watcher_ ? 1 : 0);
  watcher_ = watcher;
  watchToken_ = token;
  if (delta) AddWatchedUp(delta);
}

void Transform::AddWatchedUp(int delta) {
  // Starts with this transform itself. When a branch is linked or unlinked the call is therefore
  // made on the parent, since the branch's own count stays right.
  for (Transform* t = this; t; t = t->parent_) t->watchedInSubtree_ += delta;
}

void Transform::UpdateWorld() const {
  if (!worldDirty_) return;
  if (parent_) {
    // Recursion stops at the first clean ancestor, as everything above a clean transform is clean
    // too.
    parent_->UpdateWorld();
    // Normalized at each level, so that rounding does not build up down a deep chain.
    worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
    worldScale_ = parent_->worldScale_ * localScale_;
    // Scale, then rotate, then move: under an unrotated parent at x = 10 with scale 2, a local x
    // of 2 lands at 10 + 2 * 2 = 14.
    worldPosition_ = parent_->worldPosition_ + parent_->worldRotation_ * (parent_->worldScale_ * localPosition_);
  } else {
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
    worldPosition_ = localPosition_;
  }
  worldDirty_ = false;
}

Vec3 Transform::position() const {
  UpdateWorld();
  return worldPosition_;
}

Quat Transform::rotation() const {
  UpdateWorld();
  return worldRotation_;
}

Vec3 Transform::lossyScale() const {
  UpdateWorld();
  return worldScale_;
}

static Vec3 SafeDivide(const Vec3& a, const Vec3& b) {
  // An axis scaled to nothing cannot be undone, so it yields 0 rather than an infinity or NaN that
  // would spread to all descendants.
  auto div = [](float x, float y) { return std::fabs(y) < 1e-12f ? 0.0f : x / y; };
  return {div(a.x, b.x), div(a.y, b.y), div(a.z, b.z)};
}

void Transform::SetPosition(const Vec3& position) {
  if (parent_) {
    parent_->UpdateWorld();
    // The inverse of UpdateWorld's formula, in reverse order: under an unrotated parent at x = 10
    // with scale 2, world x = 14 becomes (14 - 10) / 2 = 2.
    localPosition_ = SafeDivide(Inverse(parent_->worldRotation_) * (position - parent_->worldPosition_),
                                parent_->worldScale_);
  } else {
    localPosition_ = position;
  }
  MarkChanged();
}

void Transform::SetRotation(const Quat& rotation) {
  localRotation_ = glm::normalize(parent_ ? Inverse(parent_->rotation()) * rotation : rotation);
  MarkChanged();
}

// One change for both: the physics writes every moving body back this way each step, and each
// change tells the transform's watcher and marks its children.
void Transform::SetPositionAndRotation(const Vec3& position, const Quat& rotation) {
  if (parent_) {
    parent_->UpdateWorld();
    localPosition_ = SafeDivide(Inverse(parent_->worldRotation_) * (position - parent_->worldPosition_),
                                parent_->worldScale_);
    localRotation_ = glm::normalize(Inverse(parent_->worldRotation_) * rotation);
  } else {
    localPosition_ = position;
    localRotation_ = glm::normalize(rotation);
  }
  MarkChanged();
}

// A local value set to what it is already moves nothing (a pose held still, every frame).
void Transform::SetLocalPosition(const Vec3& position) {
  if (position == localPosition_) return;
  localPosition_ = position;
  MarkChanged();
}

void Transform::SetLocalRotation(const Quat& rotation) {
  const Quat normalized = glm::normalize(rotation);
  if (normalized == localRotation_) return;
  localRotation_ = normalized;
  MarkChanged();
}

void Transform::SetLocalScale(const Vec3& scale) {
  if (scale == localScale_) return;
  localScale_ = scale;
  MarkChanged();
}

void Transform::LookAt(const Vec3& worldPoint, const Vec3& worldUp) {
  const Vec3 direction = worldPoint - position();
  // A point at the transform's own position gives no direction to face, so the rotation is kept.
  if (glm::length(direction) < kEpsilon) return;
  SetRotation(LookRotation(direction, worldUp));
}

void Transform::Translate(const Vec3& offset, Space relativeTo) {
  // Self turns the offset by the world rotation but does not scale it, so the distance moved is in
  // world units either way.
  SetPosition(position() + (relativeTo == Space::Self ? rotation() * offset : offset));
}

void Transform::Rotate(const Vec3& eulerDegrees, Space relativeTo) {
  const Quat turn = Euler(eulerDegrees);
  // Multiplying on the right turns about the transform's own axes; on the left, below, about the
  // world's.
  if (relativeTo == Space::Self) SetLocalRotation(localRotation_ * turn);
  else SetRotation(turn * rotation());
}

void Transform::Rotate(const Vec3& axis, float degrees, Space relativeTo) {
  const Quat turn = AngleAxis(degrees, axis);
  if (relativeTo == Space::Self) SetLocalRotation(localRotation_ * turn);
  else SetRotation(turn * rotation());
}

Vec3 Transform::TransformPoint(const Vec3& localPoint) const {
  UpdateWorld();
  return worldPosition_ + worldRotation_ * (worldScale_ * localPoint);
}

Vec3 Transform::InverseTransformPoint(const Vec3& worldPoint) const {
  UpdateWorld();
  return SafeDivide(Inverse(worldRotation_) * (worldPoint - worldPosition_), worldScale_);
}

Mat4 Transform::localToWorldMatrix() const {
  UpdateWorld();
  Mat4 m = glm::mat4_cast(worldRotation_);
  // The first three columns are the rotated axes, so scaling them applies scale before rotation,
  // as TransformPoint does.
  m[0] *= worldScale_.x;
  m[1] *= worldScale_.y;
  m[2] *= worldScale_.z;
  m[3] = Vec4(worldPosition_, 1.0f);
  return m;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // IsChildOf counts a transform as its own child, so this also refuses parenting to itself. A
  // cycle would keep root() and UpdateWorld from ever ending.
  if (newParent && newParent->IsChildOf(*this)) {
    Log::Error("Cannot make '" + gameObject().name() + "' a child of its own descendant '" +
               newParent->gameObject().name() + "'");
    return;
  }
  // Read before the links change, as afterwards the old parent is out of reach. Reading also
  // leaves this transform clean, so MarkChanged at the end does go on to the children.
  const Vec3 worldPosition = position();
  const Quat worldRotation = rotation();
  const Vec3 worldScale = lossyScale();
  Engine& eng = engine();
  if (parent_) {
    if (watchedInSubtree_) parent_->AddWatchedUp(-watchedInSubtree_);
    std::erase(parent_->children_, this);
  } else {
    eng.RootRemoved(gameObject());
  }
  parent_ = newParent;
  if (parent_) {
    parent_->children_.push_back(this);
    if (watchedInSubtree_) parent_->AddWatchedUp(watchedInSubtree_);
  } else {
    eng.RootAdded(gameObject());
  }
  if (worldPositionStays) {
    if (parent_) {
      const Vec3 ps = parent_->lossyScale();
      localRotation_ = glm::normalize(Inverse(parent_->rotation()) * worldRotation);
      // Done per axis, so under a rotated parent with uneven scale the world scale is kept only
      // approximately.
      localScale_ = SafeDivide(worldScale, ps);
      localPosition_ = SafeDivide(Inverse(parent_->rotation()) * (worldPosition - parent_->position()), ps);
    } else {
      localPosition_ = worldPosition;
      localRotation_ = worldRotation;
      localScale_ = worldScale;
    }
  }
  MarkChanged();
  eng.ActiveChanged(gameObject());
}

// SetParent takes the child out of children_, which is what ends the loop; going from the back
// avoids shifting the rest.
void Transform::DetachChildren() {
  while (!children_.empty()) children_.back()->SetParent(nullptr, true);
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  if (!parent_) {
    const auto& roots = gameObject().engine().RootObjects();
    return static_cast<int>(std::find(roots.begin(), roots.end(), &gameObject()) - roots.begin());
  }
  return static_cast<int>(std::find(parent_->children_.begin(), parent_->children_.end(), this) -
                          parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  // Removed first, so the index counts places among the others: in A, B, C, moving A to 2 leaves
  // B, C and then gives B, C, A.
  std::erase(siblings, this);
  index = std::clamp(index, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + index, this);
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty() && current) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty parts are skipped, so "a//b" and "/a/b" find the same as "a/b".
    if (part.empty()) continue;
    const Transform* next = nullptr;
    for (Transform* child : current->children_)
      if (child->gameObject().name() == part) {
        // The first child of that name is taken for good: if it lacks the next part, a later
        // sibling of the same name is not tried.
        next = child;
        break;
      }
    current = next;
  }
  // Still at the start means that the path held no names, which finds nothing rather than this
  // transform.
  return const_cast<Transform*>(current == this ? nullptr : current);
}

}  // namespace rg
