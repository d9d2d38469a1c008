// Colliders: the shapes that take part in the simulation and in the queries.
//
// A collider belongs to the nearest rigid body on its own object or above it; the colliders of
// one rigid body move as one body. Without a rigid body above it a collider is static ground or
// wall; it still follows its object when game code moves that. Triggers, meshes and heightfields
// never add to a rigid body's shape: they follow their object and report what enters them.
// Disabled (or on an inactive object) a collider is gone from the simulation and the queries.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

#include <cstdint>
#include <vector>

namespace rg {

class Rigidbody;
namespace detail {
struct ColliderEntry;
}

enum class ColliderKind : uint8_t { Box, Sphere, Capsule, Mesh, Heightfield };

class Collider : public Component {
 public:
  using Self = Collider;
  using Super = Component;
  static const TypeInfo& StaticType();
  const TypeInfo& Type() const override { return StaticType(); }

  Collider();
  Collider(const Collider& other);  // a copy is a new collider, outside the simulation until enabled
  Collider& operator=(const Collider&) = delete;
  ~Collider() override;

  virtual ColliderKind kind() const = 0;

  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool isTrigger);
  // Offset of the shape in its object's own space (scaled with the object).
  const Vec3& center() const { return center_; }
  void SetCenter(const Vec3& center);

  // The rigid body this collider moves with; nullptr for static geometry and while disabled.
  Rigidbody* attachedRigidbody() const;
  // The point of the collider nearest to `position`, or `position` itself when it lies inside.
  // Meshes and heightfields answer with the nearest point of their bounds.
  Vec3 ClosestPoint(const Vec3& position) const;
  // Creation order; queries that return several colliders return them in this order.
  uint64_t creationOrder() const { return creationOrder_; }

 protected:
  void OnEnable() final;
  void OnDisable() final;
  void OnDestroy() final;
  // Subclasses call this after any change of their shape.
  void ShapeChanged();

 private:
  friend struct detail::ColliderEntry;
  friend class PhysicsWorld;
  detail::ColliderEntry* entry_ = nullptr;
  Vec3 center_{0.0f};
  bool isTrigger_ = false;
  uint64_t creationOrder_;
};

class BoxCollider final : public Collider {
  RG_COMPONENT(BoxCollider, Collider)
  ColliderKind kind() const override { return ColliderKind::Box; }
  const Vec3& size() const { return size_; }
  void SetSize(const Vec3& size);

 private:
  Vec3 size_{1.0f};
};

class SphereCollider final : public Collider {
  RG_COMPONENT(SphereCollider, Collider)
  ColliderKind kind() const override { return ColliderKind::Sphere; }
  float radius() const { return radius_; }
  void SetRadius(float radius);

 private:
  float radius_ = 0.5f;
};

// A capsule along one axis of its object: 0 = x, 1 = y (the default), 2 = z. The height is the
// whole length, caps included; a height below twice the radius gives a sphere.
class CapsuleCollider final : public Collider {
  RG_COMPONENT(CapsuleCollider, Collider)
  ColliderKind kind() const override { return ColliderKind::Capsule; }
  float radius() const { return radius_; }
  void SetRadius(float radius);
  float height() const { return height_; }
  void SetHeight(float height);
  int direction() const { return direction_; }
  void SetDirection(int axis);

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

// A static triangle mesh in its object's space (buildings, ramps). Triangles are index triples
// (a, b, c); the face looks along (b - a) x (c - a), clockwise as seen from its front in the
// game's frame, and rays hit a face only from the front.
class MeshCollider final : public Collider {
  RG_COMPONENT(MeshCollider, Collider)
  ColliderKind kind() const override { return ColliderKind::Mesh; }
  // A mesh with an index out of range, or a count not divisible by 3, is refused with an error
  // in the log and the collider stays without shape.
  void SetMesh(std::vector<Vec3> vertices, std::vector<int> triangles);
  const std::vector<Vec3>& vertices() const { return vertices_; }
  const std::vector<int>& triangles() const { return triangles_; }

 private:
  std::vector<Vec3> vertices_;
  std::vector<int> triangles_;
};

// Static ground from a grid of heights: `columns` samples along x, `rows` along z, the height of
// column c in row r at heights[r * columns + c], samples `cellSize` apart, starting at the object's
// origin and growing toward +x and +z.
class HeightfieldCollider final : public Collider {
  RG_COMPONENT(HeightfieldCollider, Collider)
  ColliderKind kind() const override { return ColliderKind::Heightfield; }
  // A grid smaller than 2 x 2, a height count that does not match, or a height that is not a
  // finite number is refused with an error in the log; the collider stays without shape.
  void SetHeights(int columns, int rows, std::vector<float> heights, float cellSize = 1.0f);
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  float cellSize() const { return cellSize_; }
  const std::vector<float>& heights() const { return heights_; }

 private:
  int columns_ = 0;
  int rows_ = 0;
  float cellSize_ = 1.0f;
  std::vector<float> heights_;
};

}  // namespace rg
