/*
 * Holds the settings of the colliders and turns them into world-space geometry and Bullet shapes.
 * A setter stores its value and, if the collider has an entry in the physics world, reports the
 * change there: true for a new shape, false for a moved centre or a switched trigger flag.
 * BuildShape later reads the settings back and fills the entry. Boxes, spheres and capsules get
 * their dimensions from GeometryOf both there and in ClosestPoint, so the two agree on size.
 */
#include "platform/core/log.h"
#include "platform/physics/world_internal.h"

#include <algorithm>
#include <cmath>

namespace rg {

using namespace detail;

namespace {
uint64_t g_nextCreationOrder = 1;
constexpr float kSmallest = 1e-4f;  // no shape dimension is smaller: Bullet needs a volume
}  // namespace

// Collider is abstract: its type information is written out instead of RG_REGISTER's copy.
const TypeInfo& Collider::StaticType() {
  static const TypeInfo info("Collider", &Component::StaticType(), {});
  return info;
}
RG_REGISTER(BoxCollider)
RG_REGISTER(SphereCollider)
RG_REGISTER(CapsuleCollider)
RG_REGISTER(MeshCollider)
RG_REGISTER(HeightfieldCollider)

Collider::Collider() : creationOrder_(g_nextCreationOrder++) {}

// The copy takes the settings but draws its own creation number, and entry_ stays null, so it
// never shares the original's place in the simulation.
Collider::Collider(const Collider& other)
    : Component(other), center_(other.center_), isTrigger_(other.isTrigger_), creationOrder_(g_nextCreationOrder++) {}

Collider::~Collider() = default;

void Collider::OnEnable() { engine().System<PhysicsWorld>().impl().AddCollider(*this); }

void Collider::OnDisable() {
  if (entry_) entry_->world->RemoveCollider(*this);
}

// Runs whether or not the collider still has an entry, and uses FindSystem because there may be no
// physics world left to tell.
void Collider::OnDestroy() {
  if (PhysicsWorld* world = engine().FindSystem<PhysicsWorld>()) world->impl().ForgetCollider(*this);
}

void Collider::ShapeChanged() {
  if (entry_) entry_->world->ColliderChanged(*entry_, true);
}

void Collider::SetIsTrigger(bool isTrigger) {
  if (isTrigger_ == isTrigger) return;
  isTrigger_ = isTrigger;
  if (entry_) entry_->world->ColliderChanged(*entry_, false);
}

// An exact comparison: setting the same centre again costs nothing, while the smallest difference
// is reported.
void Collider::SetCenter(const Vec3& center) {
  if (center_ == center) return;
  center_ = center;
  if (entry_) entry_->world->ColliderChanged(*entry_, false);
}

Rigidbody* Collider::attachedRigidbody() const { return entry_ ? entry_->world->FindOwner(*entry_) : nullptr; }

// Primitives are computed from the transform and settings alone, so they answer even while
// disabled. A mesh or heightfield needs its body in the world for its bounds; without that the
// position comes back unchanged.
Vec3 Collider::ClosestPoint(const Vec3& position) const {
  if (IsPrimitive(kind())) return ClosestPointOn(GeometryOf(*this), position);
  if (!entry_ || !entry_->body || !entry_->body->inWorld) return position;
  const btBroadphaseProxy* proxy = entry_->body->object->getBroadphaseHandle();
  return glm::clamp(position, FromBt(proxy->m_aabbMin), FromBt(proxy->m_aabbMax));
}

// Zero and negative sizes are stored as given; GeometryOf takes the absolute value and applies the
// lower limit. The same goes for radii and heights below.
void BoxCollider::SetSize(const Vec3& size) {
  if (size_ == size) return;
  size_ = size;
  ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
  if (radius_ == radius) return;
  radius_ = radius;
  ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
  if (radius_ == radius) return;
  radius_ = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  if (height_ == height) return;
  height_ = height;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
  // Cut before the comparison, so 5 on a capsule already along z counts as no change. GeometryOf
  // indexes vectors with this axis and relies on 0 to 2.
  axis = std::clamp(axis, 0, 2);
  if (direction_ == axis) return;
  direction_ = axis;
  ShapeChanged();
}

// The checks stop at the first failure, so a bad mesh logs one error. An empty triangle list
// passes without an error and simply gives no shape.
void MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<int> triangles) {
  const std::string where = "MeshCollider on '" + gameObject().Path() + "'";
  bool valid = triangles.size() % 3 == 0;
  if (!valid) {
    Log::Error(where + ": " + std::to_string(triangles.size()) +
               " triangle indices, not a multiple of 3; the collider has no shape");
  }
  for (size_t i = 0; valid && i < triangles.size(); ++i) {
    if (triangles[i] < 0 || static_cast<size_t>(triangles[i]) >= vertices.size()) {
      Log::Error(where + ": triangle index " + std::to_string(triangles[i]) + " is out of range (" +
                 std::to_string(vertices.size()) + " vertices); the collider has no shape");
      valid = false;
    }
  }
  // Every vertex is checked, including those no triangle uses.
  for (size_t i = 0; valid && i < vertices.size(); ++i) {
    const Vec3& v = vertices[i];
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
      Log::Error(where + ": vertex " + std::to_string(i) + " is not a finite point; the collider has no shape");
      valid = false;
    }
  }
  // A refused mesh also replaces the earlier one: both lists become empty, and BuildShape makes no
  // shape from an empty triangle list.
  if (!valid) {
    vertices.clear();
    triangles.clear();
  }
  vertices_ = std::move(vertices);
  triangles_ = std::move(triangles);
  ShapeChanged();
}

