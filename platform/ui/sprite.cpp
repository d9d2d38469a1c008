#include "platform/ui/sprite.h"

#include "platform/core/log.h"
#include "platform/io/resources.h"

#include <stb_image.h>

#include <algorithm>
#include <iterator>
#include <map>

namespace rg {
namespace {

// The decoder reads many formats and trusts what a file claims: its other readers take a few
// bytes for pictures of any size (a 23-byte PPM reads past its buffer), and it grows its PNG
// image data to the length a chunk announces before it looks for the bytes (77 bytes asked for
// 2 GB). So only PNG passes, and only when every chunk lies within the file. Empty when the
// file is fit to decode, else why not.
std::string PngStructureFault(std::span<const uint8_t> file) {
  static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (file.size() < sizeof kSignature || !std::equal(std::begin(kSignature), std::end(kSignature), file.begin()))
    return "not a PNG file";
  size_t at = sizeof kSignature;
  while (at < file.size()) {
    if (file.size() - at < 12) return "a chunk is cut off";
    const uint32_t length = static_cast<uint32_t>(file[at]) << 24 | static_cast<uint32_t>(file[at + 1]) << 16 |
                            static_cast<uint32_t>(file[at + 2]) << 8 | file[at + 3];
    if (length > file.size() - at - 12) return "a chunk of " + std::to_string(length) + " bytes runs past the end of the file";
    if (std::equal(file.begin() + static_cast<long>(at) + 4, file.begin() + static_cast<long>(at) + 8, "IEND")) break;
    at += 12 + length;
  }
  return {};
}

}  // namespace

Sprite::Sprite(std::string name, int width, int height, std::vector<uint8_t> rgba)
    : name_(std::move(name)), width_(width), height_(height), pixels_(std::move(rgba)) {}

std::shared_ptr<Sprite> Sprite::Create(std::string name, int width, int height, std::vector<uint8_t> rgba) {
  // Widened before multiplying, so large sides do not overflow int; a 2x2 picture needs 16 bytes.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    Log::Error("Sprite '" + name + "': " + std::to_string(rgba.size()) + " bytes do not make a " +
               std::to_string(width) + "x" + std::to_string(height) + " RGBA picture");
    return nullptr;
  }
  return std::shared_ptr<Sprite>(new Sprite(std::move(name), width, height, std::move(rgba)));
}

std::shared_ptr<Sprite> Sprite::Decode(std::string name, std::span<const uint8_t> file, std::string* error) {
  auto fail = [&](std::string reason) -> std::shared_ptr<Sprite> {
    if (error) *error = std::move(reason);
    return nullptr;
  };
  if (file.empty() || file.size() > static_cast<size_t>(INT32_MAX)) return fail("the file is empty or too large");
  if (const std::string fault = PngStructureFault(file); !fault.empty()) return fail("damaged picture (" + fault + ")");
  const auto* bytes = reinterpret_cast<const stbi_uc*>(file.data());
  const int length = static_cast<int>(file.size());
  int width = 0, height = 0, channels = 0;
  // The header first, so that a damaged size never reaches the allocation.
  if (!stbi_info_from_memory(bytes, length, &width, &height, &channels))
    return fail(std::string("not a readable picture (") + stbi_failure_reason() + ")");
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
    return fail("picture of " + std::to_string(width) + "x" + std::to_string(height) + " pixels is out of range");
  stbi_uc* decoded = stbi_load_from_memory(bytes, length, &width, &height, &channels, 4);
  if (!decoded) return fail(std::string("damaged picture (") + stbi_failure_reason() + ")");
  std::vector<uint8_t> rgba(decoded, decoded + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  stbi_image_free(decoded);
  return std::shared_ptr<Sprite>(new Sprite(std::move(name), width, height, std::move(rgba)));
}

std::shared_ptr<Sprite> Sprite::Load(std::string_view resourcePath) {
  // Shared while in use: the same icon shown by many panels is decoded once.
  static std::map<std::string, std::weak_ptr<Sprite>, std::less<>> loaded;
  // An entry whose sprite has expired falls through to a fresh load and is overwritten at the end;
  // failures are not stored, so the next call tries again.
  if (auto it = loaded.find(resourcePath); it != loaded.end())
    if (auto sprite = it->second.lock()) return sprite;
  const auto bytes = Resources::LoadBytes(resourcePath, {".png"});
  if (!bytes) {
    Log::Warning("Sprite resource not found: " + std::string(resourcePath));
    return nullptr;
  }
  std::string error;
  auto sprite = Decode(std::string(resourcePath), *bytes, &error);
  if (!sprite) {
    Log::Warning("Sprite resource " + std::string(resourcePath) + " cannot be read: " + error);
    return nullptr;
  }
  loaded[std::string(resourcePath)] = sprite;
  return sprite;
}

Vec4 Sprite::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Vec4(0.0f);
  // In a picture 4 wide, (1, 2) is pixel 9 and starts at byte 36.
  const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
  return Vec4(pixels_[at], pixels_[at + 1], pixels_[at + 2], pixels_[at + 3]) / 255.0f;
}

}  // namespace rg
