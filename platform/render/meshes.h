// The geometry of the shapes that shape renderers name, as plain data: what the window uploads
// once and draws many times, and what tests measure without a window.
//
// A mesh is made once per kind (and per taper or wall thickness, which change its outline) and
// shared by every renderer of that kind. A vertex is placed for one renderer as
//   position * size + offset * stretch
// in the shape's frame: `size` scales the unit mesh, and `stretch` moves the vertices that have
// an offset by a length that does not scale with it. A bevelled box cuts its edges by the same
// length on both sides however long its sides are (stretch = the cut), and a capsule keeps its
// caps round however tall it is (stretch = the length of its straight middle).
#pragma once

#include "platform/core/math.h"
#include "platform/render/shape_renderer.h"

#include <cstdint>
#include <vector>

namespace rg {

struct MeshVertex {
  Vec3 position;  // in the unit mesh, within -0.5 to 0.5 on each axis
  Vec3 offset;    // how the vertex moves with the stretch
  Vec3 normal;    // unit length, outward
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;  // triangles
  // True when the normals belong to the unit mesh and turn as it is scaled by `size` (they are
  // then transformed by the inverse of the scale); false when they hold at any size as they are.
  bool normalsFollowSize = true;
  // Every triangle winds counter-clockwise seen from the side its normals face. A closed mesh
  // (all but the plane) is never seen from inside, so a renderer may skip the triangles that
  // face away from the eye.
  bool closed = true;
};

// Which mesh a renderer uses: its kind, and for the kinds whose outline depends on it, the taper
// or wall thickness, rounded to a 64th so that renderers that look alike share one mesh.
// A round shape may also be coarse: half the segments and rings, for where its detail is too
// small to see (far away, in a shadow); the other shapes have one mesh only.
struct MeshKey {
  Shape shape = Shape::Box;  // never Capsule's parts apart: a capsule is one mesh
  uint8_t detail = 0;        // taper or thickness in 64ths
  bool coarse = false;
  friend bool operator==(const MeshKey&, const MeshKey&) = default;
  // Bits 0 to 7 the detail, 8 to 11 the shape, 12 coarse.
  static constexpr uint32_t kCoarseBit = 1u << 12;
  uint32_t Packed() const { return (coarse ? kCoarseBit : 0u) | static_cast<uint32_t>(shape) << 8 | detail; }
  static MeshKey Unpacked(uint32_t packed) {
    return {static_cast<Shape>(packed >> 8 & 0xf), static_cast<uint8_t>(packed & 0xff), (packed >> 12 & 1) != 0};
  }
};
bool IsRound(Shape shape);

// One renderer's placement of its mesh.
struct ShapeGeometry {
  MeshKey mesh;
  Vec3 size{1.0f};
  float stretch = 0.0f;
  // Half the extent of the placed mesh on each axis, around the shape's centre.
  Vec3 halfExtents{0.5f};
};

ShapeGeometry GeometryOf(const ShapeRenderer& renderer);
MeshData BuildMesh(MeshKey key);

inline Vec3 PlaceVertex(const MeshVertex& v, const ShapeGeometry& g) { return v.position * g.size + v.offset * g.stretch; }
// The vertex's normal for that placement, unit length.
Vec3 PlaceNormal(const MeshVertex& v, const MeshData& mesh, const ShapeGeometry& g);

}  // namespace rg
