#include "driver/band_pipeline.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "base/le.h"
#include "driver/accumulator.h"
#include "driver/band_ops.h"
#include "driver/busy_flag.h"
#include "driver/job_stream_writer.h"
#include "driver/page_encoder.h"
#include "driver/transpose.h"
#include "driver_fixture.h"
#include "support/run_program.h"
#include "support/temp_root.h"
#include "tools/jobstream/stream_reader.h"

namespace marvo::driver {
namespace {

using test::Bitmap;
using test::RecordingPrinter;

// The pages of a job stream, decoded by the stream reader.
struct Collected : jobstream::StreamListener {
  std::vector<jobstream::Page> pages;
  void OnPage(const jobstream::Page& page) override { pages.push_back(page); }
};

std::vector<jobstream::Page> ReadPages(const std::vector<uint8_t>& stream) {
  Collected collected;
  jobstream::StreamReader reader(collected);
  EXPECT_TRUE(reader.Feed(stream) && reader.Finish()) << (reader.Error() ? reader.Error()->Describe() : "");
  return collected.pages;
}

// Runs one page through a whole job and returns the pages the stream decodes to.
std::vector<jobstream::Page> PrintOnePage(DeviceState& s, RecordingPrinter& printer, const Bitmap& page) {
  EXPECT_TRUE(WriteJobAndPageHeader(s));
  EXPECT_TRUE(test::RenderPage(s, page));
  EXPECT_TRUE(WriteJobTrailer(s));
  return ReadPages(printer.All());
}

// `expected` at the decoded page's line width.
Bitmap AtLineWidth(const Bitmap& expected, uint32_t lineWidth) {
  Bitmap b(lineWidth, expected.height);
  for (uint32_t y = 0; y < expected.height; ++y) {
    for (uint32_t x = 0; x < expected.width; ++x) b.Set(x, y, expected.Get(x, y));
  }
  return b;
}

void ExpectPage(const jobstream::Page& page, const Bitmap& expected) {
  ASSERT_EQ(page.height, expected.height);
  ASSERT_GE(page.lineWidth, expected.width);
  EXPECT_TRUE(page.bitmap == AtLineWidth(expected, page.lineWidth).bits) << "decoded page differs";
}

Bitmap Turned180(const Bitmap& in) {
  Bitmap out(in.width, in.height);
  for (uint32_t y = 0; y < in.height; ++y) {
    for (uint32_t x = 0; x < in.width; ++x) out.Set(in.width - 1 - x, in.height - 1 - y, in.Get(x, y));
  }
  return out;
}

Bitmap Inverted(const Bitmap& in) {
  Bitmap out(in.width, in.height);
  for (uint32_t y = 0; y < in.height; ++y) {
    for (uint32_t x = 0; x < in.width; ++x) out.Set(x, y, !in.Get(x, y));
  }
  return out;
}

// Portrait lines of a landscape page: line x is column x read from the bottom up.
Bitmap PortraitOf(const Bitmap& landscape) {
  Bitmap out(landscape.height, landscape.width);
  for (uint32_t x = 0; x < landscape.width; ++x) {
    for (uint32_t j = 0; j < landscape.height; ++j) out.Set(j, x, landscape.Get(x, landscape.height - 1 - j));
  }
  return out;
}

TEST(BandOps, TurnMirrorInvertAndCount) {
  std::vector<uint8_t> band = {0x80, 0x00, 0x00, 0x01, 0xF0};
  Turn180(band);
  EXPECT_EQ(band, (std::vector<uint8_t>{0x0F, 0x80, 0x00, 0x00, 0x01}));
  Turn180(band);
  EXPECT_EQ(band, (std::vector<uint8_t>{0x80, 0x00, 0x00, 0x01, 0xF0}));

  // A 12-pixel line in 2 bytes: its 4 padding bits move to the left edge.
  std::vector<uint8_t> lines = {0xC0, 0x1F, 0x80, 0x00};
  MirrorLines(lines, 2);
  EXPECT_EQ(lines, (std::vector<uint8_t>{0xF8, 0x03, 0x00, 0x01}));

  std::vector<uint8_t> bytes = {0x00, 0xFF, 0x0F, 0xAA, 0x55, 0x01, 0x80};
  Invert(bytes);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0xFF, 0x00, 0xF0, 0x55, 0xAA, 0xFE, 0x7F}));
  EXPECT_EQ(CountDots(bytes), 8u + 4 + 4 + 4 + 7 + 7);
}

