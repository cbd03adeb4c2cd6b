// Gradients, alpha blends, transparent and parallelogram transfers, half-toned onto 1-bit pages.
#include "tests/platform_gdi/engine_fixture.h"

namespace marvo::test {
namespace {

using BlendTest = EngineTest;
using gdi::Bitmap;

TEST_F(BlendTest, HorizontalGradientDarkensAcross) {
  // Black at (0, 0) and near-white at (100, 40); GRADIENT_FILL_RECT_H varies the colour from left
  // to right.
  TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {100, 40, 0xFF00, 0xFF00, 0xFF00, 0}};
  GRADIENT_RECT r{0, 1};
  ASSERT_TRUE(EngGradientFill(page_.Obj(), nullptr, nullptr, v, 2, &r, 1, nullptr, nullptr, GRADIENT_FILL_RECT_H));
  const double left = BlackShare(page_, {0, 0, 20, 40}), middle = BlackShare(page_, {40, 0, 60, 40}),
               right = BlackShare(page_, {80, 0, 100, 40});
  EXPECT_GT(left, 0.8);
  EXPECT_NEAR(middle, 0.5, 0.1);
  EXPECT_LT(right, 0.2);
  EXPECT_EQ(BlackOutside({0, 0, 100, 40}), 0);
  // Vertex index 2 is past the two vertices given, so the call fails.
  GRADIENT_RECT bad{0, 2};
  EXPECT_FALSE(EngGradientFill(page_.Obj(), nullptr, nullptr, v, 2, &bad, 1, nullptr, nullptr, GRADIENT_FILL_RECT_V));
}

TEST_F(BlendTest, TriangleGradientStaysInsideItsTriangle) {
  FillRandom(page_, 3);
  Bitmap before({100, 100}, BMF_1BPP);
  // 16 bytes per row hold the 100 pixels of each row.
  for (LONG y = 0; y < 100; ++y) std::copy(page_.Line(y), page_.Line(y) + 16, before.Line(y));
  // All three vertices are black, so the whole triangle must be black.
  TRIVERTEX v[3] = {{10, 10, 0, 0, 0, 0}, {90, 10, 0, 0, 0, 0}, {10, 90, 0, 0, 0, 0}};
  GRADIENT_TRIANGLE t{0, 1, 2};
  ASSERT_TRUE(EngGradientFill(page_.Obj(), nullptr, nullptr, v, 3, &t, 1, nullptr, nullptr, GRADIENT_FILL_TRIANGLE));
  EXPECT_EQ(BlackShare(page_, {12, 12, 40, 40}), 1.0);                  // inside: black
  EXPECT_EQ(Pixel(page_, 80, 80), Pixel(before, 80, 80));               // outside: untouched
  EXPECT_EQ(Pixel(page_, 95, 5), Pixel(before, 95, 5));
}

TEST_F(BlendTest, HalfAlphaWhiteOverBlackIsHalfGrey) {
  Fill(page_, 0x00);
  Bitmap white({10, 10}, BMF_8BPP);
  Fill(white, 0xFF);
  RECTL dst{0, 0, 40, 40}, src{0, 0, 10, 10};
  // SourceConstantAlpha 128 blends about half of the source, with no per-pixel alpha.
  BLENDOBJ blend{{AC_SRC_OVER, 0, 128, 0}};
  ASSERT_TRUE(EngAlphaBlend(page_.Obj(), white.Obj(), nullptr, nullptr, &dst, &src, &blend));
  EXPECT_NEAR(BlackShare(page_, dst), 0.5, 0.07);
  // The 10x10 source is stretched to 40x40; the rest of the page stays black.
  EXPECT_EQ(BlackShare(page_, {40, 0, 100, 100}), 1.0);
  blend.BlendFunction.SourceConstantAlpha = 0;  // keeps the destination
  Fill(page_, 0x00);
  ASSERT_TRUE(EngAlphaBlend(page_.Obj(), white.Obj(), nullptr, nullptr, &dst, &src, &blend));
  EXPECT_EQ(BlackShare(page_, dst), 1.0);
}

TEST_F(BlendTest, TransparentColourKeepsTheDestination) {
  Bitmap src({4, 1}, BMF_8BPP);
  const BYTE indices[4] = {0, 7, 0, 7};  // 7 is transparent, 0 black
  std::copy(indices, indices + 4, src.Line(0));
  RECTL dst{0, 0, 8, 2}, whole{0, 0, 4, 1};
  // The 4x1 source is stretched to 8x2. x 0-1 and 4-5 get black index 0, x 2-3 and 6-7 keep the
  // page under index 7, and x 8 lies outside dst.
  ASSERT_TRUE(EngTransparentBlt(page_.Obj(), src.Obj(), nullptr, nullptr, &dst, &whole, 7, 0));
  std::string row;
  for (LONG x = 0; x < 9; ++x) row += Pixel(page_, x, 1) ? '.' : '#';
  EXPECT_EQ(row, "##..##...");
}

TEST_F(BlendTest, ParallelogramMapsTheSource) {
  Bitmap black({10, 10}, BMF_1BPP);  // zero-filled: black
  RECTL src{0, 0, 10, 10};
  // A square turned on its side: top-left corner at (50, 20), top edge going down-right.
  POINTFIX corners[3] = {{50 * 16, 20 * 16}, {70 * 16, 40 * 16}, {30 * 16, 40 * 16}};
  ASSERT_TRUE(EngPlgBlt(page_.Obj(), black.Obj(), nullptr, nullptr, nullptr, nullptr, nullptr, corners, &src, nullptr,
                        HALFTONE));
  // The centre of the diamond (50, 20), (70, 40), (50, 60), (30, 40).
  EXPECT_EQ(Pixel(page_, 50, 40), 0);  // the centre
  EXPECT_EQ(Pixel(page_, 32, 22), 1);  // outside the diamond, inside its box
  EXPECT_EQ(BlackOutside({29, 19, 72, 62}), 0);
  const double share = BlackShare(page_, {30, 20, 70, 60});
  EXPECT_NEAR(share, 0.5, 0.05);  // a diamond fills half its box
}

}  // namespace
}  // namespace marvo::test
