#include <gtest/gtest.h>

#include "tests/platform_gdi/bitmaps.h"

namespace marvo::test {
namespace {

using gdi::Bitmap;

// A device whose half-tone screen is a 4 x 4 table of the thresholds 8, 24, ... 248.
class HalftoneDevice {
 public:
  HalftoneDevice() : hdev_(gdi::CreateDevice()), scope_(hdev_) {
    GDIINFO caps{};
    caps.ulHTPatternSize = HT_PATSIZE_USER;
    caps.cxHTPat = caps.cyHTPat = 4;
    caps.pHTPatA = screen_;
    gdi::SetDeviceCaps(hdev_, caps);
  }
  ~HalftoneDevice() { gdi::DeleteDevice(hdev_); }
  // The share of the screen's cells that a flat grey g blackens.
  double Density(int g) const {
    int black = 0;
    for (BYTE t : screen_) black += g < t;
    return black / 16.0;
  }

 private:
  BYTE screen_[16] = {8, 136, 40, 168, 200, 72, 232, 104, 56, 184, 24, 152, 248, 120, 216, 88};
  HDEV hdev_;
  gdi::DeviceScope scope_;
};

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
    EXPECT_DOUBLE_EQ(BlackShare(dst, {0, 0, size, size}), device.Density(144)) << size;
  }
}

TEST(EngStretchBlt, ScreenFollowsTheBrushOrigin) {
  HalftoneDevice device;
  Bitmap src({8, 8}, BMF_8BPP), whole({8, 8}, BMF_1BPP), shifted({8, 8}, BMF_1BPP);
  for (LONG y = 0; y < 8; ++y) std::fill_n(src.Line(y), 8, BYTE{128});
  ASSERT_TRUE(Stretch(whole, src, {0, 0, 8, 8}, HALFTONE));
  ASSERT_TRUE(Stretch(shifted, src, {0, 0, 8, 8}, HALFTONE, {-1, -2}));
  for (LONG y = 0; y < 6; ++y) {
    for (LONG x = 0; x < 7; ++x) ASSERT_EQ(Pixel(shifted, x, y), Pixel(whole, x + 1, y + 2));
  }
}

TEST(EngStretchBlt, ScalesAndMirrorsOneBitImages) {
  Bitmap src({2, 2}, BMF_1BPP), dst({4, 4}, BMF_1BPP), mirrored({4, 4}, BMF_1BPP);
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
  for (LONG x = 0; x < 16; x += 4) SetPixel(src, x + 1, 0, 0);
  ASSERT_TRUE(Stretch(onWhite, src, {0, 0, 4, 1}, BLACKONWHITE));
  ASSERT_TRUE(Stretch(onBlack, src, {0, 0, 4, 1}, WHITEONBLACK));
  for (LONG x = 0; x < 4; ++x) {
    EXPECT_EQ(Pixel(onWhite, x, 0), 0);  // the black pixel survives
    EXPECT_EQ(Pixel(onBlack, x, 0), 1);  // the white ones win
  }
}

TEST(EngStretchBlt, RefusesWhatItCannotDraw) {
  Bitmap src({4, 4}, BMF_16BPP), dst({4, 4}, BMF_1BPP), grey({4, 4}, BMF_8BPP);
  SetLastError(0);
  EXPECT_FALSE(Stretch(dst, src, {0, 0, 4, 4}, HALFTONE));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  EXPECT_FALSE(Stretch(grey, dst, {0, 0, 4, 4}, HALFTONE));  // only 1-bit targets
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
}  // namespace marvo::test
