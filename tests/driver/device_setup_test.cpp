// The device from the settings: geometry, capabilities, half-tone screens, band sizes and the
// band surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "driver/capabilities.h"
#include "driver/halftone_patterns.h"
#include "driver/paper_geometry.h"
#include "job_fixture.h"
#include "platform/gdi/engine.h"

namespace marvo::test {
namespace {

using driver::ComputePageGeometry;

// Builds a settings record that names only the paper, with custom width and length left at zero
// unless given; every other field stays value-initialised, so ComputePageGeometry sees nothing but
// the paper choice.
DevMode PaperDevMode(int16_t paper, int16_t width = 0, int16_t length = 0) {
  DevMode dm{};
  dm.dmPaperSize = paper;
  dm.dmPaperWidth = width;
  dm.dmPaperLength = length;
  return dm;
}

// Each case gives resolution index, scale percent and paper, and expects the printable area (outX,
// outY), that area times the scale (x, y), the whole sheet in pixels and the printer's paper code;
// for the 150 percent case 9536 × 150 / 100 = 14304 and 13728 × 150 / 100 = 20592.
TEST(PageGeometry, PrintableAreaAndPaperInPixels) {
  struct Case {
    const char* name;
    uint32_t resolution;
    int32_t scale;
    DevMode dm;
    int32_t outX, outY, x, y, paperX, paperY;
    uint16_t printerCode;
  };
  const std::vector<Case> cases = {
      {"A4 600", 3, 100, PaperDevMode(9), 4768, 6880, 4768, 6880, 4960, 7015, 1},
      {"unknown paper takes A4", 3, 100, PaperDevMode(99), 4768, 6880, 4768, 6880, 4960, 7015, 1},
      {"Letter 300", 1, 100, PaperDevMode(1), 2432, 3232, 2432, 3232, 2550, 3300, 0},
      {"32K keeps wider margins", 1, 100, PaperDevMode(266), 1440, 2080, 1440, 2080, 1535, 2185, 22},
      {"custom size", 1, 100, PaperDevMode(256, 1000, 1500), 1088, 1696, 1088, 1696, 1181, 1771, 255},
      {"A4 1200 at 150 percent", 4, 150, PaperDevMode(9), 9536, 13728, 14304, 20592, 14881, 21047, 1},
  };
  // All cases share one loop, so SCOPED_TRACE tags each failed expectation with its case's name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto g = ComputePageGeometry(c.resolution, c.scale, c.dm);
    EXPECT_EQ(g.outXPhys, c.outX);
    EXPECT_EQ(g.outYPhys, c.outY);
    EXPECT_EQ(g.xPhys, c.x);
    EXPECT_EQ(g.yPhys, c.y);
    EXPECT_EQ(g.paperPixelsX, c.paperX);
    EXPECT_EQ(g.paperPixelsY, c.paperY);
    EXPECT_EQ(g.printerPaperCode, c.printerCode);
    // The horizontal offset centres the scaled area on the sheet with integer division: (4960 -
    // 4768) / 2 = 96 for A4 at index 3, and (14881 - 14304) / 2 = 288 at 150 percent.
    EXPECT_EQ(g.offsetX, (c.paperX - c.x) / 2);
  }
}

// Print quality maps to a resolution index, where 360, 600 and an unset 0 all give 3; media values
// outside the expected range, such as 264 and 0, fall back to code 0, and sources 7 and 3 share
// code 15.
TEST(PageGeometry, ResolutionMediaAndSourceTables) {
  for (const auto& [quality, index] : std::vector<std::pair<int, uint32_t>>{{300, 1}, {360, 3}, {600, 3}, {1200, 4}, {0, 3}}) {
    EXPECT_EQ(driver::ResolutionIndexFor(quality), index) << quality;
  }
  for (const auto& [media, code] : std::vector<std::pair<uint32_t, uint16_t>>{{1, 0}, {2, 1}, {257, 2}, {263, 8}, {264, 0}, {0, 0}}) {
    EXPECT_EQ(driver::MediaCodeFor(media), code) << media;
  }
  EXPECT_EQ(driver::SourceCodeFor(7), 15);
  EXPECT_EQ(driver::SourceCodeFor(14), 1);
  EXPECT_EQ(driver::SourceCodeFor(3), 15);
}

// The fields passed to MakeGdiInfo are resolution index, scale, the 1, 2 or 4 that the fourUp and
// twoUp cases vary, the landscape flag and the geometry, in that order.
TEST(Capabilities, ReportedPageResolutionAndScreens) {
  const auto a4 = ComputePageGeometry(3, 100, PaperDevMode(9));
  const GDIINFO caps = driver::MakeGdiInfo({3, 100, 1, false, a4});
  EXPECT_EQ(caps.ulHorzRes, 4768u);
  EXPECT_EQ(caps.ulVertRes, 6880u);
  EXPECT_EQ(caps.ulLogPixelsX, 600u);
  EXPECT_EQ(caps.ulHorzSize, 201u);  // floor(4768 x 25.4 / 600)
  EXPECT_EQ(caps.szlPhysSize.cx, 4960);
  EXPECT_EQ(caps.ulHTPatternSize, HT_PATSIZE_USER);
  EXPECT_EQ(caps.cxHTPat, 16u);

  // Landscape swaps the axes: the horizontal resolution becomes the portrait height 6880 and the
  // physical height becomes the portrait sheet width 4960.
  const GDIINFO landscape = driver::MakeGdiInfo({3, 100, 1, true, a4});
  EXPECT_EQ(landscape.ulHorzRes, 6880u);
  EXPECT_EQ(landscape.szlPhysSize.cy, 4960);
  // Four up halves both the printable width and the logical resolution: 4768 / 2 = 2384 pixels at
  // 300 instead of 600.
  const GDIINFO fourUp = driver::MakeGdiInfo({3, 100, 4, false, a4});
  EXPECT_EQ(fourUp.ulHorzRes, 2384u);
  EXPECT_EQ(fourUp.ulLogPixelsX, 300u);
  const GDIINFO twoUp = driver::MakeGdiInfo({3, 100, 2, false, a4});
  EXPECT_EQ(twoUp.ulHorzRes, 3304u);  // 4768² / 6880
  EXPECT_EQ(twoUp.ulVertRes, 4768u);
  // The lowest resolution index reports a built-in 6x6 pattern instead of the user screen, while
  // index 4 reports the 28-pixel screen both in the capabilities and as the dither size.
  EXPECT_EQ(driver::MakeGdiInfo({1, 100, 1, false, a4}).ulHTPatternSize, HT_PATSIZE_6x6_M);
  EXPECT_EQ(driver::MakeGdiInfo({4, 100, 1, false, a4}).cxHTPat, 28u);
  EXPECT_EQ(driver::MakeDevInfo(4).cxDither, 28);
}

// Beyond the known bytes, each screen's lower half must repeat its upper half shifted sideways by
// half a row, wrapping: for the 16 screen, byte (0, 8) equals byte (8, 0), so the cell tiles as an
// offset pattern.
TEST(Capabilities, ScreensKeepTheirKnownRowsAndRepeatWithHalvesExchanged) {
  const auto s16 = driver::StoredScreen16();
  const std::vector<uint8_t> row0(s16.begin(), s16.begin() + 16);
  EXPECT_EQ(row0, (std::vector<uint8_t>{250, 174, 23, 2, 5, 30, 186, 251, 249, 171, 21, 1, 4, 28, 183, 251}));
  EXPECT_EQ(s16[16], 201);
  EXPECT_EQ(s16[31], 209);
  const auto s28 = driver::StoredScreen28();
  EXPECT_EQ(s28[0], 254);
  EXPECT_EQ(s28[21], 1);
  for (const auto& [screen, n] : {std::pair{s16, 16}, std::pair{s28, 28}}) {
    for (int y = 0; y < n / 2; ++y) {
      for (int x = 0; x < n; ++x) {
        ASSERT_EQ(screen[(y + n / 2) * n + x], screen[y * n + (x + n / 2) % n]) << n << ": " << x << "," << y;
      }
    }
  }
  // The engine gets thresholds: 256 minus each byte, and the dot grows from the cell's top middle.
  EXPECT_EQ(driver::Thresholds16()[3], 254);
  // Traced from row 0: 256 - 250 = 6 for the first byte and 256 - 2 = 254 for the fourth.
  EXPECT_EQ(driver::Thresholds16()[0], 6);
  EXPECT_LT(s16[3 * 16 + 3], s16[4 * 16 + 0]);
}

// A grey prints its own share of black, the same with either screen: the engine makes a pixel
// black when its grey is below the threshold.
TEST(Capabilities, ScreensPrintGreyLevelsInProportion) {
  // For each black share from 10 to 90 percent the grey is round(255 × (100 - p) / 100), so 10
  // percent gives 229.5, rounded to 230; the count of thresholds above that grey, out of n × n,
  // must be within 1.5 points of p.
  for (const auto& [thresholds, n] : {std::pair{driver::Thresholds16(), 16}, std::pair{driver::Thresholds28(), 28}}) {
    for (int percent = 10; percent < 100; percent += 10) {
      const int grey = static_cast<int>(std::lround(255 * (100 - percent) / 100.0));
      const auto black = std::count_if(thresholds, thresholds + n * n, [&](uint8_t t) { return grey < t; });
      EXPECT_NEAR(100.0 * static_cast<double>(black) / (n * n), percent, 1.5) << n << " x " << n << " screen";
    }
  }
}

// Reuses the JobTest fixture unchanged, giving the surface tests their own group name.
class SurfaceTest : public JobTest {};

// The third argument to Enable is the memory budget that the band sizes must fit into.
TEST_F(SurfaceTest, BandSizesFollowTheBudgetAndAreKept) {
  RecordingPrinter printer;
  PrintSettings record = SmallPageSettings([](PrintSettings& r) {
    r.dm.dmPaperSize = 9;
    r.dm.dmPrintQuality = 600;
  });
  auto s = Enable(record, printer, 2 * 1048576);
  // 596 bytes a line; 2 MiB in 4 chunks of 512 KiB: 3516 lines, 879 a chunk.
  EXPECT_EQ(s->stripeBytes, 596u);
  EXPECT_EQ(s->bandH, 3516);
  EXPECT_EQ(s->chunkLines, 879u);
  EXPECT_EQ(s->noBanding, 0u);
  EXPECT_TRUE(s->RotatedBands() == false);
  // A later call with a 1 GiB budget leaves bandH at 3516, so sizes chosen when the device is
  // enabled are not recomputed.
  driver::SetBandSizes(*s, 1ull << 30);
  EXPECT_EQ(s->bandH, 3516);

  // A landscape page: vertical strips as tall as the portrait page is wide, the whole page in one.
  record.dm.dmOrientation = 2;
  auto landscape = Enable(record, printer, 64 * 1048576);
  EXPECT_TRUE(landscape->RotatedBands());
  EXPECT_EQ(landscape->bandH, 4768);
  EXPECT_EQ(landscape->bandW, 6880);
  EXPECT_EQ(landscape->geometry.xPhys, 6880);
  // A 64 MiB budget holds the whole landscape page, so banding is switched off.
  EXPECT_EQ(landscape->noBanding, 1u);
}

// The injected creator records each budget it is offered and always fails; from 60 MiB the budget
// halves six times, seven attempts down to 983040, after which EnableBandSurface gives up and
// returns null.
TEST_F(SurfaceTest, BitmapCreationRetriesWithHalfTheBudgetDownToTheLastAttempt) {
  RecordingPrinter printer;
  auto s = Enable(SmallPageSettings(), printer, 62914560);
  std::vector<uint64_t> budgets;
  const auto failing = [&](driver::DeviceState&, uint64_t budget) -> HBITMAP {
    budgets.push_back(budget);
    return nullptr;
  };
  EXPECT_EQ(driver::EnableBandSurface(*s, 62914560, failing), nullptr);
  EXPECT_EQ(budgets, (std::vector<uint64_t>{62914560, 31457280, 15728640, 7864320, 3932160, 1966080, 983040}));
}

// An engine device is created and bound to the device state so the surface can be attached; the
// state must outlive the device, which is deleted before the state goes out of scope.
TEST_F(SurfaceTest, DeviceSurfaceHooksTheDrawingAndBandsWhenThePageDoesNotFit) {
  RecordingPrinter printer;
  auto s = Enable(SmallPageSettings(), printer, 1 << 20);
  HDEV hdev = gdi::CreateDevice();
  gdi::SetDeviceDriver(hdev, s.get(), nullptr);
  s->engineDevice = hdev;
  const HSURF surface = driver::EnableBandSurface(*s, 1 << 20);
  ASSERT_NE(surface, nullptr) << GetLastError();
  gdi::SurfaceSetup setup;
  ASSERT_TRUE(gdi::GetSurfaceSetup(surface, &setup));
  EXPECT_EQ(setup.hooks, driver::kSurfaceHooks);
  // With only a 1 MiB budget the surface bands exactly when noBanding is 0, and the locked surface
  // scans the state's own band buffer with bandH rows.
  EXPECT_EQ(setup.banding, s->noBanding == 0);
  EXPECT_EQ(s->lockedBandSurface->pvScan0, s->bandBuffer.data());
  EXPECT_EQ(s->lockedBandSurface->sizlBitmap.cy, s->bandH);
  driver::DisableBandSurface(*s);
  // After DisableBandSurface the setup query fails, showing the surface no longer exists.
  EXPECT_FALSE(gdi::GetSurfaceSetup(surface, &setup));
  gdi::DeleteDevice(hdev);
}

}  // namespace
}  // namespace marvo::test