TEST(Transpose, MatchesPixelByPixelTurnInBothDirections) {
  // A strip of 29 columns starting at column 3 of a 64-pixel surface, 37 rows, turned into lines of
  // 45 pixels: the 8 missing rows read as white.
  const Bitmap surface = test::RandomBitmap(64, 37, 0.4, 7);
  const StripView strip{surface.bits, surface.stride, 37, 3, 29};
  constexpr uint32_t kLength = 45;
  constexpr uint32_t kOutStride = 8;
  for (const bool ccw : {false, true}) {
    for (const auto& [first, count] : std::vector<std::pair<uint32_t, uint32_t>>{{0, 29}, {5, 16}, {21, 8}}) {
      std::vector<uint8_t> out(kOutStride * count, 0xEE);
      TransposeStrip(strip, ccw, first, count, kLength, out, kOutStride);
      for (uint32_t line = 0; line < count; ++line) {
        const uint32_t column = 3 + (ccw ? 29 - 1 - (first + line) : first + line);
        for (uint32_t p = 0; p < kLength; ++p) {
          const int64_t row = ccw ? p : int64_t{kLength} - 1 - p;
          const bool expected = row < 37 ? surface.Get(column, static_cast<uint32_t>(row)) : true;
          const bool got = (out[line * kOutStride + p / 8] >> (7 - p % 8)) & 1;
          ASSERT_EQ(got, expected) << "ccw " << ccw << " line " << first + line << " pixel " << p;
        }
        EXPECT_EQ(out[line * kOutStride + 6], 0xEE) << "wrote past the line's pixels";
      }
    }
  }
}

class PipelineTest : public test::RootTest {
 protected:
  RecordingPrinter printer;
};

TEST_F(PipelineTest, PortraitPageWithAShortLastBandRoundTrips) {
  // 300 lines in bands of 64: the last band holds 44 lines.
  DeviceState s = test::SmallPortraitState(printer, 256, 300, 64);
  const Bitmap page = test::RandomBitmap(256, 300, 0.2, 1);
  const auto pages = PrintOnePage(s, printer, page);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].width, 256u);
  ExpectPage(pages[0], page);
  EXPECT_EQ(pages[0].BlackPixels(), test::CountBlack(page));
}

