#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <vector>

#include "tools/inputs/image_file.h"

namespace marvo::inputs {
namespace {

// A PNG of the pixels in the given libpng format, made with libpng's writer.
std::vector<uint8_t> MakePng(int width, int height, uint32_t format, const std::vector<uint8_t>& pixels) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = width;
  png.height = height;
  png.format = format;
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), 0, nullptr));
  std::vector<uint8_t> out(size);
  EXPECT_TRUE(png_image_write_to_memory(&png, out.data(), &size, 0, pixels.data(), 0, nullptr));
  out.resize(size);
  return out;
}

TEST(Png, GreyStaysGreyAndColourBecomesBgr) {
  std::string error;
  const Image grey = DecodePng(MakePng(3, 1, PNG_FORMAT_GRAY, {0, 128, 255}), &error);
  ASSERT_NE(grey, nullptr) << error;
  EXPECT_EQ(grey->Obj()->iBitmapFormat, BMF_8BPP);
  EXPECT_EQ(grey->Line(0)[1], 128);

  // Opaque red, then fully transparent black, which lands on white paper.
  const Image colour = DecodePng(MakePng(2, 1, PNG_FORMAT_RGBA, {255, 0, 0, 255, 0, 0, 0, 0}), &error);
  ASSERT_NE(colour, nullptr) << error;
  ASSERT_EQ(colour->Obj()->iBitmapFormat, BMF_24BPP);
  const BYTE* p = colour->Line(0);
  EXPECT_EQ(std::vector<int>(p, p + 6), (std::vector<int>{0, 0, 255, 255, 255, 255}));
}

TEST(Png, RejectsTruncatedAndOversizedImages) {
  std::vector<uint8_t> png = MakePng(40, 40, PNG_FORMAT_GRAY, std::vector<uint8_t>(1600, 7));
  std::string error;
  std::vector<uint8_t> truncated(png.begin(), png.begin() + png.size() - 30);
  EXPECT_EQ(DecodePng(truncated, &error), nullptr);
  EXPECT_NE(error.find("damaged"), std::string::npos) << error;

  // The header claims 200000 x 40 pixels (with a correct checksum): refused before reading on.
  std::vector<uint8_t> wide = png;
  const size_t ihdr = 12;  // chunk type, after the signature and the chunk length
  wide[ihdr + 4] = 0, wide[ihdr + 5] = 0x03, wide[ihdr + 6] = 0x0D, wide[ihdr + 7] = 0x40;
  const uLong crc = crc32(0, wide.data() + ihdr, 17);
  for (int i = 0; i < 4; ++i) wide[ihdr + 17 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  EXPECT_EQ(DecodePng(wide, &error), nullptr);
  EXPECT_NE(error.find("too large"), std::string::npos) << error;

  EXPECT_EQ(DecodePng(std::vector<uint8_t>{0x89, 'P', 'N', 'G'}, &error), nullptr);
  EXPECT_NE(error.find("not a readable PNG"), std::string::npos) << error;
}

}  // namespace
}  // namespace marvo::inputs
