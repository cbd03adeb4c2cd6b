/*
 * Checks EngStretchBlt's scaling into 1-bit targets. It covers half-toning against a device's
 * screen table, anchoring the screen at the brush origin, mirroring, the shrink modes, refused
 * formats, and a pixel-exact one-to-one rule over randomized screens, sources and clips.
 * HalftoneDevice registers a user screen on a fresh device and keeps that device as the thread's
 * current one while it lives, so blits made during its lifetime half-tone with that table. Its
 * Density and Threshold recompute the expected results on their own. ScreenRows is checked
 * separately against Screen::At over a very wide span.
 */
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "platform/gdi/halftone.h"

#include "tests/platform_gdi/bitmaps.h"

namespace marvo::test {
namespace {

using gdi::Bitmap;

// A device with its own half-tone screen table, by default 4 x 4 of the thresholds 8, 24, ... 248.
class HalftoneDevice {
 public:
  HalftoneDevice()
      : HalftoneDevice(4, 4, {8, 136, 40, 168, 200, 72, 232, 104, 56, 184, 24, 152, 248, 120, 216, 88}) {}
  // Members are initialized in declaration order, so the device exists before scope_ takes it.
  // screen_ owns the table that pHTPatA points at, for as long as the device lives.
  HalftoneDevice(int width, int height, std::vector<BYTE> thresholds)
      : width_(width), height_(height), screen_(std::move(thresholds)), hdev_(gdi::CreateDevice()), scope_(hdev_) {
    GDIINFO caps{};
    caps.ulHTPatternSize = HT_PATSIZE_USER;
    caps.cxHTPat = width;
    caps.cyHTPat = height;
    caps.pHTPatA = screen_.data();
    gdi::SetDeviceCaps(hdev_, caps);
  }
  ~HalftoneDevice() { gdi::DeleteDevice(hdev_); }
  // The share of the screen's cells that a flat grey g blackens.
  double Density(int g) const {
    int black = 0;
    // A cell turns black when the grey is below its threshold. With the default thresholds 8, 24
    // ... 248, grey 128 is below 8 of the 16, a density of 0.5.
    for (BYTE t : screen_) black += g < t;
    return static_cast<double>(black) / screen_.size();
  }
  // The threshold at page pixel (x, y) for a screen cell starting at `origin`.
  BYTE Threshold(LONG x, LONG y, POINTL origin) const {
    // The double modulo keeps the index in [0, width) for negative offsets: x 0 with origin.x 1
    // and width 4 gives (-1 % 4 + 4) % 4 = 3.
    const LONG cx = ((x - origin.x) % width_ + width_) % width_, cy = ((y - origin.y) % height_ + height_) % height_;
    return screen_[cy * width_ + cx];
  }

