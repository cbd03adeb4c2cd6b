// Posters and N-up sheets printed as an application prints them: the engine's banding host drives
// libMarvodr, drawing each page again for every band (and for every sheet of a poster), and the
// job the spooler kept is decoded sheet by sheet.
#include <gtest/gtest.h>

#include "platform/gdi/device_context.h"
#include "platform/gdi/drawing_calls.h"
#include "printer_fixture.h"

namespace marvo::test {
namespace {

using ImpositionTest = PrinterTest;

TEST_F(ImpositionTest, EachPosterSheetCarriesItsQuarterOfThePage) {
  const auto record = SmallPageSettings([](PrintSettings& r) { r.priv.poster = 1; });
  // The page is twice the A6 sheet each way; quarter q gets a rectangle 100 pixels wider than
  // the one before it.
  const JobOutput out = PrintPages(record, 1, [](HDC dc, int) {
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 2240);
    for (int q = 0; q < 4; ++q) {
      const int x = (q % 2) * 1120;
      const int y = (q / 2) * 1696;
      EXPECT_TRUE(Rectangle(dc, x + 100, y + 100, x + 300 + 100 * q, y + 200));
    }
  });
  ASSERT_EQ(out.pages.size(), 4u);
  for (uint32_t q = 0; q < 4; ++q) {
    SCOPED_TRACE(q);
    const auto& sheet = out.pages[q];
    EXPECT_EQ(sheet.setup->pageNumber, q + 1);
    EXPECT_TRUE(IsBlack(sheet, 150, 150));
    EXPECT_TRUE(IsBlack(sheet, 250 + 100 * q, 150));
    EXPECT_FALSE(IsBlack(sheet, 350 + 100 * q, 150));
    EXPECT_FALSE(IsBlack(sheet, 150, 250));
  }
}

TEST_F(ImpositionTest, FourUpSheetHoldsThePagesInTheirCells) {
  const auto record = SmallPageSettings([](PrintSettings& r) { r.priv.pagesPerSheet = 4; });
  // Page k: a rectangle 100 pixels lower than page k - 1's, on a logical page of 560 x 848.
  const JobOutput out = PrintPages(record, 2, [](HDC dc, int k) {
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 560);
    EXPECT_TRUE(Rectangle(dc, 100, 100 * k, 300, 100 * k + 100));
  });
  ASSERT_EQ(out.pages.size(), 1u);
  const auto& sheet = out.pages[0];
  for (uint32_t k = 1; k <= 2; ++k) {
    SCOPED_TRACE(k);
    const uint32_t x0 = (k - 1) * 560;
    EXPECT_TRUE(IsBlack(sheet, x0 + 200, 100 * k + 50));
    EXPECT_FALSE(IsBlack(sheet, x0 + 200, 100 * k + 150));
    EXPECT_FALSE(IsBlack(sheet, x0 + 400, 100 * k + 50));
  }
  uint64_t bottom = 0;
  for (uint32_t y = 848; y < sheet.height; ++y) {
    for (uint32_t x = 0; x < sheet.width; ++x) bottom += IsBlack(sheet, x, y);
  }
  EXPECT_EQ(bottom, 0u);
}

}  // namespace
}  // namespace marvo::test
