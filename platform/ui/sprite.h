// A named picture for images and icons: RGBA pixels with 8 bits a channel, rows from the top.
// Sprites come from PNG resources or from pixels the game's own code generates, and are
// shared (std::shared_ptr) by every image that shows them.
#pragma once

#include "platform/core/math.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rg {

class Sprite {
 public:
  // nullptr and an error in the log when the pixels do not make a width x height picture.
  static std::shared_ptr<Sprite> Create(std::string name, int width, int height, std::vector<uint8_t> rgba);
  // A PNG resource ("CrossPromotion/Icons/Alder/com.example.game", ".png" optional), loaded
  // once while any image still shows it. nullptr and a warning when it is missing or is not a
  // readable picture.
  static std::shared_ptr<Sprite> Load(std::string_view resourcePath);
  // Decodes a PNG file held in memory; nullptr with the reason in `error`.
  static std::shared_ptr<Sprite> Decode(std::string name, std::span<const uint8_t> file, std::string* error = nullptr);

  const std::string& name() const { return name_; }
  int width() const { return width_; }
  int height() const { return height_; }
  Vec2 size() const { return Vec2(static_cast<float>(width_), static_cast<float>(height_)); }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  // The colour of one pixel, each channel 0 to 1; (x, y) from the top-left corner.
  Vec4 Pixel(int x, int y) const;

  // The largest side accepted from a file; larger pictures are taken for damaged ones.
  static constexpr int kMaxSide = 4096;

 private:
  Sprite(std::string name, int width, int height, std::vector<uint8_t> rgba);
  std::string name_;
  int width_;
  int height_;
  std::vector<uint8_t> pixels_;
};

}  // namespace rg
