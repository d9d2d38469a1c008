#include "content/art/icons.h"

#include "platform/ui/sprite.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace art {
namespace {

uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

std::shared_ptr<rg::Sprite> CoinIcon() {
  static const std::shared_ptr<rg::Sprite> coin = [] {
    constexpr int kSide = 48;
    constexpr float kMiddle = kSide * 0.5f;
    std::vector<uint8_t> rgba(static_cast<size_t>(kSide) * kSide * 4, 0);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const float dx = static_cast<float>(x) + 0.5f - kMiddle, dy = static_cast<float>(y) + 0.5f - kMiddle;
        const float r = std::sqrt(dx * dx + dy * dy);
        const float cover = std::clamp(kMiddle - 1.0f - r, 0.0f, 1.0f);  // a soft outer edge
        if (cover <= 0.0f) continue;
        // Lit from the top left: the face brightens that way, the rim is a darker gold, and a
        // stamped ring sits inside it.
        const float light = 0.85f + 0.25f * (-dx - dy) / (kMiddle * 1.4f);
        float red = 1.0f, green = 0.78f, blue = 0.2f;
        if (r > kMiddle - 5.0f) {
          red = 0.8f, green = 0.55f, blue = 0.1f;
        } else if (std::abs(r - (kMiddle - 10.0f)) < 1.2f) {
          red = 0.85f, green = 0.6f, blue = 0.12f;
        }
        uint8_t* p = &rgba[(static_cast<size_t>(y) * kSide + static_cast<size_t>(x)) * 4];
        p[0] = Byte(red * light);
        p[1] = Byte(green * light);
        p[2] = Byte(blue * light);
        p[3] = Byte(cover);
      }
    return rg::Sprite::Create("Coin", kSide, kSide, std::move(rgba));
  }();
  return coin;
}

std::shared_ptr<rg::Sprite> EdgeGlow(int edge) {
  static const std::array<std::shared_ptr<rg::Sprite>, 4> glows = [] {
    constexpr int kLength = 4, kDepth = 64;  // along the edge and across it
    std::array<std::shared_ptr<rg::Sprite>, 4> made;
    for (int e = 0; e < 4; ++e) {
      const bool across = e == 1 || e == 3;  // left and right glows fade along x
      const int width = across ? kDepth : kLength, height = across ? kLength : kDepth;
      std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 255);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          // How far from the glowing edge, 0 on it and 1 on the far side.
          const int at = e == 0 ? y : e == 1 ? width - 1 - x : e == 2 ? height - 1 - y : x;
          const float t = static_cast<float>(at) / static_cast<float>(kDepth - 1);
          rgba[(static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4 + 3] = Byte((1.0f - t) * (1.0f - t));
        }
      made[static_cast<size_t>(e)] = rg::Sprite::Create("EdgeGlow" + std::to_string(e), width, height, std::move(rgba));
    }
    return made;
  }();
  return glows[static_cast<size_t>(std::clamp(edge, 0, 3))];
}

}  // namespace art
