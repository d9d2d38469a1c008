// A level's baked navigation mesh (content/levels/navmesh) and the meshes kept in the data folder
// are files on disk that can be cut short or damaged. Reading one must not crash, and Detour's
// data that the checks pass must be safe to load and walk on. The input is taken both as a whole
// file and as Detour's data alone, so that the checks behind the file's check sum are reached.
#include "platform/nav/baked_mesh.h"
#include "fuzz/fuzz_support.h"

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr const char* kTarget = "navmesh";

// Loads the data as the game does and walks across it.
void Walk(std::string_view data) {
  auto* copy = static_cast<unsigned char*>(dtAlloc(data.size() ? data.size() : 1, DT_ALLOC_PERM));
  std::memcpy(copy, data.data(), data.size());
  std::string why;
  if (!rg::navfile::TileDataSound(copy, data.size(), why)) {
    if (why.empty()) fuzz::Fail(kTarget, "refused without a reason");
    dtFree(copy);
    return;
  }
  dtNavMesh* mesh = dtAllocNavMesh();
  if (dtStatusFailed(mesh->init(copy, static_cast<int>(data.size()), DT_TILE_FREE_DATA))) {
    dtFree(copy);
    dtFreeNavMesh(mesh);
    return;
  }
  dtNavMeshQuery* query = dtAllocNavMeshQuery();
  if (dtStatusSucceed(query->init(mesh, 512))) {
    const dtMeshHeader* header = mesh->getTileAt(0, 0, 0) ? mesh->getTileAt(0, 0, 0)->header : nullptr;
    if (header) {
      const float extents[3] = {4.0f, 8.0f, 4.0f};
      const float from[3] = {header->bmin[0], header->bmin[1], header->bmin[2]};
      const float to[3] = {header->bmax[0], header->bmax[1], header->bmax[2]};
      const dtQueryFilter filter;
      dtPolyRef start = 0, end = 0;
      float a[3], b[3];
      query->findNearestPoly(from, extents, &filter, &start, a);
      query->findNearestPoly(to, extents, &filter, &end, b);
      if (start && end) {
        dtPolyRef path[64];
        int count = 0;
        query->findPath(start, end, a, b, &filter, path, &count, 64);
        float straight[64 * 3];
        int corners = 0;
        if (count > 0) query->findStraightPath(a, b, path, count, straight, nullptr, nullptr, &corners, 64);
        float height = 0.0f;
        query->getPolyHeight(start, a, &height);
      }
    }
  }
  dtFreeNavMeshQuery(query);
  dtFreeNavMesh(mesh);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  uint64_t hash = 0;
  std::string_view tile;
  std::string why;
  if (rg::navfile::Decode(input, hash, tile, why)) {
    if (tile.empty() || tile.size() != size - rg::navfile::kHeaderSize) fuzz::Fail(kTarget, "a file read with the wrong length");
    Walk(tile);
  } else if (why.empty()) {
    fuzz::Fail(kTarget, "refused without a reason");
  }
  Walk(input);
  return 0;
}
