// N-up sheets and posters end to end through the device state: logical pages drawn band by band,
// the job stream decoded, and each page found in its place on the sheet (or its quarter on the
// poster's sheets).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "driver/nup_sheet_buffer.h"
#include "job_fixture.h"

namespace marvo::test {
namespace {

namespace js = jobstream;

uint64_t BlackIn(const js::Page& page, uint32_t x0, uint32_t y0, uint32_t w, uint32_t h) {
  uint64_t black = 0;
  for (uint32_t y = y0; y < y0 + h; ++y) {
    for (uint32_t x = x0; x < x0 + w; ++x) black += IsBlack(page, x, y);
  }
  return black;
}

// The number of the logical page in a cell of the sheet: its black lines (as NumberedPage draws
// them, `w` pixels each), wherever the page was turned to.
uint32_t NumberIn(const js::Page& page, uint32_t x0, uint32_t y0, uint32_t w, uint32_t h) {
  return static_cast<uint32_t>(BlackIn(page, x0, y0, w, h) / w);
}

// The numbers on a sheet of `across` x `down` cells of w x h pixels, in reading order.
std::vector<uint32_t> GridNumbers(const js::Page& page, uint32_t across, uint32_t down, uint32_t w, uint32_t h) {
  std::vector<uint32_t> numbers;
  for (uint32_t r = 0; r < down; ++r) {
    for (uint32_t c = 0; c < across; ++c) numbers.push_back(NumberIn(page, c * w, r * h, w, h));
  }
  return numbers;
}

bool TemplatesEmpty() {
  const auto templates = platform::KnownFolder(platform::Folder::Templates);
  return !std::filesystem::exists(templates) || std::filesystem::is_empty(templates);
}

// Draws numbered pages first .. last on the device (each after its page start).
void DrawPages(driver::DeviceState& s, uint32_t first, uint32_t last) {
  for (uint32_t k = first; k <= last; ++k) {
    EXPECT_TRUE(driver::StartPage(s));
    EXPECT_TRUE(RenderPage(s, NumberedPage(static_cast<uint32_t>(s.geometry.xPhys),
                                           static_cast<uint32_t>(s.geometry.yPhys), k)));
  }
}

PrintSettings NupSettings(uint32_t pagesPerSheet, uint32_t order, const std::function<void(PrintSettings&)>& more = {}) {
  return SmallPageSettings([&](PrintSettings& r) {
    r.priv.pagesPerSheet = pagesPerSheet;
    r.priv.pageOrder = order;
    if (more) more(r);
  });
}

// A6 at 300 dpi is 1120 x 1696 pixels; a 4-up cell is 560 x 848, in one band or in bands of 300
// lines with the smaller memory budget.
constexpr uint64_t kOneBand = 1 << 22;
constexpr uint64_t kBandsOf300Lines = 72 * 300;

TEST_F(JobTest, FourUpFivePagesFillOneSheetAndLeaveTheFifthOnASecond) {
  for (const uint64_t budget : {kOneBand, kBandsOf300Lines}) {
    SCOPED_TRACE(budget);
    RecordingPrinter printer;
    auto s = Enable(NupSettings(4, 1), printer, budget);
    const JobOutput out = PrintDocument(*s, printer, 5);
    ASSERT_EQ(out.pages.size(), 2u);
    for (const auto& page : out.pages) {
      EXPECT_EQ(page.width, 1120u);
      EXPECT_EQ(page.height, 1696u);
    }
    EXPECT_EQ(out.pages[0].setup->pageNumber, 1);
    EXPECT_EQ(out.pages[1].setup->pageNumber, 2);
    EXPECT_EQ(GridNumbers(out.pages[0], 2, 2, 560, 848), (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(GridNumbers(out.pages[1], 2, 2, 560, 848), (std::vector<uint32_t>{5, 0, 0, 0}));
    // Page 5's lines are at the top of its cell.
    EXPECT_EQ(BlackIn(out.pages[1], 0, 0, 560, 5), 560u * 5);
    EXPECT_TRUE(TemplatesEmpty());
    EXPECT_FALSE(s->Has(driver::kNupSheetBufferSet));
  }
}

TEST_F(JobTest, ASheetWithoutItsTempFileRefusesTheBandsButStillEnds) {
  // The templates folder cannot be made: a file stands in its place.
  const auto templates = platform::KnownFolder(platform::Folder::Templates);
  std::filesystem::remove_all(templates);
  std::ofstream(templates) << "not a folder";
  RecordingPrinter printer;
  auto s = Enable(NupSettings(4, 3), printer);
  driver::StartDocument(*s, u"No temp file");
  for (uint32_t k = 1; k <= 4; ++k) {
    ASSERT_TRUE(driver::StartPage(*s));
    EXPECT_FALSE(RenderPage(*s, NumberedPage(560, 848, k)));
  }
  EXPECT_TRUE(driver::EndDocument(*s, false));
  const JobOutput out = Decode(printer);
  ASSERT_EQ(out.pages.size(), 1u);
  EXPECT_EQ(out.pages[0].height, 1696u);
  EXPECT_EQ(out.pages[0].BlackPixels(), 0u);
}

TEST_F(JobTest, RecordedNupSheetsAreReplayedAsSheets) {
  RecordingPrinter printer;
  auto s = Enable(NupSettings(4, 1, [](PrintSettings& r) { r.priv.reverseOrder = 1; }), printer);
  const JobOutput out = PrintDocument(*s, printer, 5);
  ASSERT_EQ(out.pages.size(), 2u);
  EXPECT_EQ(GridNumbers(out.pages[0], 2, 2, 560, 848), (std::vector<uint32_t>{5, 0, 0, 0}));
  EXPECT_EQ(GridNumbers(out.pages[1], 2, 2, 560, 848), (std::vector<uint32_t>{1, 2, 3, 4}));
  EXPECT_TRUE(TemplatesEmpty());
}

TEST_F(JobTest, LandscapeFourUpPagesAreTurnedOntoThePortraitSheet) {
  RecordingPrinter printer;
  auto s = Enable(NupSettings(4, 1, [](PrintSettings& r) { r.dm.dmOrientation = 2; }), printer);
  ASSERT_TRUE(s->RotatedBands());
  const JobOutput out = PrintDocument(*s, printer, 4);
  ASSERT_EQ(out.pages.size(), 1u);
  // Turned clockwise, the landscape reading order lies down the sheet's right column first, and
  // each page's numbered lines become columns of its cell (848 pixels each).
  const auto& sheet = out.pages[0];
  std::vector<uint32_t> numbers;
  for (uint32_t cell = 0; cell < 4; ++cell) {
    numbers.push_back(static_cast<uint32_t>(BlackIn(sheet, (cell % 2) * 560, (cell / 2) * 848, 560, 848) / 848));
  }
  EXPECT_EQ(numbers, (std::vector<uint32_t>{3, 1, 4, 2}));
}

TEST_F(JobTest, NineUpDownThenRightFillsTheLeftColumnFirst) {
  RecordingPrinter printer;
  auto s = Enable(NupSettings(9, 2), printer);
  // 373 x 565 cells: the second and third columns start inside a byte.
  ASSERT_EQ(s->geometry.xPhys, 373);
  ASSERT_EQ(s->geometry.yPhys, 565);
  const JobOutput out = PrintDocument(*s, printer, 9);
  ASSERT_EQ(out.pages.size(), 1u);
  EXPECT_EQ(GridNumbers(out.pages[0], 3, 3, 373, 565), (std::vector<uint32_t>{1, 4, 7, 2, 5, 8, 3, 6, 9}));
}

TEST_F(JobTest, TwoUpPagesAreStackedOrSetSideBySideInTheirOrder) {
  struct Case {
    const char* name;
    uint32_t order;
    bool a5LongEdge;  // aligned banding: the pages side by side
    std::vector<uint32_t> expected;  // top then bottom, or left then right
  };
  const std::vector<Case> cases = {
      {"stacked, order 1 (in memory)", 1, false, {1, 2}},
      {"stacked, order 3", 3, false, {2, 1}},
      {"side by side, order 1", 1, true, {1, 2}},
      {"side by side, order 3", 3, true, {2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingPrinter printer;
    auto s = Enable(NupSettings(2, c.order, [&](PrintSettings& r) {
                      if (!c.a5LongEdge) return;
                      r.dm.dmPaperSize = 11;
                      r.priv.feedEdge = 1;
                    }),
                    printer);
    EXPECT_EQ(s->RotatedBands(), !c.a5LongEdge);
    const auto w = static_cast<uint32_t>(s->geometry.xPhys);
    const auto h = static_cast<uint32_t>(s->geometry.yPhys);
    const JobOutput out = PrintDocument(*s, printer, 2);
    ASSERT_EQ(out.pages.size(), 1u);
    const auto& sheet = out.pages[0];
    if (c.a5LongEdge) {
      EXPECT_EQ(GridNumbers(sheet, 2, 1, w, h), c.expected);
    } else {
      // The pages are turned onto the sheet: each of a page's w lines holds one pixel of each of
      // its numbered lines.
      EXPECT_EQ(sheet.height, 2 * w);
      EXPECT_EQ(BlackIn(sheet, 0, 0, sheet.width, w) / w, c.expected[0]);
      EXPECT_EQ(BlackIn(sheet, 0, w, sheet.width, w) / w, c.expected[1]);
    }
  }
}

TEST_F(JobTest, AnOpenTwoUpSheetIsSentWithAWhiteHalfAtDocumentEnd) {
  for (const uint32_t order : {1u, 3u}) {
    SCOPED_TRACE(order);
    RecordingPrinter printer;
    auto s = Enable(NupSettings(2, order), printer);
    const auto w = static_cast<uint32_t>(s->geometry.xPhys);
    const JobOutput out = PrintDocument(*s, printer, 3);
    ASSERT_EQ(out.pages.size(), 2u);
    const auto& sheet = out.pages[1];
    EXPECT_EQ(sheet.height, 2 * w);
    // In memory the page comes first; from the file the empty slot is stacked first.
    EXPECT_EQ(BlackIn(sheet, 0, order == 1 ? 0 : w, sheet.width, w) / w, 3u);
    EXPECT_EQ(BlackIn(sheet, 0, order == 1 ? w : 0, sheet.width, w), 0u);
  }
}

TEST_F(JobTest, NupBordersFrameEachPageOnceWhateverItsBands) {
  struct Case {
    const char* name;
    uint32_t style;
    uint64_t budget;
  };
  for (const Case c : {Case{"solid", 1, kOneBand}, Case{"dashed", 2, kOneBand}, Case{"dashed, banded", 2, kBandsOf300Lines}}) {
    SCOPED_TRACE(c.name);
    RecordingPrinter printer;
    auto s = Enable(NupSettings(4, 1, [&](PrintSettings& r) { r.priv.borderStyle = c.style; }), printer, c.budget);
    driver::StartDocument(*s, u"Borders");
    ASSERT_TRUE(driver::StartPage(*s));
    ASSERT_TRUE(RenderPage(*s, Bitmap(560, 848)));
    ASSERT_TRUE(driver::EndDocument(*s, false));
    const JobOutput out = Decode(printer);
    ASSERT_EQ(out.pages.size(), 1u);
    const auto& sheet = out.pages[0];
    const bool dashed = c.style == 2;
    // Top edge: lines 32 to 39 from pixel 32 to 543 (the page's width rounded up to 576, less 32),
    // dashed in 32-pixel steps starting black; the side edges cover its ends.
    for (uint32_t x = 40; x < 536; ++x) {
      const bool black = !dashed || ((x - 32) / 32) % 2 == 0;
      ASSERT_EQ(IsBlack(sheet, x, 32), black) << x;
      ASSERT_EQ(IsBlack(sheet, x, 39), black) << x;
      ASSERT_EQ(IsBlack(sheet, x, 808), black) << x;  // bottom edge: lines 808 to 815
    }
    EXPECT_EQ(BlackIn(sheet, 0, 0, 1120, 32), 0u);
    EXPECT_EQ(BlackIn(sheet, 0, 40, 32, 808), 0u);
    // The side edges, dashed in steps that change at lines 63, 95, ...
    for (const uint32_t y : {32u, 62u, 63u, 94u, 95u, 500u, 810u}) {
      const bool black = !dashed || y < 63 || ((y - 63) / 32) % 2 == 1;
      EXPECT_EQ(BlackIn(sheet, 32, y, 8, 1), black ? 8u : 0u) << y;
      EXPECT_EQ(BlackIn(sheet, 536, y, 8, 1), black ? 8u : 0u) << y;
    }
    // Inside the frame, and on the cells without a page, nothing: no edge at any band's top.
    EXPECT_EQ(BlackIn(sheet, 40, 40, 496, 768), 0u);
    EXPECT_EQ(BlackIn(sheet, 560, 0, 560, 1696), 0u);
    EXPECT_EQ(BlackIn(sheet, 0, 848, 560, 848), 0u);
  }
}

TEST_F(JobTest, TurnedAndMirroredNupSheetsAreTurnedWhole) {
  struct Case {
    const char* name;
    bool rotate;
    bool mirror;
    std::vector<uint32_t> expected;
    uint32_t page1Row;  // the sheet line that carries page 1's first line
  };
  const std::vector<Case> cases = {
      {"turned", true, false, {4, 3, 2, 1}, 1695},
      {"mirrored", false, true, {2, 1, 4, 3}, 0},
      {"both", true, true, {3, 4, 1, 2}, 1695},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingPrinter printer;
    auto s = Enable(NupSettings(4, 1, [&](PrintSettings& r) {
                      r.priv.rotate180 = c.rotate;
                      r.priv.mirror = c.mirror;
                    }),
                    printer, kBandsOf300Lines);
    const JobOutput out = PrintDocument(*s, printer, 4);
    ASSERT_EQ(out.pages.size(), 1u);
    EXPECT_EQ(GridNumbers(out.pages[0], 2, 2, 560, 848), c.expected);
    const uint32_t page1Column = c.expected[1] == 1 || c.expected[3] == 1 ? 560 : 0;
    EXPECT_EQ(BlackIn(out.pages[0], page1Column, c.page1Row, 560, 1), 560u);
  }
}

TEST_F(JobTest, DuplexBackSheetIsTheFrontLayoutTurned) {
  RecordingPrinter printer;
  auto s = Enable(NupSettings(4, 1, [](PrintSettings& r) { r.dm.dmDuplex = 3; }), printer, kBandsOf300Lines);
  const JobOutput out = PrintDocument(*s, printer, 8);
  ASSERT_EQ(out.pages.size(), 2u);
  EXPECT_EQ(GridNumbers(out.pages[0], 2, 2, 560, 848), (std::vector<uint32_t>{1, 2, 3, 4}));
  // Each back page is turned and the back table puts page 5 bottom right: its first line is the
  // sheet's last.
  EXPECT_EQ(GridNumbers(out.pages[1], 2, 2, 560, 848), (std::vector<uint32_t>{8, 7, 6, 5}));
  EXPECT_EQ(BlackIn(out.pages[1], 560, 1695, 560, 1), 560u);
  EXPECT_EQ(BlackIn(out.pages[1], 560, 848, 560, 1), 0u);
}

TEST_F(JobTest, DeviceResetKeepsTheSheetOpenUnlessTheLayoutChanges) {
  struct Case {
    const char* name;
    int16_t newPaper;
    std::vector<uint32_t> firstSheet;
    bool secondSheet;  // the new device's pages start a sheet of their own
  };
  const std::vector<Case> cases = {
      {"same layout", 70, {1, 2, 3, 4}, false},
      {"other paper", 11, {1, 2, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    driver::Process() = driver::ProcessState{};
    RecordingPrinter printer;
    auto old = Enable(NupSettings(4, 1), printer);
    driver::StartDocument(*old, u"Reset");
    DrawPages(*old, 1, 2);
    auto fresh = Enable(NupSettings(4, 1, [&](PrintSettings& r) { r.dm.dmPaperSize = c.newPaper; }), printer);
    ASSERT_TRUE(driver::ResetDevice(*old, *fresh));
    DrawPages(*fresh, 3, 4);
    ASSERT_TRUE(driver::EndDocument(*fresh, false));
    const JobOutput out = Decode(printer);
    ASSERT_EQ(out.pages.size(), c.secondSheet ? 2u : 1u);
    EXPECT_EQ(GridNumbers(out.pages[0], 2, 2, 560, 848), c.firstSheet);
    if (c.secondSheet) {
      const auto& second = out.pages[1];
      const auto cell = static_cast<uint32_t>(fresh->geometry.xPhys);  // an A5 cell
      EXPECT_EQ(second.setup->pageNumber, 2);
      EXPECT_EQ(NumberIn(second, 0, 0, cell, 100), 3u);
      EXPECT_EQ(NumberIn(second, cell, 0, cell, 100), 4u);
    }
    EXPECT_TRUE(TemplatesEmpty());
  }
}

TEST_F(JobTest, ALaterDeviceOfTheDocumentTakesTheSheetBuffersLineCount) {
  RecordingPrinter printer;
  auto first = Enable(NupSettings(4, 1), printer);
  driver::StartDocument(*first, u"Chunks");
  DrawPages(*first, 1, 1);
  // Sheet lines of 1120 pixels: 140 bytes, 3744 of them in the 512 KiB buffer.
  EXPECT_EQ(driver::Process().nupChunkLines, 3744u);
  auto later = Enable(NupSettings(4, 1), printer);
  const auto noBitmap = [](driver::DeviceState&, uint64_t) -> HBITMAP { return nullptr; };
  EXPECT_EQ(driver::EnableBandSurface(*later, 1 << 20, noBitmap), nullptr);
  EXPECT_EQ(later->chunkLines, 3744u);
  ASSERT_TRUE(driver::EndDocument(*first, false));
  EXPECT_EQ(driver::Process().nupChunkLines, 0u);
}

TEST_F(JobTest, APosterPageIsPrintedAsFourNumberedSheetsOneQuarterEach) {
  RecordingPrinter printer;
  auto s = Enable(SmallPageSettings([](PrintSettings& r) { r.priv.poster = 1; }), printer);
  ASSERT_EQ(s->geometry.xPhys, 2240);
  ASSERT_EQ(s->geometry.yPhys, 3392);
  // Quarter q (reading order) carries q + 1 black lines at its top.
  Bitmap drawing(2240, 3392);
  for (uint32_t q = 0; q < 4; ++q) {
    for (uint32_t y = 0; y <= q; ++y) {
      for (uint32_t x = 0; x < 1120; ++x) drawing.Set((q % 2) * 1120 + x, (q / 2) * 1696 + y, true);
    }
  }
  driver::StartDocument(*s, u"Poster");
  ASSERT_TRUE(driver::StartPage(*s));
  ASSERT_TRUE(RenderPage(*s, drawing));
  ASSERT_TRUE(driver::EndDocument(*s, false));
  const JobOutput out = Decode(printer);
  ASSERT_EQ(out.pages.size(), 4u);
  for (uint32_t q = 0; q < 4; ++q) {
    SCOPED_TRACE(q);
    const auto& sheet = out.pages[q];
    EXPECT_EQ(sheet.setup->pageNumber, q + 1);
    EXPECT_EQ(sheet.width, 1120u);
    EXPECT_EQ(sheet.height, 1696u);
    EXPECT_EQ(NumberOf(sheet), q + 1);
    EXPECT_EQ(BlackIn(sheet, 0, 0, 1120, q + 1), 1120u * (q + 1));
  }
  EXPECT_EQ(s->epPageCount, 0u);  // the document has ended
}

TEST(NupSheetBuffer, CopyPixelsKeepsTheBitsAroundThem) {
  struct Case {
    uint32_t at;
    uint32_t from;
    uint32_t count;
    std::vector<uint8_t> expected;
  };
  // Pixels of a source line that is white but for black pixels 4 to 14, copied into a line of
  // alternating pixels.
  const std::vector<Case> cases = {
      {0, 4, 11, {0xFF, 0xF5, 0x55}},
      {3, 4, 11, {0x5F, 0xFD, 0x55}},
      {13, 4, 11, {0x55, 0x57, 0xFF}},
      {5, 4, 3, {0x57, 0x55, 0x55}},
      {0, 0, 16, {0x0F, 0xFE, 0x55}},
      {8, 12, 8, {0x55, 0xE5, 0x55}},  // stops at the source's end
  };
  const std::vector<uint8_t> src{0x0F, 0xFE};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at << " from " << c.from);
    std::vector<uint8_t> line{0x55, 0x55, 0x55};
    driver::CopyPixels(line, c.at, src, c.from, c.count);
    EXPECT_EQ(line, c.expected);
  }
}

}  // namespace
}  // namespace marvo::test