TEST_F(PipelineTest, EncodedPageDecodesWithJbigKitsOwnDecoder) {
  DeviceState s = test::SmallPortraitState(printer, 320, 700, 128);
  const Bitmap page = test::RandomBitmap(320, 700, 0.3, 2);
  ASSERT_TRUE(WriteJobAndPageHeader(s));
  ASSERT_TRUE(test::RenderPage(s, page));
  ASSERT_TRUE(s.stream.Finish(s));  // the page may still be encoding
  // The writes after the header: zero pair, data start record, data.
  ASSERT_GE(printer.writes.size(), 4u);
  const auto& start = printer.writes[2];
  const auto& data = printer.writes[3];
  ASSERT_EQ(le::U32(start, 13), data.size());

  std::array<uint8_t, 20> header{0, 0, 1, 0};
  const auto putBigEndian = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) header[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  };
  putBigEndian(4, le::U16(start, 9));
  putBigEndian(8, le::U16(start, 7));
  putBigEndian(12, le::U16(start, 11));
  header[19] = 0x48;
  const auto jbg = std::filesystem::temp_directory_path() / ("marvo-page-" + std::to_string(getpid()) + ".jbg");
  const auto pbm = std::filesystem::path(jbg).replace_extension(".pbm");
  {
    std::ofstream out(jbg, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header.data()), header.size());
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  }
  const auto result = test::RunProgram("/usr/bin/jbgtopbm", {jbg.string(), pbm.string()});
  std::ifstream in(pbm, std::ios::binary);
  const std::string decoded{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::filesystem::remove(jbg);
  std::filesystem::remove(pbm);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  std::istringstream pbmIn(decoded);
  std::string magic;
  uint32_t width = 0;
  uint32_t height = 0;
  pbmIn >> magic >> width >> height;
  pbmIn.get();  // the one white-space byte before the raster
  EXPECT_EQ(magic, "P4");
  EXPECT_EQ(width, 320u);
  EXPECT_EQ(height, 700u);
  const std::string raster{std::istreambuf_iterator<char>(pbmIn), std::istreambuf_iterator<char>()};
  EXPECT_TRUE(raster == std::string(page.bits.begin(), page.bits.end())) << "jbgtopbm decodes another page";
}

TEST_F(PipelineTest, PureWhitePageHasNoDotsAndAShortStream) {
  DeviceState s = test::SmallPortraitState(printer, 4768, 600, 200);
  ASSERT_TRUE(WriteJobAndPageHeader(s));
  ASSERT_TRUE(test::RenderPage(s, Bitmap(4768, 600)));
  ASSERT_TRUE(s.stream.Finish(s));
  ASSERT_EQ(printer.writes.size(), 8u);
  EXPECT_LT(printer.writes[3].size(), 100u);
  EXPECT_EQ(le::U16(printer.writes[6], 3), 0);  // coverage
  EXPECT_EQ(s.DotNum, 0u);
}

TEST_F(PipelineTest, NegativePageSendsWhiteAsBlack) {
  DeviceState s = test::SmallPortraitState(printer, 128, 100, 32);
  s.negative = 1;
  const Bitmap page = test::RandomBitmap(128, 100, 0.1, 3);
  const auto pages = PrintOnePage(s, printer, page);
  ASSERT_EQ(pages.size(), 1u);
  ExpectPage(pages[0], Inverted(page));
}

TEST_F(PipelineTest, TurnedPagesComeOutTurned) {
  // rotate180 and the back-side turn each turn the page; both together cancel out.
  struct Case {
    uint32_t rotate180;
    bool backSide;
    bool turned;
  };
  for (const Case& c : {Case{1, false, true}, Case{0, true, true}, Case{1, true, false}}) {
    RecordingPrinter p;
    DeviceState s = test::SmallPortraitState(p, 128, 150, 32);
    s.rotate180 = c.rotate180;
    if (c.backSide) s.stateBits |= kBackSideTurn;
    const Bitmap page = test::RandomBitmap(128, 150, 0.3, 4);
    const auto pages = PrintOnePage(s, p, page);
    ASSERT_EQ(pages.size(), 1u);
    SCOPED_TRACE(testing::Message() << "rotate180 " << c.rotate180 << " back side " << c.backSide);
    ExpectPage(pages[0], c.turned ? Turned180(page) : page);
  }
}

TEST_F(PipelineTest, LandscapePageBecomesPortraitLines) {
  // 200 columns in strips of 64 (the last one 8 wide), cut into chunks of 16 lines.
  DeviceState s = test::SmallLandscapeState(printer, 200, 96, 64, 16);
  Bitmap page = test::RandomBitmap(200, 96, 0.25, 5);
  const auto pages = PrintOnePage(s, printer, page);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].lineWidth, 96u);
  EXPECT_EQ(pages[0].height, 200u);
  const Bitmap portrait = PortraitOf(page);
  ExpectPage(pages[0], portrait);
  // The first output line is the leftmost column read from the bottom up.
  for (uint32_t j = 0; j < 96; ++j) EXPECT_EQ(portrait.Get(j, 0), page.Get(0, 95 - j));
}

