/*
 * Checks the ways a sprite comes into being: decoded from file bytes, created from raw pixels, or
 * loaded by resource name. A tiny picture is encoded to PNG in memory, so the good files and
 * several damaged ones derive from the same known pixels, the latter by cutting the file or
 * overwriting its bytes. A refusal must give no sprite and leave a reason, in an error string for
 * Decode and in the test world's log for Create and Load.
 */
#include "platform/io/files.h"
#include "platform/io/resources.h"
#include "platform/ui/sprite.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <string>
#include <vector>

using namespace rg;

namespace {

// The writer takes a plain function pointer, so the lambda captures nothing and reaches the vector
// through the context pointer. Appending keeps the result right however many pieces the writer
// hands over.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgba) {
  std::vector<uint8_t> file;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(context);
        out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
      },
      &file, width, height, 4, rgba.data(), width * 4);
  return file;
}

// A 2x2 picture: red, green / blue, half-transparent white.
const std::vector<uint8_t> kPixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};

TEST(Sprites, DecodePngKeepsSizeAndPixelsFromTheTopRow) {
  const auto sprite = Sprite::Decode("icon", EncodePng(2, 2, kPixels));
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->size(), Vec2(2, 2));
  EXPECT_EQ(sprite->pixels(), kPixels);
  EXPECT_EQ(sprite->Pixel(1, 0), Vec4(0, 1, 0, 1));
  EXPECT_NEAR(sprite->Pixel(1, 1).a, 128.0f / 255.0f, 1e-6f);
  EXPECT_EQ(sprite->Pixel(5, 0), Vec4(0.0f));
}

TEST(Sprites, DamagedOrOversizedFilesAreRefusedWithAReason) {
  std::vector<uint8_t> png = EncodePng(2, 2, kPixels);
  std::vector<uint8_t> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
  std::vector<uint8_t> huge = png;
  // The width sits at bytes 16 to 19, high byte first, after the 8-byte signature and the header
  // chunk's length and type. The next chunk's length starts at 33, past the header's 13 data bytes
  // and its checksum.
  huge[16] = 0x00, huge[17] = 0x01, huge[18] = 0x00, huge[19] = 0x00;  // width 65536 in the header
  // The chunk after the header claims a gigabyte: the decoder would grow its buffer to that first.
  std::vector<uint8_t> longChunk = png;
  longChunk[33] = 0x40, longChunk[34] = 0x00, longChunk[35] = 0x00, longChunk[36] = 0x00;
  // Another format under a PNG's name: the decoder's reader of it runs past this one's buffer.
  const std::string ppm = "P6 1125  6 1125  55\n\1\2\3";
  std::vector<uint8_t> justOver = png;
  justOver[16] = 0x00, justOver[17] = 0x00, justOver[18] = 0x10, justOver[19] = 0x01;  // width 4097
  // A bare 54-byte bitmap header that claims 8000 x 6500 pixels: 208 MB if it were decoded.
  std::vector<uint8_t> bitmap(54, 0);
  // Writes the low byte first, as bitmap headers store numbers, the reverse of PNG.
  auto put = [&](size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) bitmap[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
  };
  bitmap[0] = 'B', bitmap[1] = 'M';
  put(2, 54, 4), put(10, 54, 4), put(14, 40, 4), put(18, 8000, 4), put(22, 6500, 4), put(26, 1, 2), put(28, 32, 2);
  const std::vector<std::vector<uint8_t>> damaged = {{},        {'n', 'o', 't', ' ', 'p', 'n', 'g'}, truncated, huge, longChunk,
                                                     justOver, bitmap, std::vector<uint8_t>(ppm.begin(), ppm.end())};
  for (const auto& file : damaged) {
    std::string error;
    EXPECT_FALSE(Sprite::Decode("bad", file, &error));
    EXPECT_FALSE(error.empty());
  }
  std::string error;
  EXPECT_FALSE(Sprite::Decode("bitmap", bitmap, &error));
  // The exact text tells which check refused: the format is judged before the size, or 8000 x 6500
  // would be reported as out of range.
  EXPECT_EQ(error, "damaged picture (not a PNG file)");
  EXPECT_FALSE(Sprite::Decode("wide", justOver, &error));
  EXPECT_EQ(error, "picture of 4097x2 pixels is out of range") << "measured, not decoded";
}

TEST(Sprites, CreateChecksThatThePixelsFillThePicture) {
  testing_support::TestWorld world;
  EXPECT_TRUE(Sprite::Create("ok", 2, 2, kPixels));
  // 3x2 needs 24 bytes and gets 16. The 0x0 picture below has its matching zero bytes and is
  // refused all the same.
  EXPECT_FALSE(Sprite::Create("short", 3, 2, kPixels));
  EXPECT_FALSE(Sprite::Create("empty", 0, 0, {}));
  EXPECT_EQ(world.log().CountLevel(LogLevel::Error), 2);
}

TEST(Sprites, LoadReadsPngResourcesOnceAndWarnsAboutMissingOrDamagedOnes) {
  testing_support::TestWorld world;
  // The resource root is shared state, so it is kept here and put back at the end for later tests.
  const std::string previousRoot = Resources::Root();
  const std::string root = testing_support::MakeTempDir("rg-sprites");
  Resources::SetRoot(root);
  ASSERT_TRUE(MakeDirectories(root + "/Icons/Alder"));
  const std::vector<uint8_t> png = EncodePng(2, 2, kPixels);
  // The dots in the name must not be taken for an extension: Load() gets it without .png and still
  // has to find this file.
  ASSERT_TRUE(WriteFileAtomic(root + "/Icons/Alder/com.example.game.png", std::string(png.begin(), png.end())));
  ASSERT_TRUE(WriteFileAtomic(root + "/Icons/broken.png", "PNG? no"));

  const auto icon = Sprite::Load("Icons/Alder/com.example.game");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width(), 2);
  EXPECT_EQ(Sprite::Load("Icons/Alder/com.example.game"), icon);  // shared while in use
  EXPECT_FALSE(Sprite::Load("Icons/Alder/missing"));
  EXPECT_FALSE(Sprite::Load("Icons/broken"));
  EXPECT_FALSE(Sprite::Load("../outside"));
  EXPECT_EQ(world.log().CountLevel(LogLevel::Warning), 3);
  EXPECT_TRUE(world.log().Contains("Icons/broken"));

  Resources::SetRoot(previousRoot);
  testing_support::RemoveTree(root);
}

}  // namespace
