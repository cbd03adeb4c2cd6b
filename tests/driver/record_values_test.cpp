/*
 * Checks the values computed for the job's records against fixed numbers: image offsets, custom
 * paper sizes in dots, the coverage value and the job flag word. Each case starts from a fresh A4
 * device state with its own recording printer. It then overrides only the fields under test, so no
 * case sees another's settings.
 */
#include "driver/record_values.h"

#include <gtest/gtest.h>

#include "driver_fixture.h"

namespace marvo::driver {
namespace {

TEST(RecordValues, ImageOffsets) {
  struct Case {
    const char* name;
    uint16_t paperCode;
    uint32_t pagesPerSheet;
    uint32_t stateBits;
    int32_t outXPhys;
    int32_t outYPhys;
    int32_t xPhys;
    int32_t yPhys;
    uint32_t duplexMode;
    uint32_t sendPage;
    ImageOffsets expected;
  };
  const Case cases[] = {
      {"1-up at 100 percent", 9, 1, 0, 4768, 6880, 4768, 6880, 0, 1, {0, 0}},
      {"paper 91", 91, 1, 0, 4768, 6880, 4768, 6880, 0, 1, {94, 118}},
      {"reduced, front", 9, 1, kScaleBelow100, 4768, 6880, 2384, 3440, 0, 1, {90, 80}},
      {"reduced, duplex back side", 9, 1, kScaleBelow100, 4768, 6880, 2384, 3440, 3, 2, {2464, 3507}},
      {"4-up centred", 9, 4, 0, 4736, 6848, 2368, 3424, 0, 1, {112, 42}},
      {"4-up wider than the paper", 9, 4, 0, 5120, 6848, 2560, 3424, 0, 1, {90, 42}},
  };
  // Each pass copies one case's sheet count, state bits, geometry, duplex mode and sent page onto
  // the state, then checks both offsets, tagged with the case name.
  for (const Case& c : cases) {
    test::RecordingPrinter printer;
    DeviceState s = test::A4State(printer);
    s.geometry.paperCode = c.paperCode;
    s.pagesPerSheet = c.pagesPerSheet;
    s.stateBits = c.stateBits;
    s.geometry.outXPhys = c.outXPhys;
    s.geometry.outYPhys = c.outYPhys;
    s.geometry.xPhys = c.xPhys;
    s.geometry.yPhys = c.yPhys;
    s.duplexMode = c.duplexMode;
    s.dwSendPage = c.sendPage;
    const ImageOffsets o = ComputeImageOffsets(s);
    EXPECT_EQ(o.x, c.expected.x) << c.name;
    EXPECT_EQ(o.y, c.expected.y) << c.name;
  }
}

TEST(RecordValues, CustomPaperDotsSnapJustAboveA4AndA3) {
  // The first argument counts hundredths of a millimetre: 21000 is 210 mm, and 210 / 25.4 * 600 =
  // 4960.6, kept as 4960. Just past A4, 29710 is 297.1 mm and gives 7018.
  EXPECT_EQ(CustomPaperDots(21000, 600), 4960u);
  EXPECT_EQ(CustomPaperDots(29700, 600), 6826u);  // counts as 289 mm
  EXPECT_EQ(CustomPaperDots(29710, 600), 7018u);
  EXPECT_EQ(CustomPaperDots(42000, 600), 9685u);  // counts as 410 mm
  EXPECT_EQ(CustomPaperDots(21000, 1200), 9921u);
}

TEST(RecordValues, CoverageIsWeightedAndKeepsSixteenBits) {
  struct Case {
    uint64_t dots;
    uint32_t resolutionIndex;
    uint32_t tonerSave;
    int32_t density;
    int32_t paperWidth;
    uint16_t expected;
  };
  // Each later case changes one or two of resolution index, toner saving, density and paper width
  // from the first. The last case uses a dot count large enough to test the sixteen-bit result.
  const Case cases[] = {
      {150000, 3, 0, 2, 21000, 150}, {150000, 4, 0, 2, 21000, 37},  {150000, 3, 1, 4, 21000, 105},
      {150000, 3, 0, 3, 21000, 180}, {150000, 3, 0, 1, 10000, 210}, {150000, 3, 0, 2, 14800, 225},
      {100000000, 3, 0, 4, 10000, 43392},
  };
  for (const Case& c : cases) {
    test::RecordingPrinter printer;
    DeviceState s = test::A4State(printer);
    s.resolutionIndex = c.resolutionIndex;
    s.tonerSave = c.tonerSave;
    s.density = c.density;
    s.geometry.paperWidth = c.paperWidth;
    EXPECT_EQ(CoverageValue(s, c.dots), c.expected) << c.dots << " dots, width " << c.paperWidth;
  }
}

TEST(RecordValues, JobFlags) {
  test::RecordingPrinter printer;
  DeviceState s = test::A4State(printer);
  // A4State's defaults set 0x10 alone. Each of the five settings changed below adds its own bit,
  // and the expected word keeps 0x10 with them.
  EXPECT_EQ(JobFlags(s), 0x10);
  s.duplexMode = 2;
  s.posterFactor = 2;
  s.stateBits |= kTextWatermarkActive;
  s.bitmapWatermarkPath = u"C:\\logo.bmp";
  s.pagesPerSheet = 4;
  EXPECT_EQ(JobFlags(s), 0x10 | 0x40 | 0x04 | 0x80 | 0x01 | 0x02);
}

}  // namespace
}  // namespace marvo::driver
