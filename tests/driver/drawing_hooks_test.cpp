// The drawing hooks' own work on the band: half-toned images, realized brushes through the
// pattern engine, and strokes on the edge of their clip.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <random>

#include "driver/realized_brush.h"
#include "hook_fixture.h"
#include "printer_fixture.h"
#include "platform/gdi/path.h"

namespace marvo::test {
namespace {

// Sets print quality and Y resolution to the same value, so the device opens at a square
// resolution of `dpi`.
PrintSettings At(int16_t dpi) {
  return SmallPageSettings([&](PrintSettings& r) { r.dm.dmPrintQuality = r.dm.dmYResolution = dpi; });
}

std::unique_ptr<gdi::Bitmap> GreyImage(LONG w, LONG h, uint8_t level) {
  auto image = std::make_unique<gdi::Bitmap>(SIZEL{w, h}, BMF_24BPP);
  // Writing `level` into all three bytes of each 24-bit pixel makes every pixel the same grey;
  // only the `w * 3` pixel bytes of a line are written.
  for (LONG y = 0; y < h; ++y) std::memset(image->Line(y), level, size_t(w) * 3);
  return image;
}

TEST_F(HookTest, GreyImagesAreHalftonedAndCutToTheSource) {
  Open(At(600));
  const auto image = GreyImage(64, 64, 128);
  struct Case {
    const char* name;
    std::function<BOOL(RECTL*, POINTL*)> draw;
  };
  // The same 64 x 64 grey image goes through BitBlt with SRCCOPY, through CopyBits, and through
  // BitBlt with SRCAND; on a white band all three should leave the same half-toned image.
  const Case cases[] = {
      {"source copy", [&](RECTL* r, POINTL* p) {
         return driver::hooks::BitBlt(Device(), image->Obj(), nullptr, nullptr, nullptr, r, p, nullptr, nullptr,
                                      nullptr, ROP4_SRCCOPY);
       }},
      {"copy bits", [&](RECTL* r, POINTL* p) {
         return driver::hooks::CopyBits(Device(), image->Obj(), nullptr, nullptr, r, p);
       }},
      {"source AND, in strips", [&](RECTL* r, POINTL* p) {
         return driver::hooks::BitBlt(Device(), image->Obj(), nullptr, nullptr, nullptr, r, p, nullptr, nullptr,
                                      nullptr, ROP4_SRCAND);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The band is reset to white (1 = white on the band) before each case, so no case sees black
    // left by the one before it, and AND over white leaves just the source.
    std::fill(State().bandBuffer.begin(), State().bandBuffer.end(), 0xFF);
    // The rectangle reaches 36 pixels past the source's right edge.
    RECTL rect{100, 100, 200, 164};
    POINTL from{0, 0};
    ASSERT_TRUE(c.draw(&rect, &from));
    // Mid-grey thresholded would be all white; half-toned it is about half black.
    const double black = double(BlackIn({100, 100, 164, 164})) / (64 * 64);
    EXPECT_GT(black, 0.35);
    EXPECT_LT(black, 0.65);
    // Columns 164 to 200 lie past the source's right edge, so they must stay white even though the
    // rectangle covers them.
    EXPECT_EQ(BlackIn({164, 100, 200, 164}), 0u);
  }
}

TEST_F(HookTest, HatchBrushesUseTheHatchOfTheResolution) {
  struct Case {
    int16_t dpi;
    LONG period;
    LONG thickness;
  };
  // At 300 dpi a horizontal hatch repeats every 8 rows and is 1 row thick; at 600 and 1200 dpi it
  // repeats every 16 rows and is 2 rows thick.
  for (const Case c : {Case{300, 8, 1}, Case{600, 16, 2}, Case{1200, 16, 2}}) {
    SCOPED_TRACE(c.dpi);
    Open(At(c.dpi));
    const auto hatch = gdi::Brush::OfHatch(gdi::HS_HORIZONTAL, 0x000000, 0xFFFFFF, Device());
    RECTL rect{0, 0, 64, 64};
    ASSERT_TRUE(driver::hooks::BitBlt(Device(), nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr,
                                      hatch->Obj(), nullptr, ROP4_PATCOPY));
    for (LONG y = 0; y < 64; ++y) {
      // For example, with period 16 and thickness 2, rows 0, 1, 16, 17 and so on are fully black
      // (all 64 pixels), and every other row is white.
      const uint64_t expected = y % c.period < c.thickness ? 64 : 0;
      ASSERT_EQ(BlackIn({0, y, 64, y + 1}), expected) << "row " << y;
    }
  }
}

class PrintedHatchTest : public PrinterTest {};

TEST_F(PrintedHatchTest, ApplicationsHatchAt600DpiPrintsTheLibrarysHatch) {
  const JobOutput out = PrintPages(At(600), 1, [](HDC dc, int) {
    const HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, RGB(0, 0, 0));
    SelectObject(dc, hatch);
    EXPECT_TRUE(PatBlt(dc, 0, 0, 256, 64, PATCOPY));
    // The stock white brush is selected first so that the hatch is no longer selected into the DC
    // when it is deleted.
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(hatch);
  });
  ASSERT_EQ(out.pages.size(), 1u);
  const auto& page = out.pages[0];
  for (uint32_t y = 0; y < 64; ++y) {
    // Each printed line is `lineWidth` bits long; bits are read most significant first, with 1 =
    // black.
    const uint8_t* line = page.bitmap.data() + size_t{y} * (page.lineWidth / 8);
    uint32_t black = 0;
    for (uint32_t x = 0; x < 256; ++x) black += (line[x / 8] >> (7 - x % 8)) & 1;
    ASSERT_EQ(black, y % 16 < 2 ? 256u : 0u) << "row " << y;
  }
}

TEST_F(HookTest, PatternXorTwiceRestoresTheDestinationInsideAComplexClip) {
  Open(At(300));  // at 300 dpi the realized tile is the 8 x 8 pattern repeated
  std::mt19937 rng(5);
  // Random band contents give both bit values everywhere, so a flip is visible whatever the
  // destination holds.
  for (auto& b : State().bandBuffer) b = static_cast<uint8_t>(rng());
  const std::vector<uint8_t> before = State().bandBuffer;
  gdi::Bitmap pattern({8, 8}, BMF_1BPP);
  // The pattern is 8 pixels wide, so the first byte of each 1-bit line holds the whole row.
  for (LONG y = 0; y < 8; ++y) pattern.Line(y)[0] = static_cast<uint8_t>(rng());
  gdi::Brush brush(pattern, Device());
  // Two disjoint rectangles give a clip that no single rectangle can describe.
  const std::vector<RECTL> region{{10, 10, 50, 40}, {60, 20, 131, 90}};
  gdi::Clip clip(region);
  // The rectangle covers both clip rectangles and more, so only the clip limits what is drawn.
  RECTL rect{0, 0, 200, 120};
  const auto xorOnce = [&] {
    return driver::hooks::BitBlt(Device(), nullptr, nullptr, clip.Obj(), nullptr, &rect, nullptr, nullptr,
                                 brush.Obj(), nullptr, ROP4_PATINVERT);
  };
  const auto bit = [](const std::vector<uint8_t>& bits, uint32_t stride, LONG x, LONG y) {
    return (bits[size_t(y) * stride + x / 8] >> (7 - x % 8)) & 1;
  };
  ASSERT_TRUE(xorOnce());
  ASSERT_NE(brush.Obj()->pvRbrush, nullptr);  // drawn by the library's pattern engine
  // The scan runs to 210 x 130, past the 200 x 120 rectangle, to show that nothing outside the
  // region changes.
  for (LONG y = 0; y < 130; ++y) {
    for (LONG x = 0; x < 210; ++x) {
      bool inside = false;
      for (const RECTL& r : region) inside |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      // The expected flip is the pattern bit at (x mod 8, y mod 8), with the tile anchored at the
      // band origin; outside the region no bit flips.
      const int flip = inside ? (pattern.Line(y % 8)[0] >> (7 - x % 8)) & 1 : 0;
      ASSERT_EQ(bit(State().bandBuffer, State().stripeBytes, x, y), bit(before, State().stripeBytes, x, y) ^ flip)
          << x << "," << y;
    }
  }
  // XOR applied a second time cancels the first, so the whole band must equal its starting
  // contents.
  ASSERT_TRUE(xorOnce());
  EXPECT_EQ(State().bandBuffer, before);
}

TEST_F(HookTest, StrokeAlongTheClipsRightAndBottomEdgeIsKept) {
  Open(At(300));
  gdi::Path square;
  square.MoveTo({gdi::FixOf(20), gdi::FixOf(20)});
  square.LineTo({gdi::FixOf(60), gdi::FixOf(20)});
  square.LineTo({gdi::FixOf(60), gdi::FixOf(60)});
  square.LineTo({gdi::FixOf(20), gdi::FixOf(60)});
  square.CloseFigure();
  // The clip's right and bottom bounds, 60, are the same coordinates as the square's right and
  // bottom sides.
  gdi::Clip clip(RECTL{20, 20, 60, 60});
  gdi::Brush black(0);
  LINEATTRS line{};
  ASSERT_TRUE(driver::hooks::StrokePath(Device(), square.Obj(), clip.Obj(), nullptr, black.Obj(), nullptr, &line,
                                        R2_COPYPEN));
  // The strip at column 60, rows 21 to 59, holds 39 pixels; at least 38 must be black, so the side
  // lying on the clip's right bound is drawn.
  EXPECT_GE(BlackIn({60, 21, 61, 60}), 38u);  // the right edge
  EXPECT_GE(BlackIn({21, 60, 60, 61}), 38u);  // the bottom edge
  // Nothing may appear in any column from 61 on or in any row from 61 on.
  EXPECT_EQ(BlackIn({61, 0, 120, 120}) + BlackIn({0, 61, 120, 120}), 0u);
}

TEST_F(HookTest, BrushesOutsideTheLibrarysPatternsAreLeftToTheEngine) {
  Open(At(600));
  gdi::Bitmap square({8, 8}, BMF_1BPP), wide({16, 8}, BMF_1BPP);
  ULONG colours[] = {0x000000, 0xFFFFFF};
  // The translation table maps pattern index 0 to black and index 1 to white.
  XLATEOBJ xlate{0, XO_TABLE, 0, 0, 2, colours};
  struct Case {
    const char* name;
    SURFOBJ* pattern;
    SURFOBJ* mask;
    bool refuse;
    BOOL realized;
  };
  // Only an unmasked 8 x 8 pattern on a device that does not refuse is realized; a 16-wide
  // pattern, a mask, or a refusing device each return 0.
  for (const Case c : {Case{"8 x 8", square.Obj(), nullptr, false, 1}, Case{"16 wide", wide.Obj(), nullptr, false, 0},
                       Case{"masked", square.Obj(), square.Obj(), false, 0},
                       Case{"refused by the device", square.Obj(), nullptr, true, 0}}) {
    SCOPED_TRACE(c.name);
    // The brush is built on the bitmap that the case's pattern surface belongs to.
    gdi::Bitmap& owner = c.pattern == wide.Obj() ? wide : square;
    gdi::Brush brush(owner, Device());
    if (c.refuse) State().stateBits |= driver::kRefuseBrushRealization;
    EXPECT_EQ(driver::hooks::RealizeBrush(brush.Obj(), Device(), c.pattern, c.mask, &xlate, 6), c.realized);
    // The refusal bit is cleared after each case, so it affects only the case that set it.
    State().stateBits &= ~driver::kRefuseBrushRealization;
  }
}

TEST(PatternBrushes, GreyColoursAreScreenedIntoTheTile) {
  // A plain white pattern (all 1) in a light grey: the tile takes the grey's screen, neither all
  // white nor all black; black then white keeps the pattern as it is.
  driver::DeviceState s;
  // This is the same resolution index that the fixtures use for 600 dpi.
  s.resolutionIndex = 3;
  gdi::Bitmap pattern({8, 8}, BMF_1BPP);
  for (LONG y = 0; y < 8; ++y) pattern.Line(y)[0] = 0xFF;
  // The brush has no device; realization here goes straight through `driver::RealizeBrush` with
  // the state `s`.
  gdi::Brush brush(pattern, nullptr);
  for (const ULONG second : {0xFFFFFFu, 0xA0A0A0u}) {
    ULONG colours[] = {0x000000, second};
    XLATEOBJ xlate{0, XO_TABLE, 0, 0, 2, colours};
    ASSERT_TRUE(driver::RealizeBrush(s, brush.Obj(), pattern.Obj(), nullptr, &xlate, 6));
    const auto* r = static_cast<const driver::RealizedBrush*>(brush.Obj()->pvRbrush);
    int white = 0;
    // The expected counts treat the tile as 32 rows of 32 pixels, with the first element of each
    // row holding all of that row's pixels.
    for (LONG y = 0; y < r->height; ++y) white += std::popcount(r->Row(y)[0]);
    if (second == 0xFFFFFF) EXPECT_EQ(white, 32 * 32);
    else EXPECT_TRUE(white > 32 * 32 / 2 && white < 32 * 32) << white;
  }
}

}  // namespace
}  // namespace marvo::test