 private:
  int width_, height_;
  std::vector<BYTE> screen_;
  HDEV hdev_;
  gdi::DeviceScope scope_;
};

// Blits the whole source into dstRect, with no clip or colour translation, and passes origin as
// the brush origin that anchors the screen.
bool Stretch(const Bitmap& dst, const Bitmap& src, RECTL dstRect, ULONG mode, POINTL origin = {0, 0}) {
  RECTL srcRect{0, 0, src.Width(), src.Height()};
  return EngStretchBlt(dst.Obj(), src.Obj(), nullptr, nullptr, nullptr, nullptr, &origin, &dstRect, &srcRect, nullptr,
                       mode);
}

TEST(EngStretchBlt, FlatGreyGetsTheScreensDensity) {
  HalftoneDevice device;
  for (int g : {0, 30, 100, 128, 200, 250, 255}) {
    Bitmap src({64, 64}, BMF_8BPP), dst({64, 64}, BMF_1BPP);
    for (LONG y = 0; y < 64; ++y) std::fill_n(src.Line(y), 64, static_cast<BYTE>(g));
    ASSERT_TRUE(Stretch(dst, src, {0, 0, 64, 64}, HALFTONE));
    // A 64 x 64 flat grey covers whole 4 x 4 cells, so every threshold is seen equally often and
    // the black share equals the density exactly.
    EXPECT_DOUBLE_EQ(BlackShare(dst, {0, 0, 64, 64}), device.Density(g)) << g;
  }
}

TEST(EngStretchBlt, ColourImageIsHalftonedNotThresholded) {
  HalftoneDevice device;
  // Orange, grey level (77 * 230 + 151 * 120 + 28 * 40) / 256 = 144: a threshold would give all
  // white, the screen gives the mix its level asks for, at one-to-one size and when enlarged.
  Bitmap src({16, 16}, BMF_24BPP);
  for (LONG y = 0; y < 16; ++y) {
    for (LONG x = 0; x < 16; ++x) {
      BYTE* p = src.Line(y) + x * 3;
      p[0] = 40, p[1] = 120, p[2] = 230;
    }
  }
  for (LONG size : {16, 48}) {
    Bitmap dst({size, size}, BMF_1BPP);
    ASSERT_TRUE(Stretch(dst, src, {0, 0, size, size}, HALFTONE));
    // 48 is also a multiple of 4, so the enlarged copy still covers whole screen cells.
    EXPECT_DOUBLE_EQ(BlackShare(dst, {0, 0, size, size}), device.Density(144)) << size;
  }
}

TEST(EngStretchBlt, ScreenFollowsTheBrushOrigin) {
  HalftoneDevice device;
  Bitmap src({8, 8}, BMF_8BPP), whole({8, 8}, BMF_1BPP), shifted({8, 8}, BMF_1BPP);
  for (LONG y = 0; y < 8; ++y) std::fill_n(src.Line(y), 8, BYTE{128});
  ASSERT_TRUE(Stretch(whole, src, {0, 0, 8, 8}, HALFTONE));
  // Origin (-1, -2) shifts the screen so that shifted's (x, y) sees the threshold of whole's (x +
  // 1, y + 2). The loops stop one column and two rows short to stay inside whole.
  ASSERT_TRUE(Stretch(shifted, src, {0, 0, 8, 8}, HALFTONE, {-1, -2}));
  for (LONG y = 0; y < 6; ++y) {
    for (LONG x = 0; x < 7; ++x) ASSERT_EQ(Pixel(shifted, x, y), Pixel(whole, x + 1, y + 2));
  }
}

TEST(EngStretchBlt, ScalesAndMirrorsOneBitImages) {
  Bitmap src({2, 2}, BMF_1BPP), dst({4, 4}, BMF_1BPP), mirrored({4, 4}, BMF_1BPP);
  // Only the top-left source pixel is black. Scaled by two it becomes the top-left 2 x 2 block,
  // and the rectangle given right to left mirrors that block to the top-right.
  SetPixel(src, 0, 0, 0), SetPixel(src, 1, 0, 1), SetPixel(src, 0, 1, 1), SetPixel(src, 1, 1, 1);
  ASSERT_TRUE(Stretch(dst, src, {0, 0, 4, 4}, COLORONCOLOR));
  ASSERT_TRUE(Stretch(mirrored, src, {4, 0, 0, 4}, COLORONCOLOR));
  for (LONG y = 0; y < 4; ++y) {
    for (LONG x = 0; x < 4; ++x) {
      EXPECT_EQ(Pixel(dst, x, y), x < 2 && y < 2 ? 0 : 1) << x << "," << y;
      EXPECT_EQ(Pixel(mirrored, x, y), x >= 2 && y < 2 ? 0 : 1) << x << "," << y;
    }
  }
}

TEST(EngStretchBlt, ShrinkingKeepsTheModesMeaning) {
  // A 1-bit line of one black pixel in four, shrunk four to one.
  Bitmap src({16, 1}, BMF_1BPP), onWhite({4, 1}, BMF_1BPP), onBlack({4, 1}, BMF_1BPP);
  Fill(src, 0xFF);
  // Black at x 1, 5, 9 and 13, one pixel in each group of four.
  for (LONG x = 0; x < 16; x += 4) SetPixel(src, x + 1, 0, 0);
  // Since 0 is black, BLACKONWHITE lets any black pixel in a merged group win, while WHITEONBLACK
  // lets white win.
  ASSERT_TRUE(Stretch(onWhite, src, {0, 0, 4, 1}, BLACKONWHITE));
  ASSERT_TRUE(Stretch(onBlack, src, {0, 0, 4, 1}, WHITEONBLACK));
  for (LONG x = 0; x < 4; ++x) {
    EXPECT_EQ(Pixel(onWhite, x, 0), 0);  // the black pixel survives
    EXPECT_EQ(Pixel(onBlack, x, 0), 1);  // the white ones win
  }
}

TEST(EngStretchBlt, RefusesWhatItCannotDraw) {
  // A 16-bit source is refused as not supported, and an 8-bit target as an invalid parameter.
  Bitmap src({4, 4}, BMF_16BPP), dst({4, 4}, BMF_1BPP), grey({4, 4}, BMF_8BPP);
  SetLastError(0);
  EXPECT_FALSE(Stretch(dst, src, {0, 0, 4, 4}, HALFTONE));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  EXPECT_FALSE(Stretch(grey, dst, {0, 0, 4, 4}, HALFTONE));  // only 1-bit targets
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// One source pixel per target pixel: each target pixel inside the clip turns white where the
// source level reaches the screen's threshold at the pixel's place relative to the screen origin,
// black where it does not; every pixel outside, or whose source pixel is off the source bitmap,
// keeps its bit.
TEST(EngStretchBlt, OneToOneFollowsThePixelRule) {
  enum Source { kGrey, kGreyPalette, kColour };
  struct Case {
    const char* name;
    int screenWidth, screenHeight;
    POINTL origin;
    RECTL dst;
    POINTL srcAt;  // source pixel of the dst rectangle's top-left
    std::vector<RECTL> clip;
    Source source;
    ULONG mode;
    bool mirrored = false;  // the target rectangle given right to left
  };
  const Case cases[] = {
      {"whole lines, device's 16 screen", 16, 16, {0, 0}, {0, 0, 320, 40}, {0, 0}, {}, kGrey, HALFTONE},
      {"unaligned ends, 28 screen, strip from line 17", 28, 28, {-5, 13}, {3, 2, 293, 37}, {11, 17}, {}, kGrey,
       HALFTONE},
      {"within one byte, far origin", 28, 28, {1000, -77}, {9, 0, 14, 40}, {40, 3}, {}, kGrey, HALFTONE},
      {"clip rectangles", 16, 16, {3, 7}, {1, 1, 319, 39}, {5, 9},
       {{0, 0, 70, 20}, {130, 10, 201, 40}, {250, 5, 251, 6}, {64, 21, 256, 22}}, kGrey, HALFTONE},
      {"odd screen, target past the bitmap's edges", 5, 3, {2, 1}, {-20, -3, 330, 45}, {5, 10}, {}, kGrey,
       HALFTONE},
      {"source partly off the bitmap", 16, 16, {0, 0}, {10, 0, 200, 40}, {-13, -4}, {}, kGrey, HALFTONE},
      {"grey through a palette", 28, 28, {7, 0}, {5, 0, 301, 40}, {0, 2}, {}, kGreyPalette, HALFTONE},
      {"colour source", 16, 16, {0, 5}, {7, 3, 250, 30}, {1, 1}, {}, kColour, HALFTONE},
      {"cut at mid-grey", 16, 16, {0, 0}, {3, 0, 317, 40}, {2, 30}, {{0, 0, 200, 30}}, kGrey, COLORONCOLOR},
      {"mirrored", 28, 28, {4, 4}, {6, 0, 301, 40}, {3, 5}, {}, kGrey, HALFTONE, true},
  };
  // The fixed seed draws the same tables and pixels on every run.
  std::mt19937 random(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> table(static_cast<size_t>(c.screenWidth) * c.screenHeight);
    for (BYTE& t : table) t = static_cast<BYTE>(random());
    // Forces threshold 0, which every level reaches, and 255, which only level 255 reaches, into
    // the table.
    table[0] = 0, table[1] = 255;
    HalftoneDevice device(c.screenWidth, c.screenHeight, table);

    const ULONG format = c.source == kColour ? BMF_24BPP : BMF_8BPP;
    Bitmap src({360, 80}, format), dst({320, 40}, BMF_1BPP);
    const LONG bytesPerPixel = c.source == kColour ? 3 : 1;
    for (LONG y = 0; y < src.Height(); ++y) {
      for (LONG i = 0; i < src.Width() * bytesPerPixel; ++i) src.Line(y)[i] = static_cast<BYTE>(random());
    }
    FillRandom(dst, random());
    std::vector<ULONG> palette(256);
    // Index i maps to an inverted grey with the low four bits of i XORed into the green byte, so a
    // grey read through the palette differs from the raw index.
    for (ULONG i = 0; i < 256; ++i) palette[i] = (255 - i) * 0x010101u ^ (i & 0x0F) << 8;
    XLATEOBJ xlate{0, XO_TABLE, 0, 0, 256, palette.data()};
    const auto level = [&](LONG x, LONG y) -> BYTE {
      const BYTE* p = src.Line(y) + x * bytesPerPixel;
      if (c.source == kGrey) return p[0];
      if (c.source == kGreyPalette) return gdi::GreyOf(palette[p[0]]);
      // 24-bit pixels are stored as blue, green, red, so they are repacked as 0xRRGGBB for GreyOf.
      return gdi::GreyOf((uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0]);
    };

    std::vector<std::vector<int>> expected(dst.Height(), std::vector<int>(dst.Width()));
    for (LONG y = 0; y < dst.Height(); ++y) {
      for (LONG x = 0; x < dst.Width(); ++x) {
        // The source column counts from the target's left edge, or from its right edge when
        // mirrored. For example, mirrored with right 301, x 300 reads srcAt.x + 0.
        const LONG sx = c.srcAt.x + (c.mirrored ? c.dst.right - 1 - x : x - c.dst.left), sy = c.srcAt.y + y - c.dst.top;
        bool inside = x >= c.dst.left && x < c.dst.right && y >= c.dst.top && y < c.dst.bottom && sx >= 0 &&
                      sx < src.Width() && sy >= 0 && sy < src.Height();
        if (!c.clip.empty()) {
          bool inClip = false;
          for (const RECTL& r : c.clip) inClip = inClip || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
          inside = inside && inClip;
        }
        // COLORONCOLOR is expected to cut at a flat 128 instead of the screen.
        const BYTE threshold = c.mode == HALFTONE ? device.Threshold(x, y, c.origin) : BYTE{128};
        // Pixels that are not drawn keep the random bit dst already has.
        expected[y][x] = inside ? level(sx, sy) >= threshold : Pixel(dst, x, y);
      }
    }

    RECTL dstRect = c.dst;
    if (c.mirrored) std::swap(dstRect.left, dstRect.right);
    // The source rectangle is the same size as the target, one source pixel per target pixel, and
    // it may reach past the source bitmap.
    RECTL srcRect{c.srcAt.x, c.srcAt.y, c.srcAt.x + (c.dst.right - c.dst.left),
                  c.srcAt.y + (c.dst.bottom - c.dst.top)};
    POINTL origin = c.origin;
    gdi::Clip clip(c.clip);
    // The clip is passed only when the case has rectangles, and the translation only for the
    // palette source.
    ASSERT_TRUE(EngStretchBlt(dst.Obj(), src.Obj(), nullptr, c.clip.empty() ? nullptr : clip.Obj(),
                              c.source == kGreyPalette ? &xlate : nullptr, nullptr, &origin, &dstRect, &srcRect,
                              nullptr, c.mode));
    for (LONG y = 0; y < dst.Height(); ++y) {
      for (LONG x = 0; x < dst.Width(); ++x) ASSERT_EQ(Pixel(dst, x, y), expected[y][x]) << x << "," << y;
    }
  }
}

// Spans too wide to keep every row of the screen laid out share slots; rows coming back in any
// order still hold the screen's thresholds.
TEST(ScreenRows, WideSpansReuseTheirSlotsCorrectly) {
  const gdi::Screen screen = gdi::ClusteredScreen(28);
  const POINTL origin{-3, 11};
  const LONG left = 5, right = 400005;
  // A 28-wide screen over a span of 400000 pixels starting at x 5.
  gdi::ScreenRows rows(screen, origin, left, right);
  // Rows are asked for out of order, repeated and negative, and each must still match screen.At.
  for (LONG y : {0, 1, 27, 28, 40, 3, 31, 29, 0, -9, 200}) {
    const uint8_t* row = rows.Row(y);
    // Columns at both ends of the span and on either side of a cell boundary 28 pixels in.
    for (LONG x : {left, left + 1, left + 27, left + 28, 123457, right - 1}) {
      ASSERT_EQ(row[x - left], screen.At(x, y, origin)) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace marvo::test