TEST_F(PipelineTest, LandscapeBackSideAndTurnGiveTheFrontTurnedBy180) {
  const Bitmap page = test::RandomBitmap(200, 96, 0.25, 6);
  const Bitmap expected = Turned180(PortraitOf(page));
  for (const bool backSide : {true, false}) {
    RecordingPrinter p;
    DeviceState s = test::SmallLandscapeState(p, 200, 96, 64, 16);
    if (backSide) {
      s.stateBits |= kBackSideTurn;  // counter-clockwise transposition
    } else {
      s.rotate180 = 1;  // strip turned, then the clockwise transposition
    }
    const auto pages = PrintOnePage(s, p, page);
    ASSERT_EQ(pages.size(), 1u);
    SCOPED_TRACE(backSide ? "back side" : "rotate180");
    ExpectPage(pages[0], expected);
  }
}

// Each effect gives the same page whether it is drawn in one band or in several: the order of the
// bands must follow what the effect does to the whole page, not only to each band.
TEST_F(PipelineTest, BandedPagesEqualOneBandPagesForEveryEffect) {
  struct Case {
    const char* name;
    bool landscape;
    uint32_t mirror;
    uint32_t rotate180;
    bool backSide;
  };
  const Case cases[] = {
      {"portrait, mirror", false, 1, 0, false},
      {"portrait, rotate180", false, 0, 1, false},
      {"portrait, rotate180 and mirror", false, 1, 1, false},
      {"portrait, back side", false, 0, 0, true},
      {"portrait, mirrored back side", false, 1, 0, true},
      {"portrait, turned and mirrored back side", false, 1, 1, true},
      {"landscape", true, 0, 0, false},
      {"landscape, mirror", true, 1, 0, false},
      {"landscape, rotate180", true, 0, 1, false},
      {"landscape, rotate180 and mirror", true, 1, 1, false},
      {"landscape, back side", true, 0, 0, true},
      {"landscape, mirrored back side", true, 1, 0, true},
      {"landscape, turned back side", true, 0, 1, true},
      {"landscape, turned and mirrored back side", true, 1, 1, true},
  };
  // 200 x 150 as drawn: landscape in strips of 64 columns (the last one 8), portrait in bands of 64
  // lines (the last one 22), against one band for the whole page.
  const Bitmap page = test::RandomBitmap(200, 150, 0.3, 8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<jobstream::Page>> printed;
    for (const bool banded : {false, true}) {
      RecordingPrinter p;
      DeviceState s = c.landscape ? test::SmallLandscapeState(p, 200, 150, banded ? 64 : 224, 16)
                                  : test::SmallPortraitState(p, 200, 150, banded ? 64 : 150);
      s.mirror = c.mirror;
      s.rotate180 = c.rotate180;
      if (c.backSide) s.stateBits |= kBackSideTurn;
      printed.push_back(PrintOnePage(s, p, page));
    }
    ASSERT_EQ(printed[0].size(), 1u);
    ASSERT_EQ(printed[1].size(), 1u);
    EXPECT_EQ(printed[1][0].height, printed[0][0].height);
    EXPECT_TRUE(printed[1][0].bitmap == printed[0][0].bitmap) << "the banded page differs";
  }
}

TEST_F(PipelineTest, UnusableChunkSizeDropsTheStrip) {
  DeviceState s = test::SmallLandscapeState(printer, 64, 96, 64, 100000);  // more lines than 512 KiB holds
  ASSERT_TRUE(WriteJobAndPageHeader(s));
  EXPECT_FALSE(test::RenderPage(s, Bitmap(64, 96)));
  EXPECT_EQ(printer.writes.size(), 1u + 4u);  // the header, then only the page trailer
}

