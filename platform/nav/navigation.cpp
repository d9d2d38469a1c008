#include "platform/nav/navigation.h"

#include "platform/nav/baked_mesh.h"

#include "platform/core/engine.h"
#include "platform/io/files.h"
#include "platform/physics/collider.h"
#include "platform/physics/queries.h"
#include "platform/physics/rigidbody.h"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>

namespace rg {

RG_REGISTER(NavMeshAgent)

namespace {

// Distances from the centre: the search for the nearest polygon covers 2 units to each side and 4
// up and down.
constexpr float kSearchExtents[3] = {2.0f, 4.0f, 2.0f};
// Caps the polygons of a path and also its corners.
constexpr int kMaxPathPolys = 256;
constexpr int kMaxNodes = 4096;

// Fed into every geometry's hash, so that a new file format or way of making makes new keys and
// the files of the old one are never read as the new.
constexpr char kFormat[8] = {'R', 'G', 'N', 'A', 'V', 'M', 'B', '1'};

// The static, solid geometry of the scene as world-space triangles.
struct Geometry {
  std::vector<float> vertices;  // x, y, z
  std::vector<int> triangles;

  int Add(const Vec3& v) {
    vertices.insert(vertices.end(), {v.x, v.y, v.z});
    // The index of the vertex just added: with 24 floats stored, that is 24 / 3 - 1 = 7.
    return static_cast<int>(vertices.size() / 3 - 1);
  }
  // A triangle whose face points along `outward` (Recast takes the standard cross product of its
  // first two edges for the face's normal).
  void Triangle(int a, int b, int c, const Vec3& outward) {
    const Vec3 va = At(a), vb = At(b), vc = At(c);
    // Swapping two corners turns the face over. The winding matters because Recast marks only
    // faces that point up as walkable.
    if (glm::dot(glm::cross(vb - va, vc - va), outward) < 0.0f) std::swap(b, c);
    triangles.insert(triangles.end(), {a, b, c});
  }
  Vec3 At(int i) const { return {vertices[3 * i], vertices[3 * i + 1], vertices[3 * i + 2]}; }

