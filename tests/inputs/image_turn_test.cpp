// Images turned by quarter turns, in every format the decoders make: each pixel lands where the
// turn takes it.
#include <gtest/gtest.h>

#include "tools/inputs/image_file.h"

namespace marvo::inputs {
namespace {

// A pixel's value: a byte of a grey or colour pixel, or a bitmap's bit.
int Pixel(const gdi::Bitmap& image, int bits, LONG x, LONG y, int byte = 0) {
  const BYTE* line = image.Line(y);
  if (bits == 1) return (line[x / 8] >> (7 - x % 8)) & 1;
  return line[x * (bits / 8) + byte];
}

TEST(ImageTurn, EveryPixelLandsWhereTheTurnTakesIt) {
  constexpr LONG kWidth = 11, kHeight = 5;  // a bitmap line of less than a byte's multiple
  for (const auto& [format, bits] : {std::pair{BMF_1BPP, 1}, {BMF_8BPP, 8}, {BMF_24BPP, 24}}) {
    gdi::Bitmap image({kWidth, kHeight}, format);
    ASSERT_TRUE(image.Valid());
    // Every pixel told apart by its place (a bitmap's by a pattern no turn maps onto itself).
    const auto value = [&](LONG x, LONG y, int byte) {
      return bits == 1 ? static_cast<int>((x * 3 + y * 5 + x * y) % 7 < 3) : static_cast<int>((x * 17 + y * 5 + byte) & 0xFF);
    };
    for (LONG y = 0; y < kHeight; ++y)
      for (LONG x = 0; x < kWidth; ++x)
        for (int byte = 0; byte < std::max(1, bits / 8); ++byte) {
          if (bits == 1) {
            if (value(x, y, 0)) image.Line(y)[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
          } else {
            image.Line(y)[x * (bits / 8) + byte] = static_cast<BYTE>(value(x, y, byte));
          }
        }
    for (int turns = 0; turns < 4; ++turns) {
      const Image turned = TurnImage(image, turns);
      ASSERT_NE(turned, nullptr);
      EXPECT_EQ(turned->Width(), turns % 2 ? kHeight : kWidth);
      EXPECT_EQ(turned->Obj()->iBitmapFormat, format);
      // Where the original's pixel (x, y) lies after the clockwise turns.
      for (LONG y = 0; y < kHeight; ++y)
        for (LONG x = 0; x < kWidth; ++x) {
          const POINTL to = turns == 1   ? POINTL{kHeight - 1 - y, x}
                            : turns == 2 ? POINTL{kWidth - 1 - x, kHeight - 1 - y}
                            : turns == 3 ? POINTL{y, kWidth - 1 - x}
                                         : POINTL{x, y};
          for (int byte = 0; byte < std::max(1, bits / 8); ++byte) {
            ASSERT_EQ(Pixel(*turned, bits, to.x, to.y, byte), value(x, y, byte))
                << bits << " bits, " << turns << " turns, pixel " << x << "," << y;
          }
        }
    }
  }
  gdi::Bitmap sixteen({4, 4}, BMF_16BPP);
  EXPECT_EQ(TurnImage(sixteen, 1), nullptr);
}

}  // namespace
}  // namespace marvo::inputs
