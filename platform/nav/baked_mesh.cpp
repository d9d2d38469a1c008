#include "platform/nav/baked_mesh.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMesh.h>

#include <cmath>
#include <cstring>

namespace rg::navfile {
namespace {

constexpr char kMagic[8] = {'R', 'G', 'N', 'A', 'V', 'M', 'B', '1'};
// Detour keeps a tile in one piece of at most this much; a longer length is damage.
constexpr uint64_t kMaxData = 256ull << 20;
constexpr float kMaxCoordinate = 1.0e6f;  // metres from the origin

void PutLittle(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}
uint64_t GetLittle(std::string_view in, size_t at, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<uint64_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  return value;
}

uint64_t Align4(uint64_t x) { return (x + 3) & ~uint64_t{3}; }

}  // namespace

std::string Encode(uint64_t geometryHash, const unsigned char* data, size_t size) {
  std::string out;
  EncodeInto(out, geometryHash, data, size);
  return out;
}

void EncodeInto(std::string& out, uint64_t geometryHash, const unsigned char* data, size_t size) {
  out.reserve(kHeaderSize + size);
  out.assign(kMagic, sizeof kMagic);
  Fnv check;
  check.Add(data, size);
  PutLittle(out, geometryHash, 8);
  PutLittle(out, check.value, 8);
  PutLittle(out, size, 4);
  out.append(reinterpret_cast<const char*>(data), size);
}

bool Decode(std::string_view file, uint64_t& geometryHash, std::string_view& data, std::string& why) {
  if (file.size() < kHeaderSize) {
    why = "it is " + std::to_string(file.size()) + " bytes long, shorter than its header";
    return false;
  }
  if (std::memcmp(file.data(), kMagic, sizeof kMagic) != 0) {
    why = "it is not a navigation mesh of this game";
    return false;
  }
  geometryHash = GetLittle(file, 8, 8);
  const uint64_t dataHash = GetLittle(file, 16, 8);
  const uint64_t size = GetLittle(file, 24, 4);
  if (size == 0 || size > kMaxData || size != file.size() - kHeaderSize) {
    why = "its header gives " + std::to_string(size) + " bytes of mesh, but it holds " +
          std::to_string(file.size() - kHeaderSize);
    return false;
  }
  data = file.substr(kHeaderSize);
  Fnv check;
  check.Add(data.data(), data.size());
  if (check.value != dataHash) {
    why = "its mesh does not match its check sum";
    return false;
  }
  return true;
}

bool TileDataSound(const unsigned char* data, size_t size, std::string& why) {
  why = "its mesh data do not hold together";
  if (size < sizeof(dtMeshHeader)) return false;
  dtMeshHeader header;
  std::memcpy(&header, data, sizeof header);
  if (header.magic != DT_NAVMESH_MAGIC || header.version != DT_NAVMESH_VERSION) {
    why = "its mesh data are of another format";
    return false;
  }
  // Detour's own layout of a tile, part after part, each padded to four bytes.
  const int counts[] = {header.polyCount,      header.vertCount,      header.maxLinkCount,
                        header.detailMeshCount, header.detailVertCount, header.detailTriCount,
                        header.bvNodeCount,     header.offMeshConCount};
  for (int count : counts)
    if (count < 0 || count > (1 << 24)) return false;
  // Polygon indices are 16 bits wide, and these meshes have no off-mesh links.
  if (header.polyCount == 0 || header.polyCount > 0xffff || header.vertCount > 0xffff || header.offMeshConCount != 0 ||
      header.offMeshBase != header.polyCount || header.detailMeshCount != header.polyCount)
    return false;
  const uint64_t expected =
      Align4(sizeof(dtMeshHeader)) + Align4(sizeof(float) * 3 * uint64_t(header.vertCount)) +
      Align4(sizeof(dtPoly) * uint64_t(header.polyCount)) + Align4(sizeof(dtLink) * uint64_t(header.maxLinkCount)) +
      Align4(sizeof(dtPolyDetail) * uint64_t(header.detailMeshCount)) +
      Align4(sizeof(float) * 3 * uint64_t(header.detailVertCount)) + Align4(4 * uint64_t(header.detailTriCount)) +
      Align4(sizeof(dtBVNode) * uint64_t(header.bvNodeCount));
  if (expected != size) return false;

  const unsigned char* at = data + Align4(sizeof(dtMeshHeader));
  const unsigned char* vertsAt = at;
  at += Align4(sizeof(float) * 3 * uint64_t(header.vertCount));
  const auto* polys = reinterpret_cast<const dtPoly*>(at);
  at += Align4(sizeof(dtPoly) * uint64_t(header.polyCount));
  at += Align4(sizeof(dtLink) * uint64_t(header.maxLinkCount));
  const auto* details = reinterpret_cast<const dtPolyDetail*>(at);
  at += Align4(sizeof(dtPolyDetail) * uint64_t(header.detailMeshCount));
  const unsigned char* detailVertsAt = at;
  at += Align4(sizeof(float) * 3 * uint64_t(header.detailVertCount));
  const unsigned char* tris = at;
  at += Align4(4 * uint64_t(header.detailTriCount));
  const auto* nodes = reinterpret_cast<const dtBVNode*>(at);

  // Detour measures squared distances between corners and the points asked about: coordinates
  // beyond any level's ground would overflow them and leave it without a nearest edge.
  auto inWorld = [](float v) { return dtMathIsfinite(v) && std::fabs(v) <= kMaxCoordinate; };
  for (int k = 0; k < 3; ++k)
    if (!inWorld(header.bmin[k]) || !inWorld(header.bmax[k]) || header.bmin[k] > header.bmax[k]) return false;
  if (!dtMathIsfinite(header.bvQuantFactor)) return false;
  for (const unsigned char* floats : {vertsAt, detailVertsAt}) {
    const int count = 3 * (floats == vertsAt ? header.vertCount : header.detailVertCount);
    for (int i = 0; i < count; ++i) {
      float v;
      std::memcpy(&v, floats + 4 * i, 4);
      if (!inWorld(v)) return false;
    }
  }
  for (int p = 0; p < header.polyCount; ++p) {
    const dtPoly& poly = polys[p];
    if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON || poly.getType() != DT_POLYTYPE_GROUND) return false;
    for (int k = 0; k < poly.vertCount; ++k) {
      if (poly.verts[k] >= header.vertCount) return false;
      const unsigned short nei = poly.neis[k];
      if (!(nei & DT_EXT_LINK) && nei != 0 && nei - 1 >= header.polyCount) return false;
    }
    // Detour finds heights and nearest points on a polygon's detail triangles, and has no answer
    // for a polygon without any.
    const dtPolyDetail& detail = details[p];
    if (detail.triCount == 0) return false;
    if (uint64_t(detail.vertBase) + detail.vertCount > uint64_t(header.detailVertCount) ||
        uint64_t(detail.triBase) + detail.triCount > uint64_t(header.detailTriCount))
      return false;
    // A point beside the polygon is brought to the nearest of its outline's edges, which the
    // detail triangles' flags mark: an outline without any leaves Detour no edge to bring it to.
    bool outlined = false;
    for (unsigned t = 0; t < detail.triCount; ++t) {
      const unsigned char* tri = tris + 4 * (uint64_t(detail.triBase) + t);
      for (int k = 0; k < 3; ++k) {
        if (tri[k] >= poly.vertCount + detail.vertCount) return false;
        outlined |= (dtGetDetailTriEdgeFlags(tri[3], k) & DT_DETAIL_EDGE_BOUNDARY) != 0;
      }
    }
    if (!outlined) return false;
  }
  // A leaf names its polygon; any other node how many nodes to skip, never past the last.
  for (int n = 0; n < header.bvNodeCount; ++n)
    if (nodes[n].i >= header.polyCount || (nodes[n].i < 0 && -int64_t{nodes[n].i} > header.bvNodeCount - n)) return false;
  return true;
}

}  // namespace rg::navfile