  void Box(const Transform& t, const Vec3& center, const Vec3& size) {
    int corner[8];
    for (int i = 0; i < 8; ++i) {
      // The bits of i choose the side on x, y and z: i = 5 is binary 101, so +x, -y, +z.
      const Vec3 local = center + size * 0.5f * Vec3(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
      corner[i] = Add(t.TransformPoint(local));
    }
    // Outward is measured in world space from the transformed centre, so it holds for rotated and
    // mirrored boxes too.
    const Vec3 middle = t.TransformPoint(center);
    // Each face as four corner indices, by the bit that is fixed on it.
    static const int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    for (const auto& f : kFaces) {
      const Vec3 faceMiddle = (At(corner[f[0]]) + At(corner[f[1]]) + At(corner[f[2]]) + At(corner[f[3]])) * 0.25f;
      const Vec3 outward = faceMiddle - middle;
      // The indices run round the rim of the face, so the cut from first to third covers it: 0, 2,
      // 6, 4 becomes 0, 2, 6 and 0, 6, 4.
      Triangle(corner[f[0]], corner[f[1]], corner[f[2]], outward);
      Triangle(corner[f[0]], corner[f[2]], corner[f[3]], outward);
    }
  }

  // Adds one collider in world space. Spheres and capsules go in as their enclosing boxes, so a
  // sphere of radius 0.5 blocks a cube of side 1.
  void Collect(const Collider& collider) {
    const Transform& t = collider.transform();
    switch (collider.kind()) {
      case ColliderKind::Box: Box(t, collider.center(), static_cast<const BoxCollider&>(collider).size()); break;
      case ColliderKind::Sphere: Box(t, collider.center(), Vec3(2.0f * static_cast<const SphereCollider&>(collider).radius())); break;
      case ColliderKind::Capsule: {
        const auto& capsule = static_cast<const CapsuleCollider&>(collider);
        Vec3 size(2.0f * capsule.radius());
        // A capsule is never shorter than its two round ends: radius 0.5 with height 0.6 gives a
        // length of 1.
        size[capsule.direction()] = std::max(capsule.height(), 2.0f * capsule.radius());
        Box(t, collider.center(), size);
        break;
      }
      case ColliderKind::Mesh: {
        const auto& mesh = static_cast<const MeshCollider&>(collider);
        // Mesh indices start at 0, so they are shifted by the vertices already stored. This has to
        // be read before the new ones are added. The triangles keep the winding of the mesh.
        const int base = static_cast<int>(vertices.size() / 3);
        for (const Vec3& v : mesh.vertices()) Add(t.TransformPoint(v));
        for (int index : mesh.triangles()) triangles.push_back(base + index);
        break;
      }
      case ColliderKind::Heightfield: {
        const auto& field = static_cast<const HeightfieldCollider&>(collider);
        const int base = static_cast<int>(vertices.size() / 3);
        for (int r = 0; r < field.rows(); ++r)
          for (int c = 0; c < field.columns(); ++c)
            Add(t.TransformPoint({c * field.cellSize(), field.heights()[static_cast<size_t>(r * field.columns() + c)],
                                  r * field.cellSize()}));
        const Vec3 up = t.TransformDirection(Vectors::up);
        for (int r = 0; r + 1 < field.rows(); ++r)
          for (int c = 0; c + 1 < field.columns(); ++c) {
            // The cell's first corner in row order. With 4 columns, r = 1 and c = 2 this is base +
            // 6, and the cell becomes the triangles 6, 7, 11 and 6, 11, 10.
            const int i = base + r * field.columns() + c;
            Triangle(i, i + 1, i + field.columns() + 1, up);
            Triangle(i, i + field.columns() + 1, i + field.columns(), up);
          }
        break;
      }
      default: break;
    }
  }
};

// Triggers do not block, and a collider with a rigidbody may move, so neither belongs in a mesh
// that is built once and kept.
bool IsStaticSolid(const Collider& collider) {
  return collider.IsActiveAndEnabled() && !collider.isTrigger() && !collider.attachedRigidbody();
}

class NavigationSystem final : public EngineSystem {
 public:
  explicit NavigationSystem(Engine& engine) : engine_(engine) {}
  ~NavigationSystem() override { Drop(); }

  NavMeshBuildSettings settings;

  // The query on an up-to-date mesh; null when the scene has nothing to walk on.
  dtNavMeshQuery* Query() {
    if (dirty_ && builtFrame_ != engine_.time().frameCount) Build();
    return query_;
  }
  uint64_t version() const { return version_; }
  const BakedMeshReport& baked() const { return baked_; }
  // The mesh in use as a file, as Detour made it (before it linked it up in memory).
  const std::string& file() const { return file_; }

  void Add(NavMeshAgent& agent) { agents_.push_back(&agent); }
  void Remove(NavMeshAgent& agent) {
    // The entry is emptied, not erased, because an agent may be removed while AfterUpdate walks
    // the list by index.
    for (Ref<NavMeshAgent>& entry : agents_)
      if (entry.Get() == &agent) entry = nullptr;
  }

  void AfterUpdate() override {
    const float dt = Time::deltaTime();
    const size_t count = agents_.size();
    for (size_t i = 0; i < count && i < agents_.size(); ++i)
      if (NavMeshAgent* agent = agents_[i].Get()) agent->Move(dt);
    std::erase_if(agents_, [](const Ref<NavMeshAgent>& entry) { return !entry; });
  }
  // What the scene going named and found of its baked mesh is for it alone.
  void BeforeSceneUnload() override {
    dirty_ = true;
    settings.bakedFile.clear();
    baked_ = {};
  }
  // Only what the mesh was made of changes it: the worlds of the levels not played, destroyed
  // at set-up while inactive, never were.
  void OnObjectDestroyed(GameObject& object) override {
    if (dirty_ || built_.empty()) return;
    for (const auto& component : object.components())
      if (component->Type().IsA(Collider::StaticType()) &&
          std::binary_search(built_.begin(), built_.end(), static_cast<const Collider*>(component.get())))
        dirty_ = true;
  }

