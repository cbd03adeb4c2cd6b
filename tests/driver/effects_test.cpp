// Raster effects as the printer receives them: mirror, negative, and density with toner save.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/job_stream_format.h"
#include "driver/job_stream_writer.h"
#include "job_fixture.h"

namespace marvo::test {
namespace {

namespace js = jobstream;

// Writes the header, draws the page band by band, writes the trailer, then decodes every byte the
// printer received; it returns an empty page if none decoded, so callers never index past the end.
jobstream::Page PrintedPage(driver::DeviceState& s, RecordingPrinter& printer, const Bitmap& page) {
  EXPECT_TRUE(driver::WriteJobAndPageHeader(s));
  EXPECT_TRUE(RenderPage(s, page));
  EXPECT_TRUE(driver::WriteJobTrailer(s));
  JobOutput out;
  jobstream::StreamReader reader(out);
  EXPECT_TRUE(reader.Feed(printer.All()) && reader.Finish());
  EXPECT_EQ(out.pages.size(), 1u);
  return out.pages.empty() ? jobstream::Page{} : out.pages[0];
}

// Reads a decoded page bit, most significant first, with `lineWidth` bits per line and 1 = black.
bool Bit(const jobstream::Page& page, uint32_t x, uint32_t y) {
  return (page.bitmap[size_t{y} * (page.lineWidth / 8) + x / 8] >> (7 - x % 8)) & 1;
}

// The writer looks for a firmware file below the root: every job here gets a fresh one.
class Effects : public RootTest {};

TEST_F(Effects, MirrorMovesTheLinePaddingToTheLeftEdge) {
  // 100 pixels in lines of 128: the image lands 28 pixels in from the left, mirrored.
  RecordingPrinter printer;
  driver::DeviceState s = SmallPortraitState(printer, 100, 40, 16);
  s.mirror = 1;
  const Bitmap page = RandomBitmap(100, 40, 0.3, 11);
  const auto printed = PrintedPage(s, printer, page);
  // The 100-pixel lines are padded to 128 bits.
  ASSERT_EQ(printed.lineWidth, 128u);
  for (uint32_t y = 0; y < 40; ++y) {
    for (uint32_t x = 0; x < 28; ++x) ASSERT_FALSE(Bit(printed, x, y)) << x << "," << y;
    // Mirroring sends source column x to column 127 - x; for example, x = 0 lands at 127 and x =
    // 99 at 28.
    for (uint32_t x = 0; x < 100; ++x) ASSERT_EQ(Bit(printed, 127 - x, y), page.Get(x, y)) << x << "," << y;
  }
}

TEST_F(Effects, NegativeEmptyPageIsSolidBlack) {
  RecordingPrinter printer;
  driver::DeviceState s = SmallPortraitState(printer, 100, 40, 16);
  s.negative = 1;
  const auto printed = PrintedPage(s, printer, Bitmap(100, 40));
  ASSERT_FALSE(printed.bitmap.empty());
  // Negative turns the all-white page into all black, so every byte is 0xFF.
  EXPECT_TRUE(std::all_of(printed.bitmap.begin(), printed.bitmap.end(), [](uint8_t b) { return b == 0xFF; }));
}

TEST_F(Effects, TonerSaveSendsDensityZero) {
  struct Case {
    int32_t density;
    uint32_t tonerSave;
    uint8_t sent;
  };
  // Toner save sends density 0 whatever the density setting is; without toner save the density is
  // sent unchanged.
  for (const Case c : {Case{3, 0, 3}, Case{3, 1, 0}, Case{0, 0, 0}, Case{4, 1, 0}}) {
    RecordingPrinter printer;
    driver::DeviceState s = A4State(printer);
    s.density = c.density;
    s.tonerSave = c.tonerSave;
    ASSERT_TRUE(driver::WriteJobAndPageHeader(s));
    const auto record = js::MakeFrame(js::kDensity, std::vector<uint8_t>{c.sent});
    // The density record is looked for only in the first write, which holds the job and page
    // header.
    const auto& header = printer.writes.at(0);
    EXPECT_NE(std::search(header.begin(), header.end(), record.begin(), record.end()), header.end())
        << "density " << c.density << " toner save " << c.tonerSave;
  }
}

}  // namespace
}  // namespace marvo::test
