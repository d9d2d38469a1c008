#include "platform/render/meshes.h"

#include <algorithm>
#include <cmath>

namespace rg {
namespace {

constexpr float kPi = 3.14159265358979f;
// Round shapes' resolution: segments around a cylinder, a tube or a sphere, and a sphere's rings
// pole to pole (even, so that a capsule splits at a ring). The coarse meshes stand in where the
// detail cannot be seen: far off, and in the sun's shadow map.
struct Roundness {
  int segments, rings;
};
constexpr Roundness kFine{24, 16}, kCoarse{12, 8};
constexpr float kDetailSteps = 64.0f;

struct Builder {
  MeshData mesh;
  uint32_t Add(const Vec3& position, const Vec3& normal, const Vec3& offset = Vec3(0.0f)) {
    mesh.vertices.push_back({position, offset, normal});
    return static_cast<uint32_t>(mesh.vertices.size() - 1);
  }
  void Triangle(uint32_t a, uint32_t b, uint32_t c) { mesh.indices.insert(mesh.indices.end(), {a, b, c}); }
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }
  // A flat face through four corners in order, all with one normal.
  void FlatQuad(const Vec3 (&p)[4], const Vec3& normal, const Vec3 (&offsets)[4]) {
    const uint32_t a = Add(p[0], normal, offsets[0]), b = Add(p[1], normal, offsets[1]);
    const uint32_t c = Add(p[2], normal, offsets[2]), d = Add(p[3], normal, offsets[3]);
    Quad(a, b, c, d);
  }
  void FlatQuad(const Vec3 (&p)[4], const Vec3& normal) {
    const Vec3 none[4] = {Vec3(0.0f), Vec3(0.0f), Vec3(0.0f), Vec3(0.0f)};
    FlatQuad(p, normal, none);
  }
};

Vec3 Axis(int axis, float value) {
  Vec3 v(0.0f);
  v[axis] = value;
  return v;
}

Vec3 Around(int segment, int segments) {
  const float phi = static_cast<float>(segment) / static_cast<float>(segments) * 2.0f * kPi;
  return {std::cos(phi), 0.0f, std::sin(phi)};
}

MeshData Box() {
  Builder b;
  for (int axis = 0; axis < 3; ++axis)
    for (float side : {-1.0f, 1.0f}) {
      const Vec3 n = Axis(axis, side);
      const Vec3 u = Axis((axis + 1) % 3, 0.5f), v = Axis((axis + 2) % 3, 0.5f);
      const Vec3 c = n * 0.5f;
      b.FlatQuad({c - u - v, c + u - v, c + u + v, c - u + v}, n);
    }
  return std::move(b.mesh);
}

// Every vertex lies on a corner of the unit box; its offset pulls it in along the axes whose
// edges are cut there, so the cut is one length on every edge whatever the box's proportions.
MeshData BevelBox() {
  Builder b;
  b.mesh.normalsFollowSize = false;
  const float signs[2] = {-1.0f, 1.0f};
  // The six faces, each shrunk by the cut on its two in-plane axes.
  for (int axis = 0; axis < 3; ++axis)
    for (float side : signs) {
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      Vec3 p[4], o[4];
      const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (int i = 0; i < 4; ++i) {
        p[i] = (Axis(axis, side) + Axis(u, corners[i][0]) + Axis(v, corners[i][1])) * 0.5f;
        o[i] = -(Axis(u, corners[i][0]) + Axis(v, corners[i][1]));
      }
      b.FlatQuad(p, Axis(axis, side), o);
    }
  // The twelve edges: a strip between the two faces that meet there, at 45 degrees to both.
  for (int along = 0; along < 3; ++along) {
    const int u = (along + 1) % 3, v = (along + 2) % 3;
    for (float su : signs)
      for (float sv : signs) {
        const Vec3 corner = Axis(u, su) + Axis(v, sv);
        Vec3 p[4], o[4];
        const float ends[4] = {-1, 1, 1, -1};
        for (int i = 0; i < 4; ++i) {
          p[i] = (corner + Axis(along, ends[i])) * 0.5f;
          // The first two on the u face (pulled in along v), the others on the v face.
          o[i] = -(i < 2 ? Axis(v, sv) : Axis(u, su)) - Axis(along, ends[i]);
        }
        b.FlatQuad(p, glm::normalize(corner), o);
      }
  }
  // The eight corners: a triangle joining the three edge strips.
  for (float sx : signs)
    for (float sy : signs)
      for (float sz : signs) {
        const Vec3 corner(sx, sy, sz);
        const Vec3 n = glm::normalize(corner);
        const uint32_t a = b.Add(corner * 0.5f, n, {0.0f, -sy, -sz});
        const uint32_t c = b.Add(corner * 0.5f, n, {-sx, 0.0f, -sz});
        const uint32_t d = b.Add(corner * 0.5f, n, {-sx, -sy, 0.0f});
        b.Triangle(a, c, d);
      }
  return std::move(b.mesh);
}

// Full height at the back (-z), `taper` of it at the front (+z), standing on its base.
MeshData Wedge(float taper) {
  Builder b;
  const float front = -0.5f + taper;  // the top's height at the front
  b.FlatQuad({{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f}}, Vectors::down);
  b.FlatQuad({{-0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}}, Vectors::back);
  if (taper > 0.0f)
    b.FlatQuad({{-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {0.5f, front, 0.5f}, {-0.5f, front, 0.5f}}, Vectors::forward);
  b.FlatQuad({{-0.5f, 0.5f, -0.5f}, {-0.5f, front, 0.5f}, {0.5f, front, 0.5f}, {0.5f, 0.5f, -0.5f}},
             glm::normalize(Vec3(0.0f, 1.0f, 1.0f - taper)));
  for (float side : {-0.5f, 0.5f})
    b.FlatQuad({{side, -0.5f, -0.5f}, {side, -0.5f, 0.5f}, {side, front, 0.5f}, {side, 0.5f, -0.5f}},
               Vec3(side * 2.0f, 0.0f, 0.0f));
  return std::move(b.mesh);
}

// A disc of `radius` at height y, facing along `normal` (up or down).
void Cap(Builder& b, float y, float radius, const Vec3& normal, int segments) {
  const uint32_t centre = b.Add({0.0f, y, 0.0f}, normal);
  const uint32_t first = b.Add(Around(0, segments) * radius + Vec3(0.0f, y, 0.0f), normal);
  for (int s = 1; s <= segments; ++s) {
    b.Add(Around(s, segments) * radius + Vec3(0.0f, y, 0.0f), normal);
    b.Triangle(centre, first + static_cast<uint32_t>(s - 1), first + static_cast<uint32_t>(s));
  }
}

// A round wall between radius `bottom` at y -0.5 and `top` at y 0.5, smooth around; `outward`
// -1 for a wall seen from inside (a tube's bore).
void Wall(Builder& b, float bottom, float top, float outward, int segments) {
  const float rise = bottom - top;  // per unit of height, what tilts the normal upward
  const uint32_t first = static_cast<uint32_t>(b.mesh.vertices.size());
  for (int s = 0; s <= segments; ++s) {
    const Vec3 around = Around(s, segments);
    const Vec3 n = glm::normalize(Vec3(around.x, rise, around.z)) * outward;
    b.Add(around * bottom + Vec3(0.0f, -0.5f, 0.0f), n);
    b.Add(around * top + Vec3(0.0f, 0.5f, 0.0f), n);
  }
  for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
    const uint32_t i = first + s * 2;
    b.Quad(i, i + 2, i + 3, i + 1);
  }
}

MeshData TaperedCylinder(float taper, int segments) {
  Builder b;
  Wall(b, 0.5f, 0.5f * taper, 1.0f, segments);
  Cap(b, -0.5f, 0.5f, Vectors::down, segments);
  if (taper > 0.0f) Cap(b, 0.5f, 0.5f * taper, Vectors::up, segments);
  return std::move(b.mesh);
}

// A flat ring at height y between two radii.
void Ring(Builder& b, float y, float inner, float outer, const Vec3& normal, int segments) {
  const uint32_t first = static_cast<uint32_t>(b.mesh.vertices.size());
  for (int s = 0; s <= segments; ++s) {
    b.Add(Around(s, segments) * inner + Vec3(0.0f, y, 0.0f), normal);
    b.Add(Around(s, segments) * outer + Vec3(0.0f, y, 0.0f), normal);
  }
  for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
    const uint32_t i = first + s * 2;
    b.Quad(i, i + 1, i + 3, i + 2);
  }
}

