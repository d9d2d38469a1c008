// The shapes' generated meshes, measured as placed for a renderer: closed where they should be,
// lit by normals that match their faces, wound outward, and the outlines their names promise.
#include "platform/render/meshes.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

using namespace rg;

namespace {

struct Placed {
  std::vector<Vec3> positions, normals;
  std::vector<uint32_t> indices;
  bool closed = false;
};

struct Case {
  const char* what;
  Shape shape;
  Vec3 size;
  float param = 0.0f;  // bevel, taper or thickness
  bool closed = true;
  bool smooth = false;  // has round parts lit smoothly
};

const Case kCases[] = {
    {"box", Shape::Box, {2.0f, 1.0f, 3.0f}},
    {"bevelled box", Shape::BevelBox, {4.0f, 1.0f, 2.0f}, 0.25f},
    {"bevelled cube at the largest cut", Shape::BevelBox, {1.0f, 1.0f, 1.0f}, 0.5f},
    {"wedge", Shape::Wedge, {1.0f, 2.0f, 3.0f}, 0.25f},
    {"wedge to an edge", Shape::Wedge, {1.0f, 1.0f, 1.0f}, 0.0f},
    {"cylinder", Shape::Cylinder, {1.0f, 2.0f, 1.0f}, 0.0f, true, true},
    {"tapered cylinder", Shape::TaperedCylinder, {2.0f, 1.0f, 2.0f}, 0.5f, true, true},
    {"cone", Shape::TaperedCylinder, {1.0f, 1.0f, 1.0f}, 0.0f, true, true},
    {"tube", Shape::Tube, {1.0f, 3.0f, 1.0f}, 0.25f, true, true},
    {"sphere", Shape::Sphere, {1.0f, 2.0f, 0.5f}, 0.0f, true, true},
    {"capsule", Shape::Capsule, {1.0f, 3.0f, 1.0f}, 0.0f, true, true},
    {"plane", Shape::Plane, {4.0f, 0.0f, 2.0f}, 0.0f, false},
};

ShapeRenderer Renderer(const Case& c) {
  ShapeRenderer r;
  r.shape = c.shape;
  r.size = c.size;
  r.bevel = r.taper = r.thickness = c.param;
  return r;
}

Placed Place(const ShapeRenderer& r, ShapeGeometry& geometry) {
  geometry = GeometryOf(r);
  const MeshData mesh = BuildMesh(geometry.mesh);
  Placed p;
  for (const MeshVertex& v : mesh.vertices) {
    p.positions.push_back(PlaceVertex(v, geometry));
    p.normals.push_back(PlaceNormal(v, mesh, geometry));
  }
  p.indices = mesh.indices;
  p.closed = mesh.closed;
  return p;
}

Vec3 FaceNormal(const Placed& p, size_t t, float& area) {
  const Vec3 a = p.positions[p.indices[t]], b = p.positions[p.indices[t + 1]], c = p.positions[p.indices[t + 2]];
  const Vec3 cross = glm::cross(b - a, c - a);
  area = glm::length(cross) * 0.5f;
  return area > 1e-7f ? cross / (area * 2.0f) : Vec3(0.0f);
}

std::tuple<long, long, long> Key(const Vec3& v) {
  return {std::lround(v.x * 1e4f), std::lround(v.y * 1e4f), std::lround(v.z * 1e4f)};
}

TEST(Meshes, EveryShapeIsClosedFillsItsExtentsAndIsLitByNormalsThatMatchItsFaces) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ShapeGeometry g;
    const Placed p = Place(Renderer(c), g);
    ASSERT_FALSE(p.indices.empty());
    ASSERT_EQ(p.indices.size() % 3, 0u);

    // The placed mesh fills exactly the box of its half extents.
    Vec3 lo(1e9f), hi(-1e9f);
    for (const Vec3& v : p.positions) {
      lo = glm::min(lo, v);
      hi = glm::max(hi, v);
    }
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(hi[axis], g.halfExtents[axis], 1e-4f) << "axis " << axis;
      EXPECT_NEAR(lo[axis], -g.halfExtents[axis], 1e-4f) << "axis " << axis;
    }

    std::map<std::pair<std::tuple<long, long, long>, std::tuple<long, long, long>>, int> edges;
    bool curved = false;
    for (size_t t = 0; t < p.indices.size(); t += 3) {
      float area = 0.0f;
      const Vec3 face = FaceNormal(p, t, area);
      if (area <= 1e-7f) continue;  // a pole's sliver
      for (int k = 0; k < 3; ++k) {
        const Vec3& n = p.normals[p.indices[t + k]];
        ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f);
        // The vertex normal leans no more than a segment's turn from its face (either winding).
        EXPECT_GT(std::fabs(glm::dot(n, face)), 0.93f) << "triangle " << t / 3;
        // Wound counter-clockwise seen from where the normals face, so that a renderer that
        // skips the triangles facing away from the eye skips only hidden ones.
        EXPECT_GT(glm::dot(n, face), 0.0f) << "triangle " << t / 3 << " winds inward";
        if (std::fabs(glm::dot(n, face)) < 0.9999f) curved = true;
      }
      for (int k = 0; k < 3; ++k) {
        auto a = Key(p.positions[p.indices[t + k]]), b = Key(p.positions[p.indices[t + (k + 1) % 3]]);
        if (b < a) std::swap(a, b);
        ++edges[{a, b}];
      }
    }
    // Hard-edged shapes are flat on every face; round ones shade smoothly across their walls.
    EXPECT_EQ(curved, c.smooth);
    EXPECT_EQ(p.closed, c.closed);
    if (c.closed) {
      for (const auto& [edge, uses] : edges) ASSERT_EQ(uses, 2) << "an edge of the surface is open or doubled";
    }

    // Outward: away from the shape's axis on its walls (into the bore on a tube's inside).
    for (size_t i = 0; i < p.positions.size(); ++i) {
      const Vec3 at = p.positions[i];
      if (c.shape == Shape::Tube && p.normals[i].y == 0.0f) {
        const float radius = glm::length(Vec2(at.x, at.z));
        const float outward = glm::dot(Vec2(p.normals[i].x, p.normals[i].z), Vec2(at.x, at.z)) / radius;
        EXPECT_NEAR(std::fabs(outward), 1.0f, 1e-3f);
        EXPECT_EQ(outward > 0.0f, radius > 0.45f * c.size.x);
      } else if (c.shape != Shape::Plane) {
        EXPECT_GE(glm::dot(p.normals[i], at), -1e-5f) << "vertex " << i;
      }
    }
  }
}