 private:
  void Drop() {
    // The query refers to the mesh and goes first. Both free functions accept null, and clearing
    // the pointers allows repeated calls.
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
    query_ = nullptr;
    mesh_ = nullptr;
  }

  void Build();
  uint64_t HashOf(const Geometry& geometry) const;
  std::string CachePath(uint64_t geometryHash) const;
  std::string LoadCached(uint64_t geometryHash) const;
  std::string LoadBaked(const std::string& path, uint64_t geometryHash);
  void StoreCached(uint64_t geometryHash) const;
  bool Make(const Geometry& geometry, unsigned char*& data, int& dataSize);

  Engine& engine_;
  dtNavMesh* mesh_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
  bool dirty_ = true;
  int builtFrame_ = -1;
  uint64_t version_ = 0;
  uint64_t builtHash_ = 0;  // of the geometry the mesh in use was made of
  std::string file_;        // the mesh in use as a file: header, then Detour's data
  BakedMeshReport baked_;
  std::vector<Ref<NavMeshAgent>> agents_;
  // The colliders the mesh was made of, by address. It, the geometry and the look-up list keep
  // their room from one build to the next: something destroyed mid-fight rebuilds the mesh, and
  // gathering the same ground again allocates nothing.
  std::vector<const Collider*> built_;
  Geometry geometry_;
  std::vector<Collider*> colliders_;
  std::vector<unsigned char> areas_;  // of each triangle, as Recast marks them
};

uint64_t NavigationSystem::HashOf(const Geometry& geometry) const {
  navfile::Fnv hash;
  hash.Add(kFormat, sizeof kFormat);
  const NavMeshBuildSettings& s = settings;
  for (float v : {s.agentRadius, s.agentHeight, s.agentClimb, s.agentSlope, s.cellSize, s.cellHeight}) hash.AddValue(v);
  hash.Add(geometry.vertices.data(), geometry.vertices.size() * sizeof(float));
  hash.Add(geometry.triangles.data(), geometry.triangles.size() * sizeof(int));
  return hash.value;
}

std::string NavigationSystem::CachePath(uint64_t geometryHash) const {
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.navmesh", static_cast<unsigned long long>(geometryHash));
  return JoinPath(settings.cacheFolder, name);
}

namespace {
// A mesh file read whole, when it is no larger than any mesh could be.
std::optional<std::string> ReadMeshFile(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error || size > (64u << 20)) return std::nullopt;
  return ReadTextFile(path);
}
}  // namespace

// The file for the geometry from the cache, or empty when there is none or it is damaged.
std::string NavigationSystem::LoadCached(uint64_t geometryHash) const {
  if (settings.cacheFolder.empty()) return {};
  const std::string path = CachePath(geometryHash);
  if (!FileExists(path)) return {};
  std::optional<std::string> file = ReadMeshFile(path);
  uint64_t hash = 0;
  std::string_view data;
  std::string why = "it cannot be read";
  const bool sound = file && navfile::Decode(*file, hash, data, why);
  if (sound && hash != geometryHash) why = "it was made of other geometry";
  if (!sound || hash != geometryHash) {
    Log::Warning("The navigation mesh kept in " + path + " is damaged; it is made again (" + why + ")");
    return {};
  }
  return std::move(*file);
}

// The file baked for the scene when it was baked of this very geometry; else empty, and one
// warning that says why the mesh is made instead.
std::string NavigationSystem::LoadBaked(const std::string& path, uint64_t geometryHash) {
  baked_ = {BakedMeshState::Missing, path, "there is no such file"};
  if (!FileExists(path)) {
    Log::Warning("No navigation mesh is baked at " + path + "; it is made from the scene's geometry");
    return {};
  }
  std::optional<std::string> file = ReadMeshFile(path);
  uint64_t hash = 0;
  std::string_view data;
  std::string why = "it cannot be read";
  if (!file || !navfile::Decode(*file, hash, data, why)) {
    baked_ = {BakedMeshState::Damaged, path, why};
    Log::Warning("The navigation mesh baked at " + path + " is damaged (" + why + "); it is made from the scene's geometry");
    return {};
  }
  if (hash != geometryHash) {
    baked_ = {BakedMeshState::Stale, path, "it was baked of other geometry than the scene's"};
    Log::Warning("The navigation mesh baked at " + path +
                 " was baked of other geometry than the scene's (bake the meshes again); it is made from the geometry");
    return {};
  }
  baked_ = {BakedMeshState::Loaded, path, {}};
  return std::move(*file);
}

void NavigationSystem::StoreCached(uint64_t geometryHash) const {
  if (settings.cacheFolder.empty()) return;
  std::string error;
  // Not kept is only slower next time: the game plays on with the mesh it has.
  if (!MakeDirectories(settings.cacheFolder, &error) || !WriteFileAtomic(CachePath(geometryHash), file_, &error))
    Log::Warning("The navigation mesh is not kept for next time: " + error);
}

namespace {
// Detour's data of a sound file, copied where Detour can own it; null, with the reason, when
// the data do not hold together.
unsigned char* Adopt(const std::string& file, int& size, std::string& why) {
  uint64_t hash = 0;
  std::string_view data;
  if (!navfile::Decode(file, hash, data, why)) return nullptr;
  auto* copy = static_cast<unsigned char*>(dtAlloc(data.size(), DT_ALLOC_PERM));
  if (!copy) return nullptr;
  std::memcpy(copy, data.data(), data.size());
  if (!navfile::TileDataSound(copy, data.size(), why)) {
    dtFree(copy);
    return nullptr;
  }
  size = static_cast<int>(data.size());
  return copy;
}
}  // namespace

void NavigationSystem::Build() {
  dirty_ = false;
  builtFrame_ = engine_.time().frameCount;
  // A baked mesh belongs to the start of the scene that named it; geometry that changes later
  // (something destroyed) is made or taken from the cache.
  const std::string bakedFile = std::exchange(settings.bakedFile, {});

  Geometry& geometry = geometry_;
  geometry.vertices.clear();
  geometry.triangles.clear();
  built_.clear();
  engine_.ForEachObject([&](GameObject& object) {
    if (!object.activeInHierarchy()) return;
    object.GetComponents(colliders_);
    for (const Collider* collider : colliders_)
      if (IsStaticSolid(*collider)) {
        geometry.Collect(*collider);
        built_.push_back(collider);
      }
  });
  std::sort(built_.begin(), built_.end());
  // A mesh loaded at the start is not made, but one made later marks each of these triangles.
  areas_.reserve(geometry.triangles.size() / 3);
  const uint64_t hash = geometry.triangles.empty() ? 0 : HashOf(geometry);
  // The same ground as the mesh in use (a level played again, a scene reloaded): it stays.
  if (query_ && hash == builtHash_) {
    // Another scene of the same geometry names its own file: it is judged all the same.
    if (!bakedFile.empty()) LoadBaked(bakedFile, hash);
    return;
  }
  ++version_;
  Drop();
  builtHash_ = hash;
  file_.clear();
  if (!bakedFile.empty()) baked_ = {};
  if (geometry.triangles.empty()) return;

  unsigned char* data = nullptr;
  int dataSize = 0;
  std::string why;
  if (!bakedFile.empty()) {
    // Into the kept file only when there is one, which would otherwise lose its room.
    if (std::string baked = LoadBaked(bakedFile, hash); !baked.empty()) file_ = std::move(baked);
    if (!file_.empty() && !(data = Adopt(file_, dataSize, why))) {
      baked_ = {BakedMeshState::Damaged, bakedFile, why};
      Log::Warning("The navigation mesh baked at " + bakedFile + " is damaged (" + why + "); it is made from the scene's geometry");
    }
  }
  if (!data) {
    file_.clear();  // a damaged baked file is no kept one
    if (std::string cached = LoadCached(hash); !cached.empty()) file_ = std::move(cached);
    if (!file_.empty() && !(data = Adopt(file_, dataSize, why)))
      Log::Warning("The navigation mesh kept in " + CachePath(hash) + " is damaged; it is made again (" + why + ")");
  }
  if (!data) {
    file_.clear();
    if (!Make(geometry, data, dataSize)) {
      Log::Warning("No navigation mesh could be made of the scene's ground");
      return;
    }
    navfile::EncodeInto(file_, hash, data, static_cast<size_t>(dataSize));
    StoreCached(hash);
  }
  mesh_ = dtAllocNavMesh();
  query_ = dtAllocNavMeshQuery();
  if (dtStatusFailed(mesh_->init(data, dataSize, DT_TILE_FREE_DATA))) {
    dtFree(data);
    Log::Warning("The navigation mesh could not be set up");
    Drop();
    file_.clear();
  } else if (dtStatusFailed(query_->init(mesh_, kMaxNodes))) {
    Log::Warning("The navigation mesh could not be set up");
    Drop();
    file_.clear();
  } else {
    // Something of the ground destroyed mid-fight makes the mesh again, about as big: its file
    // then fits the room kept here.
    file_.reserve(file_.size() + file_.size() / 4);
  }
}

// Recast's pipeline, from triangles to Detour's mesh data (owned by the caller, dtFree).
bool NavigationSystem::Make(const Geometry& geometry, unsigned char*& data, int& dataSize) {
  const NavMeshBuildSettings& s = settings;
  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentSlope;
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = 6.0f * cfg.cs;
  cfg.detailSampleMaxError = cfg.ch;
  const int vertexCount = static_cast<int>(geometry.vertices.size() / 3);
  const int triangleCount = static_cast<int>(geometry.triangles.size() / 3);
  rcCalcBounds(geometry.vertices.data(), vertexCount, cfg.bmin, cfg.bmax);
  cfg.bmax[1] += s.agentHeight;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

  rcContext context(false);
  rcHeightfield* solid = rcAllocHeightfield();
  rcCompactHeightfield* compact = rcAllocCompactHeightfield();
  rcContourSet* contours = rcAllocContourSet();
  rcPolyMesh* polys = rcAllocPolyMesh();
  rcPolyMeshDetail* detail = rcAllocPolyMeshDetail();
  std::vector<unsigned char>& areas = areas_;
  areas.assign(static_cast<size_t>(triangleCount), 0);
  bool ok = rcCreateHeightfield(&context, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
  if (ok) {
    rcMarkWalkableTriangles(&context, cfg.walkableSlopeAngle, geometry.vertices.data(), vertexCount,
                            geometry.triangles.data(), triangleCount, areas.data());
    ok = rcRasterizeTriangles(&context, geometry.vertices.data(), vertexCount, geometry.triangles.data(), areas.data(),
                              triangleCount, *solid, cfg.walkableClimb);
  }
  if (ok) {
    rcFilterLowHangingWalkableObstacles(&context, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&context, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&context, cfg.walkableHeight, *solid);
    ok = rcBuildCompactHeightfield(&context, cfg.walkableHeight, cfg.walkableClimb, *solid, *compact) &&
         rcErodeWalkableArea(&context, cfg.walkableRadius, *compact) && rcBuildDistanceField(&context, *compact) &&
         rcBuildRegions(&context, *compact, 0, cfg.minRegionArea, cfg.mergeRegionArea) &&
         rcBuildContours(&context, *compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours) &&
         rcBuildPolyMesh(&context, *contours, cfg.maxVertsPerPoly, *polys) &&
         rcBuildPolyMeshDetail(&context, *polys, *compact, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail);
  }
  if (ok && polys->npolys > 0) {
    for (int i = 0; i < polys->npolys; ++i) polys->flags[i] = polys->areas[i] == RC_WALKABLE_AREA ? 1 : 0;
    dtNavMeshCreateParams params{};
    params.verts = polys->verts;
    params.vertCount = polys->nverts;
    params.polys = polys->polys;
    params.polyAreas = polys->areas;
    params.polyFlags = polys->flags;
    params.polyCount = polys->npolys;
    params.nvp = polys->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    rcVcopy(params.bmin, polys->bmin);
    rcVcopy(params.bmax, polys->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    ok = dtCreateNavMeshData(&params, &data, &dataSize);
  } else {
    ok = false;
  }
  rcFreeHeightField(solid);
  rcFreeCompactHeightfield(compact);
  rcFreeContourSet(contours);
  rcFreePolyMesh(polys);
  rcFreePolyMeshDetail(detail);
  return ok;
}

NavigationSystem& System() { return Engine::Current().System<NavigationSystem>(); }

// Finds the mesh point nearest to `at` within the search extents. Detour also reports success when
// it finds nothing, leaving the reference at 0, so both are checked.
bool Nearest(dtNavMeshQuery& query, const Vec3& at, dtPolyRef& ref, Vec3& point) {
  const dtQueryFilter filter;
  float nearest[3];
  if (dtStatusFailed(query.findNearestPoly(&at.x, kSearchExtents, &filter, &ref, nearest)) || !ref) return false;
  point = {nearest[0], nearest[1], nearest[2]};
  return true;
}

}  // namespace

// ---------------------------------------------------------------- the mesh

NavMeshBuildSettings& NavMesh::Settings(Engine& engine) { return engine.System<NavigationSystem>().settings; }

const BakedMeshReport& NavMesh::Baked() {
  NavigationSystem& system = System();
  system.Query();
  return system.baked();
}

std::string NavMesh::File() {
  NavigationSystem& system = System();
  system.Query();
  return system.file();
}

// The search extents limit the reach as well, so a large `maxDistance` does not find ground far
// outside them. On failure `hit` is left reset.
bool NavMesh::SamplePosition(const Vec3& position, NavMeshHit& hit, float maxDistance) {
  hit = {};
  dtNavMeshQuery* query = System().Query();
  dtPolyRef ref = 0;
  Vec3 point;
  if (!query || !Nearest(*query, position, ref, point)) return false;
  const float distance = glm::distance(point, position);
  if (distance > maxDistance) return false;
  hit = {point, distance, true};
  return true;
}

std::vector<Vec3> NavMesh::CalculatePath(const Vec3& from, const Vec3& to) {
  std::vector<Vec3> corners;
  CalculatePath(from, to, corners);
  return corners;
}

bool NavMesh::CalculatePath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) {
  corners.clear();
  dtNavMeshQuery* query = System().Query();
  dtPolyRef startRef = 0, endRef = 0;
  Vec3 start, end;
  if (!query || !Nearest(*query, from, startRef, start) || !Nearest(*query, to, endRef, end)) return false;
  const dtQueryFilter filter;
  dtPolyRef path[kMaxPathPolys];
  int pathCount = 0;
  if (dtStatusFailed(query->findPath(startRef, endRef, &start.x, &end.x, &filter, path, &pathCount, kMaxPathPolys)) ||
      pathCount == 0)
    return false;
  // A partial path ends at the reachable point nearest the destination.
  if (path[pathCount - 1] != endRef) query->closestPointOnPoly(path[pathCount - 1], &end.x, &end.x, nullptr);
  float straight[kMaxPathPolys * 3];
  int straightCount = 0;
  query->findStraightPath(&start.x, &end.x, path, pathCount, straight, nullptr, nullptr, &straightCount, kMaxPathPolys);
  for (int i = 0; i < straightCount; ++i) corners.emplace_back(straight[3 * i], straight[3 * i + 1], straight[3 * i + 2]);
  return !corners.empty();
}

std::vector<Vec3> NavMesh::Triangles() {
  std::vector<Vec3> out;
  dtNavMeshQuery* query = System().Query();
  if (!query) return out;
  const dtNavMesh& mesh = *query->getAttachedNavMesh();
  for (int t = 0; t < mesh.getMaxTiles(); ++t) {
    const dtMeshTile* tile = mesh.getTile(t);
    // Tile slots that are not in use have no header.
    if (!tile || !tile->header) continue;
    for (int p = 0; p < tile->header->polyCount; ++p) {
      const dtPoly& poly = tile->polys[p];
      // Splits each polygon into a fan from its first corner: four corners give 0, 1, 2 and 0, 2,
      // 3.
      for (int k = 2; k < poly.vertCount; ++k)
        for (int v : {0, k - 1, k}) {
          const float* at = &tile->verts[poly.verts[v] * 3];
          out.emplace_back(at[0], at[1], at[2]);
        }
    }
  }
  return out;
}

// ---------------------------------------------------------------- agents

NavMeshAgent::NavMeshAgent(const NavMeshAgent& other)
    : Component(other),
      speed(other.speed),
      angularSpeed(other.angularSpeed),
      acceleration(other.acceleration),
      stoppingDistance(other.stoppingDistance),
      autoBraking(other.autoBraking),
      updateRotation(other.updateRotation) {}

void NavMeshAgent::OnEnable() { engine().System<NavigationSystem>().Add(*this); }

void NavMeshAgent::OnDisable() {
  if (auto* system = engine().FindSystem<NavigationSystem>()) system->Remove(*this);
  // Only the speed is lost. The path stays, so an agent enabled again goes on from a standstill.
  velocity_ = Vec3(0.0f);
}

bool NavMeshAgent::isOnNavMesh() const {
  NavMeshHit hit;
  return NavMesh::SamplePosition(transform().position(), hit, 1.0f);
}

// Returns true when there is a path to follow or the agent already stands close enough to the
// target.
bool NavMeshAgent::SetDestination(const Vec3& target) {
  // A destination asked for again, as patrols do every frame, keeps the path it has.
  const bool same = wantsPath_ && glm::distance(target, destination_) < 0.05f &&
                    meshVersion_ == engine().System<NavigationSystem>().version();
  destination_ = target;
  wantsPath_ = true;
  // A search that found nothing is not repeated either while the target and the mesh stay the
  // same.
  if (!same) Repath();
  return !corners_.empty() || glm::distance(transform().position(), target) <= stoppingDistance + 0.05f;
}

void NavMeshAgent::Repath() {
  NavigationSystem& system = engine().System<NavigationSystem>();
  // Room for the walks of a level at once, rather than growing a little at each longer one.
  if (corners_.capacity() < 16) corners_.reserve(16);
  NavMesh::CalculatePath(transform().position(), destination_, corners_);
  meshVersion_ = system.version();
  if (corners_.empty()) {
    if (!warnedOffMesh_) Log::Warning("NavMeshAgent on " + gameObject().name() + " finds no path: it is not on a navigation mesh");
    warnedOffMesh_ = true;
    return;
  }
  corners_.erase(corners_.begin());  // where it stands
}

void NavMeshAgent::ResetPath() {
  // The velocity is left alone here; the next Move finds no corners and sets it to zero.
  wantsPath_ = false;
  corners_.clear();
}

// Adds up the legs still ahead: 3 to the next corner and 4 from there to the last give 7. It is 0
// without a path as well as on arrival.
float NavMeshAgent::remainingDistance() const {
  if (corners_.empty()) return 0.0f;
  Vec3 position = transform().position();
  // Corners lie on the mesh, so the mesh height is used in place of that of the feet, which would
  // add a false vertical distance.
  if (onMesh_) position.y = meshHeight_;
  float total = glm::distance(position, corners_.front());
  for (size_t i = 1; i < corners_.size(); ++i) total += glm::distance(corners_[i - 1], corners_[i]);
  return total;
}

bool NavMeshAgent::Warp(const Vec3& position) {
  NavMeshHit hit;
  // With no mesh within 2 units the agent stays where it was and keeps its path.
  if (!NavMesh::SamplePosition(position, hit, 2.0f)) return false;
  transform().SetPosition(hit.position);
  onMesh_ = true;
  meshHeight_ = hit.position.y;
  velocity_ = Vec3(0.0f);
  // The old corners led from the former place.
  if (wantsPath_) Repath();
  return true;
}

// One step of movement, called by the system after the update phase. With no time passed nothing
// changes, not even the velocity; a stopped agent loses its speed but keeps its path.
void NavMeshAgent::Move(float dt) {
  if (dt <= 0.0f) return;
  if (isStopped) {
    velocity_ = Vec3(0.0f);
    return;
  }
  NavigationSystem& system = engine().System<NavigationSystem>();
  // Must precede the version check, or a mesh rebuilt later in this step would go unnoticed until
  // the next frame.
  system.Query();  // brings the mesh up to date first
  if (wantsPath_ && meshVersion_ != system.version()) Repath();
  Transform& t = transform();
  // Where the agent stands on the mesh: its feet may be a little below, on the ground itself.
  Vec3 position = t.position();
  if (onMesh_) position.y = meshHeight_;
  // Corners reached (within a hair, or within the stopping distance of the last) are done.
  while (!corners_.empty()) {
    const float left = glm::distance(position, corners_.front());
    // With a stopping distance of 2 the last corner is done from 2 units away, while those before
    // it must be reached to within 0.01 so that bends are not cut.
    const float reach = corners_.size() == 1 ? std::max(stoppingDistance, 0.01f) : 0.01f;
    if (left > reach) break;
    corners_.erase(corners_.begin());
  }
  if (corners_.empty()) {
    velocity_ = Vec3(0.0f);
    return;
  }
  const float remaining = std::max(0.0f, remainingDistance() - stoppingDistance);
  float wanted = speed;
  // The highest speed from which the agent can still brake in the distance left, by v = sqrt(2ad):
  // at acceleration 8 with 1 unit to go it is 4.
  if (autoBraking && acceleration > 0.0f) wanted = std::min(wanted, std::sqrt(2.0f * acceleration * remaining));
  Vec3 toCorner = corners_.front() - position;
  const float cornerDistance = glm::length(toCorner);
  const Vec3 direction = cornerDistance > 0.0f ? toCorner / cornerDistance : Vec3(0.0f);
  velocity_ = MoveTowards(velocity_, direction * wanted, acceleration * dt);
  // Along the path, never past the corner it is heading for.
  const float along = std::min(glm::dot(velocity_, direction) * dt, cornerDistance);
  // A velocity pointing away from the corner gives a negative step, which becomes none.
  Vec3 next = position + direction * std::max(along, 0.0f);

  if (dtNavMeshQuery* query = system.Query()) {
    dtPolyRef ref = 0;
    Vec3 onMesh;
    if (Nearest(*query, position, ref, onMesh)) {
      const dtQueryFilter filter;
      float result[3];
      dtPolyRef visited[16];
      int visitedCount = 0;
      // Walks from the mesh point towards `next` and stops or slides at the mesh's border. The
      // resulting height is not exact, so it is read afterwards from the last polygon visited,
      // where the point lies.
      if (dtStatusSucceed(query->moveAlongSurface(ref, &onMesh.x, &next.x, &filter, result, visited, &visitedCount, 16))) {
        next = {result[0], result[1], result[2]};
        float height = next.y;
        if (visitedCount > 0 && dtStatusSucceed(query->getPolyHeight(visited[visitedCount - 1], result, &height)))
          next.y = height;
        onMesh_ = true;
        // Stored before the feet are lowered to the ground; the next step measures its distance to
        // the corners from this height.
        meshHeight_ = next.y;
      }
    }
  }
  // The mesh lies up to a cell's height above the ground it was made from; the feet go on the
  // ground itself where the physics finds it just below.
  RaycastHit ground;
  // Starts 0.5 above the point and is 1 long, so it finds ground up to 0.5 below. Triggers and
  // anything with a rigidbody do not count as ground.
  if (Physics::Raycast(next + Vectors::up * 0.5f, Vectors::down, ground, 1.0f, Physics::kDefaultRaycastLayers,
                       QueryTriggerInteraction::Ignore) &&
      !ground.rigidbody())
    next.y = ground.point.y;
  t.SetPosition(next);
  // Height is left out so that the agent turns without tilting on slopes. Below 0.01 it keeps its
  // facing, since a direction cannot be taken from almost no movement.
  const Vec3 flat(velocity_.x, 0.0f, velocity_.z);
  if (updateRotation && glm::length(flat) > 0.01f)
    t.SetRotation(RotateTowards(t.rotation(), LookRotation(glm::normalize(flat)), angularSpeed * dt));
}

}  // namespace rg