MeshData Tube(float thickness, int segments) {
  Builder b;
  const float inner = 0.5f * (1.0f - thickness);
  Wall(b, 0.5f, 0.5f, 1.0f, segments);
  if (inner > 0.0f) Wall(b, inner, inner, -1.0f, segments);
  Ring(b, 0.5f, inner, 0.5f, Vectors::up, segments);
  Ring(b, -0.5f, inner, 0.5f, Vectors::down, segments);
  return std::move(b.mesh);
}

// A sphere of diameter 1, smooth. Split, it is a capsule: the upper half moves up and the lower
// half down by half the stretch, joined by a straight band at the equator.
MeshData Sphere(bool split, Roundness round) {
  Builder b;
  std::vector<std::pair<float, float>> rows;  // (polar angle, vertical offset)
  for (int r = 0; r <= round.rings; ++r) {
    const float theta = static_cast<float>(r) / static_cast<float>(round.rings) * kPi;
    if (!split) {
      rows.emplace_back(theta, 0.0f);
    } else if (r * 2 == round.rings) {
      rows.emplace_back(theta, 0.5f);
      rows.emplace_back(theta, -0.5f);
    } else {
      rows.emplace_back(theta, r * 2 < round.rings ? 0.5f : -0.5f);
    }
  }
  const uint32_t columns = round.segments + 1;
  for (const auto& [theta, lift] : rows)
    for (int s = 0; s <= round.segments; ++s) {
      const Vec3 around = Around(s, round.segments);
      const Vec3 n(std::sin(theta) * around.x, std::cos(theta), std::sin(theta) * around.z);
      b.Add(n * 0.5f, n, {0.0f, lift, 0.0f});
    }
  for (uint32_t r = 0; r + 1 < rows.size(); ++r)
    for (uint32_t s = 0; s < static_cast<uint32_t>(round.segments); ++s) {
      const uint32_t i = r * columns + s;
      b.Quad(i, i + 1, i + columns + 1, i + columns);
    }
  return std::move(b.mesh);
}