TEST(Meshes, ABevelledBoxCutsEveryEdgeByOneLengthWhateverItsProportions) {
  ShapeRenderer r;
  r.shape = Shape::BevelBox;
  r.size = {4.0f, 1.0f, 2.0f};
  r.bevel = 0.25f;  // of the smallest side: 0.25 units on every edge
  ShapeGeometry g;
  const Placed p = Place(r, g);
  EXPECT_FLOAT_EQ(g.stretch, 0.25f);
  int top = 0, chamfers = 0;
  for (size_t i = 0; i < p.positions.size(); ++i) {
    const Vec3 n = p.normals[i], at = p.positions[i];
    if (n == Vectors::up) {
      ++top;
      EXPECT_NEAR(std::fabs(at.x), 1.75f, 1e-5f);
      EXPECT_NEAR(std::fabs(at.z), 0.75f, 1e-5f);
      EXPECT_NEAR(at.y, 0.5f, 1e-5f);
    }
    // The strips along the long sides sit at 45 degrees, as a cut of equal length makes them.
    if (n.x == 0.0f && n.y > 0.0f && n.z > 0.0f) {
      ++chamfers;
      EXPECT_NEAR(n.y, n.z, 1e-5f);
    }
  }
  EXPECT_EQ(top, 4);
  EXPECT_EQ(chamfers, 4);
}

TEST(Meshes, OutlinesFollowTaperAndCapsulesKeepRoundCaps) {
  auto placed = [](Shape shape, Vec3 size, float param) {
    ShapeRenderer r;
    r.shape = shape;
    r.size = size;
    r.taper = r.thickness = param;
    ShapeGeometry g;
    return Place(r, g);
  };
  // A wedge 2 tall at its back slopes to a quarter of that at its front.
  for (const Vec3& at : placed(Shape::Wedge, {1.0f, 2.0f, 3.0f}, 0.25f).positions) {
    if (at.y < -0.99f) continue;
    EXPECT_NEAR(at.y, at.z < 0.0f ? 1.0f : -0.5f, 1e-5f) << at.z;
  }
  // A tapered cylinder's top is half its base's width.
  float topRadius = 0.0f, baseRadius = 0.0f;
  for (const Vec3& at : placed(Shape::TaperedCylinder, {2.0f, 1.0f, 2.0f}, 0.5f).positions)
    (at.y > 0.0f ? topRadius : baseRadius) = std::max(at.y > 0.0f ? topRadius : baseRadius, glm::length(Vec2(at.x, at.z)));
  EXPECT_NEAR(topRadius, 0.5f, 1e-4f);
  EXPECT_NEAR(baseRadius, 1.0f, 1e-4f);
  // A capsule 1 wide and 3 tall: its caps are half spheres of radius 0.5 around y = +-1.
  for (const Vec3& at : placed(Shape::Capsule, {1.0f, 3.0f, 1.0f}, 0.0f).positions) {
    if (std::fabs(at.y) <= 1.0f) continue;
    EXPECT_NEAR(glm::length(at - Vec3(0.0f, at.y > 0.0f ? 1.0f : -1.0f, 0.0f)), 0.5f, 1e-4f);
  }
}

TEST(Meshes, RenderersThatLookAlikeShareOneMesh) {
  ShapeRenderer a, b;
  a.shape = b.shape = Shape::TaperedCylinder;
  a.taper = 0.5f;
  b.taper = 0.501f;
  a.size = {1.0f, 1.0f, 1.0f};
  b.size = {3.0f, 0.2f, 1.0f};
  EXPECT_EQ(GeometryOf(a).mesh, GeometryOf(b).mesh);
  b.taper = 0.6f;
  EXPECT_NE(GeometryOf(a).mesh.Packed(), GeometryOf(b).mesh.Packed());
  // A bevelled box's cut is the renderer's own; every bevelled box shares one mesh.
  a.shape = b.shape = Shape::BevelBox;
  a.bevel = 0.1f;
  b.bevel = 0.4f;
  EXPECT_EQ(GeometryOf(a).mesh, GeometryOf(b).mesh);
}

}  // namespace
