/*
 * Builds sprites from raw pixels, from a picture file in memory or from a named resource. Each
 * route checks the dimensions before it reaches the private constructor, so a sprite holds width x
 * height x 4 bytes, which Pixel relies on when indexing. Load looks in a table of weak references
 * first, then reads and decodes; Decode hands back the reason for a failure and Load writes it to
 * the log.
 */
#include "platform/ui/sprite.h"

#include "platform/core/log.h"
#include "platform/io/resources.h"

#include <stb_image.h>

#include <map>

namespace rg {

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
  // stb_image takes the length as an int, so a larger size must be refused before the cast.
  if (file.empty() || file.size() > static_cast<size_t>(INT32_MAX)) return fail("the file is empty or too large");
  const auto* bytes = reinterpret_cast<const stbi_uc*>(file.data());
  const int length = static_cast<int>(file.size());
  int width = 0, height = 0, channels = 0;
  // The header first, so that a damaged size never reaches the allocation.
  if (!stbi_info_from_memory(bytes, length, &width, &height, &channels))
    return fail(std::string("not a readable picture (") + stbi_failure_reason() + ")");
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
    return fail("picture of " + std::to_string(width) + "x" + std::to_string(height) + " pixels is out of range");
  // The final 4 asks for RGBA output whatever the file holds; channels reports the file's own
  // count and is not used for sizing.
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