TEST_F(PipelineTest, RecordedDocumentHandsBandsToTheRecorder) {
  DeviceState s = test::SmallPortraitState(printer, 64, 100, 32);
  s.recorderOn = 1;
  std::vector<uint32_t> lines;
  bool closed = false;
  s.bandHooks.pageRecorder = [&](DeviceState&, const BandRecord& band) {
    lines.push_back(band.lines);
    return true;
  };
  s.bandHooks.closeRecordedPage = [&](DeviceState&) { return closed = true; };
  EXPECT_TRUE(test::RenderPage(s, Bitmap(64, 100)));
  EXPECT_EQ(lines, (std::vector<uint32_t>{32, 32, 32, 4}));
  EXPECT_TRUE(closed);
  EXPECT_TRUE(printer.writes.empty());
}

TEST_F(PipelineTest, BusyFlagIsHeldOnlyWhileThePageIsWritten) {
  DeviceState s = test::SmallPortraitState(printer, 64, 32, 32);
  std::vector<bool> busy;
  s.write = [&](std::span<const uint8_t>, uint32_t& written) {
    busy.push_back(RasterWriterBusy());
    written = 0;
    return false;  // every write fails
  };
  // The page fails when it is written: at once, or from the stream once it is encoded.
  EXPECT_FALSE(test::RenderPage(s, Bitmap(64, 32)) && s.stream.Finish(s));
  ASSERT_FALSE(busy.empty());
  EXPECT_TRUE(busy[0]);  // the raster's zero pair
  EXPECT_FALSE(RasterWriterBusy());
}

TEST_F(PipelineTest, NarrowBandsAreRepackedToWholeWords) {
  // A page 100 pixels wide handed on in lines of 13 bytes: collected and encoded at 16 bytes a line.
  DeviceState s = test::SmallPortraitState(printer, 100, 20, 10);
  const Bitmap page = test::RandomBitmap(100, 20, 0.5, 9);
  ASSERT_TRUE(WriteJobAndPageHeader(s));
  for (uint32_t top = 0; top < 20; top += 10) {
    std::vector<uint8_t> lines(13 * 10);
    std::copy_n(page.bits.begin() + top * 13, lines.size(), lines.begin());
    ASSERT_TRUE(AccumulateBand(s, BandRecord{100, 10, 13, lines}));
  }
  ASSERT_TRUE(WritePageTrailer(s));
  ASSERT_TRUE(WriteJobTrailer(s));
  const auto pages = ReadPages(printer.All());
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].lineWidth, 128u);
  ExpectPage(pages[0], page);
}

TEST(EncodePage, FailsWhenTheOutputAreaIsTooSmall) {
  Bitmap page = test::RandomBitmap(256, 64, 0.5, 8);
  std::vector<uint8_t> out(page.bits.size() * 2);
  const size_t length = EncodePage(page.bits, 32, 64, out);
  ASSERT_GT(length, 0u);
  std::vector<uint8_t> tooSmall(length - 1);
  EXPECT_EQ(EncodePage(page.bits, 32, 64, tooSmall), 0u);
  EXPECT_EQ(EncodePage(page.bits, 32, 65, out), 0u);  // fewer lines than asked for
}

TEST(EncodePage, GrowingBufferHoldsTheSameDataUpToItsLimit) {
  Bitmap page = test::RandomBitmap(256, 64, 0.5, 8);
  std::vector<uint8_t> area(page.bits.size() * 2);
  area.resize(EncodePage(page.bits, 32, 64, area));
  ASSERT_FALSE(area.empty());
  std::vector<uint8_t> grown;
  ASSERT_TRUE(EncodePage(page.bits, 32, 64, area.size(), grown));
  EXPECT_EQ(grown, area);
  EXPECT_FALSE(EncodePage(page.bits, 32, 64, area.size() - 1, grown));
  EXPECT_TRUE(grown.empty());
}

}  // namespace
}  // namespace marvo::driver
