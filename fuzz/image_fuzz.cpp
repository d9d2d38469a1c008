// Pictures come from files: the promotion icons that a publisher hands over and the sprites of
// the content. Whatever a file holds, decoding it must not crash nor allocate for a size that
// its header only claims, and a picture it yields is whole.
#include "fuzz/fuzz_support.h"
#include "platform/ui/sprite.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr const char* kTarget = "image";
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::shared_ptr<rg::Sprite> sprite = rg::Sprite::Decode("fuzz", std::span<const uint8_t>(data, size), &error);
  if (!sprite) {
    if (error.empty()) fuzz::Fail(kTarget, "a picture refused without a reason", input);
    return 0;
  }
  const int w = sprite->width(), h = sprite->height();
  if (w < 1 || h < 1 || w > rg::Sprite::kMaxSide || h > rg::Sprite::kMaxSide) fuzz::Fail(kTarget, "a picture out of range", input);
  if (sprite->pixels().size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4) fuzz::Fail(kTarget, "a picture not whole", input);
  (void)sprite->Pixel(w - 1, h - 1);
  return 0;
}