// The order of the checks matters: the counts are known to be at least 2 before they are converted
// to size_t and multiplied. A 3 x 2 grid needs exactly 6 heights.
void HeightfieldCollider::SetHeights(int columns, int rows, std::vector<float> heights, float cellSize) {
  const std::string where = "HeightfieldCollider on '" + gameObject().Path() + "'";
  bool valid = true;
  if (columns < 2 || rows < 2) {
    Log::Error(where + ": a grid of " + std::to_string(columns) + " x " + std::to_string(rows) +
               " samples is too small (at least 2 x 2); the collider has no shape");
    valid = false;
  } else if (heights.size() != static_cast<size_t>(columns) * static_cast<size_t>(rows)) {
    Log::Error(where + ": " + std::to_string(heights.size()) + " heights for a grid of " + std::to_string(columns) +
               " x " + std::to_string(rows) + "; the collider has no shape");
    valid = false;
  } else if (!(cellSize > 0.0f) || !std::isfinite(cellSize)) {
    // The condition is written as "not greater than zero" so that NaN, which fails every
    // comparison, is refused too.
    Log::Error(where + ": the cell size must be a positive number; the collider has no shape");
    valid = false;
  } else if (std::any_of(heights.begin(), heights.end(), [](float h) { return !std::isfinite(h); })) {
    Log::Error(where + ": a height is not a finite number; the collider has no shape");
    valid = false;
  }
  // The counts go to zero together with the heights, so columns times rows still matches the list
  // and the previous grid is gone.
  if (!valid) {
    columns = rows = 0;
    heights.clear();
  }
  columns_ = columns;
  rows_ = rows;
  cellSize_ = valid ? cellSize : 1.0f;
  heights_ = std::move(heights);
  ShapeChanged();
}

// ---------------------------------------------------------------- geometry

