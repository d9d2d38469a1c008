// A navigation mesh as a file: the baked meshes shipped in the content (one a level, written by
// `robot-game --bake-navmesh`) and the meshes kept in the data folder.
//
// Layout, little-endian: 8 bytes of magic ("RGNAVMB1"), the 64-bit hash of the geometry and
// settings the mesh was made of, the 64-bit FNV-1a hash of the mesh data, the data's 32-bit
// length, then Detour's tile data as Detour made it. The same geometry gives the same bytes.
//
// Whatever a file holds, reading it never reads past its end nor hands Detour a tile whose counts
// do not fit its length or whose indices point outside it: a damaged file is a reason, not a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rg::navfile {

// 64-bit FNV-1a: the geometry's key and the data's check against damage; not a defence against
// forgery, which files of the game's own content and data folder do not need.
struct Fnv {
  uint64_t value = 0xcbf29ce484222325ull;
  void Add(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) value = (value ^ bytes[i]) * 0x100000001b3ull;
  }
  template <class T>
  void AddValue(const T& v) { Add(&v, sizeof v); }
};

inline constexpr size_t kHeaderSize = 8 + 8 + 8 + 4;

std::string Encode(uint64_t geometryHash, const unsigned char* data, size_t size);
// The same written over `out`, which keeps its room when the file fits it.
void EncodeInto(std::string& out, uint64_t geometryHash, const unsigned char* data, size_t size);

// The hash and Detour's data of a file; false with the reason when it is not a sound one.
// `data` points into `file`.
bool Decode(std::string_view file, uint64_t& geometryHash, std::string_view& data, std::string& why);

// Whether Detour's tile data holds together: its header's counts add up to its length, and every
// polygon's corners, neighbours and detail triangles and every tree leaf index within the tile.
// `data` must be 4-byte aligned, as Detour reads it in place.
bool TileDataSound(const unsigned char* data, size_t size, std::string& why);

}  // namespace rg::navfile