MeshData Plane() {
  Builder b;
  b.mesh.closed = false;
  b.FlatQuad({{-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f}, {-0.5f, 0.0f, 0.5f}}, Vectors::up);
  return std::move(b.mesh);
}

uint8_t Detail(float fraction, float least) {
  return static_cast<uint8_t>(std::lround(std::clamp(fraction, least, 1.0f) * kDetailSteps));
}
float FromDetail(uint8_t detail) { return static_cast<float>(detail) / kDetailSteps; }

// The builders lay faces out by axis and side, which winds half of them each way; each triangle
// is turned to face the way its normals do. Its corners are taken as placed with some stretch,
// where a bevel's corner or a capsule's band, all on one point of the unit mesh, open up.
MeshData WoundOutward(MeshData mesh) {
  constexpr float kProbeStretch = 0.25f;
  const auto at = [&](uint32_t i) { return mesh.vertices[i].position + mesh.vertices[i].offset * kProbeStretch; };
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
    const Vec3 facing = glm::cross(at(b) - at(a), at(c) - at(a));
    const Vec3 normals = mesh.vertices[a].normal + mesh.vertices[b].normal + mesh.vertices[c].normal;
    if (glm::dot(facing, normals) < 0.0f) std::swap(mesh.indices[t + 1], mesh.indices[t + 2]);
  }
  return mesh;
}

MeshData Build(MeshKey key) {
  const Roundness round = key.coarse && IsRound(key.shape) ? kCoarse : kFine;
  switch (key.shape) {
    case Shape::Box: return Box();
    case Shape::BevelBox: return BevelBox();
    case Shape::Wedge: return Wedge(FromDetail(key.detail));
    case Shape::Cylinder: return TaperedCylinder(1.0f, round.segments);
    case Shape::TaperedCylinder: return TaperedCylinder(FromDetail(key.detail), round.segments);
    case Shape::Tube: return Tube(FromDetail(key.detail), round.segments);
    case Shape::Sphere: return Sphere(false, round);
    case Shape::Capsule: return Sphere(true, round);
    case Shape::Plane: return Plane();
  }
  return Box();
}

}  // namespace

ShapeGeometry GeometryOf(const ShapeRenderer& r) {
  ShapeGeometry g;
  g.mesh.shape = r.shape;
  g.size = r.size;
  switch (r.shape) {
    case Shape::BevelBox:
      g.stretch = std::clamp(r.bevel, 0.0f, 0.5f) * std::min({r.size.x, r.size.y, r.size.z});
      break;
    case Shape::Wedge:
    case Shape::TaperedCylinder:
      g.mesh.detail = Detail(r.taper, 0.0f);
      break;
    case Shape::Tube:
      g.mesh.detail = Detail(r.thickness, 1.0f / kDetailSteps);
      break;
    case Shape::Sphere:
      g.size = Vec3(std::max({r.size.x, r.size.y, r.size.z}));
      break;
    case Shape::Capsule: {
      // Caps as tall as the capsule is wide (or, when it is wider than tall, as tall as it is).
      const float cap = std::min(r.size.x, r.size.y);
      g.size = {r.size.x, cap, r.size.z};
      g.stretch = std::max(r.size.y - cap, 0.0f);
      break;
    }
    case Shape::Plane:
      g.size = {r.size.x, 1.0f, r.size.z};
      g.halfExtents = {r.size.x * 0.5f, 0.0f, r.size.z * 0.5f};
      return g;
    case Shape::Box:
    case Shape::Cylinder:
      break;
  }
  g.halfExtents = Vec3(g.size.x, g.size.y + g.stretch * (r.shape == Shape::Capsule ? 1.0f : 0.0f), g.size.z) * 0.5f;
  return g;
}

bool IsRound(Shape shape) {
  return shape == Shape::Sphere || shape == Shape::Capsule || shape == Shape::Cylinder ||
         shape == Shape::TaperedCylinder || shape == Shape::Tube;
}

MeshData BuildMesh(MeshKey key) { return WoundOutward(Build(key)); }

Vec3 PlaceNormal(const MeshVertex& v, const MeshData& mesh, const ShapeGeometry& g) {
  if (!mesh.normalsFollowSize) return v.normal;
  const Vec3 size = glm::max(g.size, Vec3(1e-6f));
  return glm::normalize(v.normal / size);
}

}  // namespace rg