namespace detail {

bool IsPrimitive(ColliderKind kind) {
  return kind == ColliderKind::Box || kind == ColliderKind::Sphere || kind == ColliderKind::Capsule;
}

// Dimensions use the absolute scale, so a mirrored object still gets positive ones, while the
// centre goes through the full transform. For meshes and heightfields only kind, centre and
// rotation are filled in.
Geometry GeometryOf(const Collider& collider) {
  const Transform& t = collider.transform();
  const Vec3 scale = glm::abs(t.lossyScale());
  Geometry g;
  g.kind = collider.kind();
  g.center = t.TransformPoint(collider.center());
  g.rotation = t.rotation();
  switch (g.kind) {
    case ColliderKind::Box: {
      const auto& box = static_cast<const BoxCollider&>(collider);
      // A size of 2 at scale 3 gives a half extent of 3; a flat side of 0 is raised to kSmallest.
      g.halfExtents = glm::max(glm::abs(box.size()) * 0.5f * scale, Vec3(kSmallest));
      break;
    }
    case ColliderKind::Sphere: {
      const auto& sphere = static_cast<const SphereCollider&>(collider);
      // A sphere cannot stretch, so the largest scale counts: radius 0.5 at scale (1, 2, 1)
      // becomes 1.
      g.radius = std::max(std::fabs(sphere.radius()) * std::max({scale.x, scale.y, scale.z}), kSmallest);
      break;
    }
    case ColliderKind::Capsule: {
      const auto& capsule = static_cast<const CapsuleCollider&>(collider);
      g.axis = capsule.direction();
      // The two axes across the capsule: for axis 1 they are 2 and 0. The larger of their scales
      // widens the radius.
      const int a = (g.axis + 1) % 3, b = (g.axis + 2) % 3;
      g.radius = std::max(std::fabs(capsule.radius()) * std::max(scale[a], scale[b]), kSmallest);
      // Half the distance between the cap centres, taken after the radius is scaled. Height 2 and
      // radius 0.5 give 0.5; height 0.8 would give -0.1 and is cut to 0, a sphere.
      g.halfSegment = std::max(0.0f, std::fabs(capsule.height()) * scale[g.axis] * 0.5f - g.radius);
      break;
    }
    case ColliderKind::Mesh:
    case ColliderKind::Heightfield: break;
  }
  return g;
}

// Works in the shape's own unrotated frame, centred on it, and turns the result back. A point
// inside is returned as it came, without rounding from the trip there and back.
Vec3 ClosestPointOn(const Geometry& g, const Vec3& point) {
  const Vec3 local = Inverse(g.rotation) * (point - g.center);
  switch (g.kind) {
    case ColliderKind::Box: {
      const Vec3 clamped = glm::clamp(local, -g.halfExtents, g.halfExtents);
      return clamped == local ? point : g.center + g.rotation * clamped;
    }
    case ColliderKind::Sphere: {
      const float d = glm::length(local);
      // The division is reached only when d exceeds the radius, which GeometryOf keeps above zero.
      return d <= g.radius ? point : g.center + g.rotation * (local * (g.radius / d));
    }
    case ColliderKind::Capsule: {
      Vec3 onSegment(0.0f);
      // Finds the nearest point on the core segment, then treats the rest as a sphere around it.
      // With axis 1, half segment 0.5 and radius 0.5, local (2, 0.3, 0) gives (0, 0.3, 0) on the
      // segment and (0.5, 0.3, 0) on the surface.
      onSegment[g.axis] = std::clamp(local[g.axis], -g.halfSegment, g.halfSegment);
      const Vec3 away = local - onSegment;
      const float d = glm::length(away);
      return d <= g.radius ? point : g.center + g.rotation * (onSegment + away * (g.radius / d));
    }
    case ColliderKind::Mesh:
    case ColliderKind::Heightfield: break;
  }
  return point;
}

}  // namespace detail

// ---------------------------------------------------------------- Bullet shapes

// Only the primitives are kept: they are what shots are made of. The others go at once.
void PhysicsWorld::Impl::KeepShape(std::unique_ptr<btCollisionShape> shape) {
  if (!shape) return;
  btCollisionShape* raw = shape.get();
  switch (raw->getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
      // Ownership is released before the typed pointer takes it, so the shape has one owner
      // throughout.
      shape.release();
      spheres.Keep(std::unique_ptr<btSphereShape>(static_cast<btSphereShape*>(raw)));
      return;
    case BOX_SHAPE_PROXYTYPE:
      shape.release();
      boxes.Keep(std::unique_ptr<btBoxShape>(static_cast<btBoxShape*>(raw)));
      return;
    case CAPSULE_SHAPE_PROXYTYPE: {
      shape.release();
      auto* capsule = static_cast<btCapsuleShape*>(raw);
      // All three capsule classes report the same shape type; the up axis tells which one this is,
      // and so which cast and which store fit.
      if (capsule->getUpAxis() == 0) capsulesX.Keep(std::unique_ptr<btCapsuleShapeX>(static_cast<btCapsuleShapeX*>(capsule)));
      else if (capsule->getUpAxis() == 2) capsulesZ.Keep(std::unique_ptr<btCapsuleShapeZ>(static_cast<btCapsuleShapeZ*>(capsule)));
      else capsulesY.Keep(std::unique_ptr<btCapsuleShape>(capsule));
      return;
    }
    default: return;  // the shape goes with `shape`
  }
}

