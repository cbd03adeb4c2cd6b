/*
 * Tests EngBitBlt and EngCopyBits on 1-bit bitmaps against pixel models built with the helpers in
 * bitmaps.h. Rop3 gives the expected pixel for any raster operation from its pattern, source and
 * destination bits. The other tests cover pattern brushes tiled from an origin, a mask choosing
 * between two operations, clip rectangles, turning grey and colour sources into black and white,
 * and refusing a missing source.
 */
#include <gtest/gtest.h>

#include "tests/platform_gdi/bitmaps.h"

namespace marvo::test {
namespace {

using gdi::Bitmap;

// Takes the result from the low byte of the raster operation, indexed by the pattern, source and
// destination bits. For example, p=1, s=0, d=1 picks bit 5 (binary 101).
int Rop3(uint8_t rop, int p, int s, int d) { return (rop >> ((p << 2) | (s << 1) | d)) & 1; }

// Every raster operation against a pixel-by-pixel model, on a target rectangle and source point
// that sit across 32-pixel word boundaries; pixels outside the rectangle must not change.
TEST(EngBitBlt, RasterOperationsMatchThePixelModel) {
  struct Case {
    ROP4 rop;
    ULONG brush;
  };
  // The brush value is a solid brush; only its low bit enters the model.
  const Case cases[] = {{ROP4_SRCCOPY, 1},  {ROP4_NOTSRCCOPY, 1}, {ROP4_SRCAND, 1},    {ROP4_SRCPAINT, 1},
                        {ROP4_SRCINVERT, 1}, {ROP4_PATCOPY, 0},   {ROP4_PATINVERT, 0}, {ROP4_DSTINVERT, 0},
                        {ROP4_BLACKNESS, 0}, {ROP4_WHITENESS, 0}, {0xB8B8, 0},         {0xE2E2, 1}};
  for (const Case& c : cases) {
    // before gets the same seed as dst, so it keeps dst's starting pixels to compare against.
    Bitmap dst({75, 6}, BMF_1BPP), src({70, 6}, BMF_1BPP), before({75, 6}, BMF_1BPP);
    FillRandom(dst, 1);
    FillRandom(before, 1);
    FillRandom(src, 2);
    gdi::Brush brush(c.brush);
    // The target runs x 5..69 and the source starts at x 3, both off 32-pixel word boundaries.
    RECTL rect{5, 1, 69, 5};
    POINTL srcPoint{3, 0};
    ASSERT_TRUE(EngBitBlt(dst.Obj(), src.Obj(), nullptr, nullptr, nullptr, &rect, &srcPoint, nullptr, brush.Obj(),
                          nullptr, c.rop));
    for (LONG y = 0; y < 6; ++y) {
      for (LONG x = 0; x < 75; ++x) {
        const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
        const int d = Pixel(before, x, y);
        // The source pixel for target (x, y) is srcPoint plus (x - 5, y - 1), which is (x - 2, y -
        // 1); target (5, 1) reads source (3, 0).
        const int want = inside ? Rop3(c.rop & 0xFF, c.brush & 1, Pixel(src, x - 2, y - 1), d) : d;
        ASSERT_EQ(Pixel(dst, x, y), want) << std::hex << c.rop << std::dec << " at " << x << "," << y;
      }
    }
  }
}

TEST(EngBitBlt, PatternXorTwiceRestoresTheDestination) {
  Bitmap dst({100, 20}, BMF_1BPP), before({100, 20}, BMF_1BPP), pattern({8, 8}, BMF_1BPP);
  FillRandom(dst, 7);
  FillRandom(before, 7);
  FillRandom(pattern, 9);
  // A pattern brush built from the 8x8 bitmap for dst's format.
  gdi::Brush brush(pattern, dst.Obj());
  RECTL rect{3, 2, 97, 19};
  // With origin (5, -3), target (10, 4) uses pattern pixel ((10 - 5) % 8, (4 + 3) % 8) = (5, 7).
  POINTL origin{5, -3};
  // XOR with the same pattern twice cancels, so after the loop every pixel, inside the rectangle
  // or not, must equal before.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(EngBitBlt(dst.Obj(), nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, brush.Obj(), &origin,
                          ROP4_PATINVERT));
    if (i == 0) {
      // After one pass the pattern, tiled from the origin, shows through.
      EXPECT_EQ(Pixel(dst, 10, 4), Pixel(before, 10, 4) ^ Pixel(pattern, (10 - 5) % 8, (4 + 3) % 8));
    }
  }
  for (LONG y = 0; y < 20; ++y) {
    for (LONG x = 0; x < 100; ++x) ASSERT_EQ(Pixel(dst, x, y), Pixel(before, x, y));
  }
}