void PhysicsWorld::Impl::BuildShape(ColliderEntry& entry) {
  // The body may still hold the old shape: out of the world it is not read until rebuilt.
  if (entry.body) {
    RemoveFromWorld(*entry.body);
    MarkDirty(*entry.body);
  }
  // The old shape goes before the mesh and heights, because Bullet's mesh and heightfield shapes
  // point into that data without owning it. The move also leaves entry.shape null, which is how a
  // collider without data ends up.
  KeepShape(std::move(entry.shape));
  entry.mesh.reset();
  entry.heights.clear();
  entry.shapeOffset.setIdentity();
  const Collider& collider = *entry.collider;
  const Vec3 scale = collider.transform().lossyScale();
  entry.builtScale = scale;

  switch (collider.kind()) {
    case ColliderKind::Box: {
      const Geometry g = GeometryOf(collider);
      std::unique_ptr<btBoxShape> box = boxes.Make(ToBt(g.halfExtents));
      // Bullet rounds a box's edges by its margin, inside the box; thin boxes get a thin one.
      const float smallest = std::min({g.halfExtents.x, g.halfExtents.y, g.halfExtents.z});
      // A smallest half extent of 0.02 gives a margin of 0.01; from 0.08 upwards it stays at 0.04.
      box->setMargin(std::min(0.04f, smallest * 0.5f));
      entry.shape = std::move(box);
      break;
    }
    case ColliderKind::Sphere: entry.shape = spheres.Make(GeometryOf(collider).radius); break;
    case ColliderKind::Capsule: {
      const Geometry g = GeometryOf(collider);
      // Bullet's capsule height leaves out the caps: radius 0.5 with length 1 stands 2 high.
      const float length = g.halfSegment * 2.0f;
      if (g.axis == 0) entry.shape = capsulesX.Make(g.radius, length);
      else if (g.axis == 2) entry.shape = capsulesZ.Make(g.radius, length);
      else entry.shape = capsulesY.Make(g.radius, length);
      break;
    }
    case ColliderKind::Mesh: {
      const auto& mesh = static_cast<const MeshCollider&>(collider);
      const auto& vertices = mesh.vertices();
      const auto& triangles = mesh.triangles();
      if (triangles.empty()) break;
      entry.mesh = std::make_unique<btTriangleMesh>(true, false);
      for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        // The scale is baked into the vertices, so the shape needs no scaling of its own and must
        // be rebuilt when the scale changes.
        entry.mesh->addTriangle(ToBt(vertices[static_cast<size_t>(triangles[i])] * scale),
                                ToBt(vertices[static_cast<size_t>(triangles[i + 1])] * scale),
                                ToBt(vertices[static_cast<size_t>(triangles[i + 2])] * scale), false);
      }
      entry.shape = std::make_unique<btBvhTriangleMeshShape>(entry.mesh.get(), true);
      break;
    }
    case ColliderKind::Heightfield: {
      const auto& field = static_cast<const HeightfieldCollider&>(collider);
      if (field.heights().empty()) break;
      // Bullet reads the heights in place, so the entry keeps its own copy, which must not be
      // resized while the shape lives.
      entry.heights = field.heights();
      // Height scale goes into the samples themselves, which is why the local scaling below leaves
      // y at 1.
      for (float& h : entry.heights) h *= scale.y;
      const auto [lowest, highest] = std::minmax_element(entry.heights.begin(), entry.heights.end());
      const float low = *lowest, high = *highest;
      auto shape = std::make_unique<btHeightfieldTerrainShape>(field.columns(), field.rows(), entry.heights.data(), low,
                                                              high, 1, false);
      // Used for both the spacing and the offset: 5 columns 2 apart span 8, so the shape moves 4
      // along x; heights from 1 to 3 move it up 2.
      const float cellX = field.cellSize() * std::fabs(scale.x);
      const float cellZ = field.cellSize() * std::fabs(scale.z);
      shape->setLocalScaling(btVector3(cellX, 1.0f, cellZ));
      // Bullet centres a heightfield on its bounds; ours starts at the object's origin.
      entry.shapeOffset.setOrigin(btVector3(0.5f * static_cast<float>(field.columns() - 1) * cellX, 0.5f * (low + high),
                                            0.5f * static_cast<float>(field.rows() - 1) * cellZ));
      entry.shape = std::move(shape);
      break;
    }
  }
  // Set on every build, since KeepShape puts shapes away with their old pointer still in place.
  if (entry.shape) entry.shape->setUserPointer(&entry);
}

}  // namespace rg