TEST(EngBitBlt, MaskChoosesBetweenTheTwoOperations) {
  // 0xCCAA: where the mask is 1 the destination stays, where it is 0 the source is copied.
  Bitmap dst({40, 1}, BMF_1BPP), src({40, 1}, BMF_1BPP), mask({40, 1}, BMF_1BPP);
  Fill(dst, 0x00);
  Fill(src, 0xFF);
  // The mask bit is set at x 0, 3, 6 and so on.
  for (LONG x = 0; x < 40; ++x) SetPixel(mask, x, 0, x % 3 == 0);
  RECTL rect{0, 0, 40, 1};
  POINTL zero{0, 0};
  ASSERT_TRUE(EngBitBlt(dst.Obj(), src.Obj(), mask.Obj(), nullptr, nullptr, &rect, &zero, &zero, nullptr, nullptr,
                        0xCCAA));
  // At x=0 the mask is 1 and the destination keeps 0; at x=1 the mask is 0 and the source's 1 is
  // copied.
  for (LONG x = 0; x < 40; ++x) EXPECT_EQ(Pixel(dst, x, 0), x % 3 == 0 ? 0 : 1) << x;
}

TEST(EngBitBlt, DrawsOnlyInsideTheClipRectangles) {
  Bitmap dst({64, 10}, BMF_1BPP);
  Fill(dst, 0xFF);
  // A full-height strip at x 0..10 and a band at x 40..64, y 5..8. The fill of x 5..50 lands only
  // where it meets one of them.
  gdi::Clip clip(std::vector<RECTL>{{0, 0, 10, 10}, {40, 5, 64, 8}});
  // Solid black brush on a page filled white.
  gdi::Brush black(0);
  RECTL rect{5, 0, 50, 10};
  ASSERT_TRUE(EngBitBlt(dst.Obj(), nullptr, nullptr, clip.Obj(), nullptr, &rect, nullptr, nullptr, black.Obj(), nullptr,
                        ROP4_PATCOPY));
  for (LONG y = 0; y < 10; ++y) {
    for (LONG x = 0; x < 64; ++x) {
      const bool drawn = (x >= 5 && x < 10) || (x >= 40 && x < 50 && y >= 5 && y < 8);
      ASSERT_EQ(Pixel(dst, x, y), drawn ? 0 : 1) << x << "," << y;
    }
  }
}

TEST(EngBitBlt, GreyAndColourSourcesTakeTheNearerOfBlackAndWhite) {
  for (ULONG format : {BMF_8BPP, BMF_24BPP, BMF_32BPP}) {
    Bitmap src({4, 1}, format), dst({4, 1}, BMF_1BPP);
    // Bytes per pixel: 1, 3 or 4. Each byte of a pixel gets the same level, so colour pixels are
    // neutral greys.
    const int bytes = format == BMF_8BPP ? 1 : format == BMF_24BPP ? 3 : 4;
    // 100 is nearer 0 and 160 nearer 255, so the expected black/white split falls between the
    // second and third pixels.
    const BYTE levels[4] = {0, 100, 160, 255};
    for (int x = 0; x < 4; ++x) std::fill_n(src.Line(0) + x * bytes, bytes, levels[x]);
    RECTL rect{0, 0, 4, 1};
    POINTL zero{0, 0};
    ASSERT_TRUE(EngCopyBits(dst.Obj(), src.Obj(), nullptr, nullptr, &rect, &zero));
    EXPECT_EQ(Pixel(dst, 0, 0), 0);
    EXPECT_EQ(Pixel(dst, 1, 0), 0);
    EXPECT_EQ(Pixel(dst, 2, 0), 1);
    EXPECT_EQ(Pixel(dst, 3, 0), 1);
  }
}

TEST(EngBitBlt, RefusesMissingOperandsAndStaysInsideTheSource) {
  Bitmap dst({32, 4}, BMF_1BPP), src({8, 2}, BMF_1BPP);
  Fill(dst, 0xFF);
  RECTL rect{0, 0, 32, 4};
  SetLastError(0);
  // SRCCOPY needs a source and none is given, so the call fails with ERROR_INVALID_PARAMETER.
  EXPECT_FALSE(EngBitBlt(dst.Obj(), nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, nullptr, nullptr,
                         ROP4_SRCCOPY));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // A source smaller than the rectangle: only the part the source covers is drawn.
  POINTL zero{0, 0};
  ASSERT_TRUE(EngBitBlt(dst.Obj(), src.Obj(), nullptr, nullptr, nullptr, &rect, &zero, nullptr, nullptr, nullptr,
                        ROP4_SRCCOPY));
  // The source is 8x2. (7, 1) lies inside it and gets its black, since a new bitmap is
  // zero-filled. (8, 1) and (0, 2) lie outside it and stay white.
  EXPECT_EQ(Pixel(dst, 7, 1), 0);
  EXPECT_EQ(Pixel(dst, 8, 1), 1);
  EXPECT_EQ(Pixel(dst, 0, 2), 1);
}

}  // namespace
}  // namespace marvo::test
