// The filter program as CUPS runs it: a job's document on the command line or on standard input,
// its options, the job stream on standard output.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "raster_test_pages.h"
#include "stream_pages.h"
#include "support/pdf_writer.h"
#include "support/run_program.h"
#include "support/temp_root.h"

namespace marvo::test {
namespace {

namespace fs = std::filesystem;

class FilterTest : public RootTest {
 protected:
  // Runs the filter as CUPS does, its stdout into a file; the document is the last argument, or
  // goes on stdin when `viaStdin`.
  ProgramResult Filter(const std::string& document, const std::string& options, bool viaStdin = false,
                       const std::string& copies = "1") {
    std::vector<std::string> args = {"7", "alice", "Report", copies, options};
    if (!viaStdin) args.push_back(document);
    ProgramResult result = RunProgram("marvo-cups-filter", args, viaStdin ? document : "/dev/null");
    std::ofstream(Output(), std::ios::binary) << result.out;
    return result;
  }
  fs::path Output() const { return root_.Path() / "filtered.prn"; }
  // The same document through marvo print -o.
  fs::path MarvoPrint(const std::string& document, std::vector<std::string> options) {
    const fs::path out = root_.Path() / "printed.prn";
    options.insert(options.begin(), {"print", "--document-name", "Report", "-o", out.string()});
    options.push_back(document);
    const ProgramResult printed = RunProgram("marvo", options);
    EXPECT_EQ(printed.exitCode, 0) << printed.err;
    return out;
  }
};

TEST_F(FilterTest, PdfPrintsAsMarvoPrintPrintsItFromAFileOrStandardInput) {
  const auto expected = FileBytes(MarvoPrint(MARVO_SAMPLE_PDF, {"--paper", "A4"}));
  for (const bool viaStdin : {false, true}) {
    const ProgramResult result = Filter(MARVO_SAMPLE_PDF, "", viaStdin);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(FileBytes(Output()), expected) << (viaStdin ? "stdin" : "file");
    EXPECT_NE(result.err.find("PAGE: 4 1"), std::string::npos) << result.err;
  }
}

TEST_F(FilterTest, TheJobsOptionsReachTheStream) {
  const ProgramResult result = Filter(
      MARVO_SAMPLE_PDF, "PageSize=A5 Resolution=300dpi PagesPerSheet=2 WatermarkText=Draft ManualDuplex=True", false, "2");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const auto expected = MarvoPrint(MARVO_SAMPLE_PDF, {"--paper", "A5", "--resolution", "300", "--nup", "2",
                                                      "--watermark-text", "Draft", "--duplex", "manual", "--copies", "2"});
  EXPECT_EQ(FileBytes(Output()), FileBytes(expected));
  const StreamPages stream = ReadStream(Output());
  ASSERT_FALSE(stream.pages.empty());
  EXPECT_EQ(stream.pages[0].setup->xDpi, 300);
  EXPECT_EQ(stream.pages[0].setup->paperCode, 6);  // the printer's code for A5
  EXPECT_TRUE(stream.HasFrame(0xB0));              // the pause for turning the sheets over
}

// Which edges of the printable area the first page's content reaches at their middle: {top and
// bottom, left and right}.
std::pair<bool, bool> EdgesReached(const jobstream::Page& page) {
  const auto black = [&](uint32_t x, uint32_t y) { return (page.bitmap[y * page.lineWidth / 8 + x / 8] >> (7 - x % 8)) & 1; };
  const uint32_t midX = page.width / 2, midY = page.height / 2, right = page.width - 1, bottom = page.height - 1;
  return {black(midX, 0) && black(midX, bottom), black(0, midY) && black(right, midY)};
}

// A small landscape page (4 x 2 inches) framed at its edges, on A4: the job's scaling and
// orientation options print it as marvo print's options do, or scale it up to the sheet.
TEST_F(FilterTest, ScalingAndOrientationOptionsPlaceThePages) {
  const fs::path document = root_.Path() / "small.pdf";
  std::ofstream(document, std::ios::binary) << MakePdf({{"0 g 0 0 288 144 re 10 10 268 124 re f*\n", "[0 0 288 144]", ""}});
  struct Case {
    const char* options;
    std::vector<std::string> asMarvoPrint;  // the same job through marvo print; empty: none
    bool topAndBottom, sides;               // the edges of the printable area the frame reaches
    bool warned;
  };
  const Case cases[] = {
      // Turned onto the portrait sheet at its true size, centred: no edge reached.
      {"", {"--paper", "A4"}, false, false, false},
      {"print-scaling=none", {"--paper", "A4", "--no-fit"}, false, false, false},
      {"fit-to-page=false", {"--paper", "A4", "--no-fit"}, false, false, false},
      {"orientation-requested=4", {"--paper", "A4", "--orientation", "landscape"}, false, false, false},
      {"landscape", {"--paper", "A4", "--orientation", "landscape"}, false, false, false},
      {"orientation-requested=3", {"--paper", "A4", "--orientation", "portrait"}, false, false, false},
      {"orientation-requested=5", {"--paper", "A4", "--orientation", "landscape"}, false, false, true},
      // Turned and scaled up: fit to the sheet's height (it is twice as high as wide, A4 less),
      // fill to its width, cutting the top and bottom.
      {"print-scaling=fit", {}, true, false, false},
      {"fit-to-page", {}, true, false, false},
      {"print-scaling=fill", {}, false, true, false},
      // Kept landscape on the portrait sheet, scaled up to its width.
      {"print-scaling=fit orientation-requested=3", {}, false, true, false},
  };
  for (const Case& c : cases) {
    const ProgramResult result = Filter(document.string(), c.options);
    ASSERT_EQ(result.exitCode, 0) << c.options << ": " << result.err;
    EXPECT_EQ(result.err.find("WARNING: ") != std::string::npos, c.warned) << c.options << ": " << result.err;
    const StreamPages stream = ReadStream(Output());
    ASSERT_EQ(stream.pages.size(), 1u) << c.options;
    EXPECT_EQ(EdgesReached(stream.pages[0]), std::make_pair(c.topAndBottom, c.sides)) << c.options;
    if (!c.asMarvoPrint.empty()) {
      const auto filtered = FileBytes(Output());
      EXPECT_EQ(filtered, FileBytes(MarvoPrint(document.string(), c.asMarvoPrint))) << c.options;
    }
  }
}

TEST_F(FilterTest, QueueDefaultsComeFromThePpdAndPageRangesPickPages) {
  const fs::path ppd = root_.Path() / "queue.ppd";
  ASSERT_EQ(RunProgram("marvo", {"ppd", "-o", ppd.string()}).exitCode, 0);
  const auto bytes = FileBytes(ppd);
  std::string text(bytes.begin(), bytes.end());
  text.replace(text.find("*DefaultResolution: 600dpi"), 26, "*DefaultResolution: 300dpi");
  std::ofstream(ppd) << text;
  setenv("PPD", ppd.c_str(), 1);
  const ProgramResult result = Filter(MARVO_SAMPLE_PDF, "page-ranges=2-3");
  unsetenv("PPD");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const StreamPages stream = ReadStream(Output());
  ASSERT_EQ(stream.pages.size(), 2u);
  EXPECT_EQ(stream.pages[0].setup->xDpi, 300);
}

TEST_F(FilterTest, RasterPagesPrintFromTheSheetsCorner) {
  // Two A4 pages at 300 dpi, white with a black band 300 lines (an inch) from the top.
  RasterPageSpec page{.width = 2480, .height = 3508, .dpi = 300, .space = CUPS_CSPACE_W, .bitsPerColor = 8,
                      .line = [](unsigned y, unsigned n) { return std::vector<uint8_t>(n, y >= 300 && y < 400 ? 0 : 255); }};
  const fs::path raster = root_.Path() / "pages.ras";
  WriteRaster(raster, {page, page});
  const ProgramResult result = Filter(raster.string(), "Resolution=300dpi", true);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const StreamPages stream = ReadStream(Output());
  ASSERT_EQ(stream.pages.size(), 2u);
  const jobstream::Page& printed = stream.pages[0];
  const auto black = [&](uint32_t x, uint32_t y) { return (printed.bitmap[y * printed.lineWidth / 8 + x / 8] >> (7 - x % 8)) & 1; };
  // The printable area starts about 3.4 mm (40 lines at 300 dpi) below the paper's edge.
  EXPECT_FALSE(black(1000, 200));
  EXPECT_TRUE(black(1000, 320));
  EXPECT_FALSE(black(1000, 420));
}

TEST_F(FilterTest, BadInputFailsWithAnErrorAndWritesNoStream) {
  const fs::path text = root_.Path() / "note.txt";
  std::ofstream(text) << "plain words\n";
  const fs::path empty = root_.Path() / "empty";
  std::ofstream{empty};
  struct Case {
    std::string document;
    std::string options;
    std::string says;
  };
  for (const Case& c : std::vector<Case>{{text.string(), "", "neither PDF nor"},
                                         {empty.string(), "", "empty"},
                                         {MARVO_SAMPLE_PDF, "PagesPerSheet=3", "PagesPerSheet=3"},
                                         {MARVO_SAMPLE_PDF, "PagesPerSheet=2 Poster=True", "ERROR: "},
                                         {(root_.Path() / "missing.pdf").string(), "", "cannot open"}}) {
    const ProgramResult result = Filter(c.document, c.options);
    EXPECT_EQ(result.exitCode, 1) << c.document << " " << c.options;
    EXPECT_NE(result.err.find("ERROR: "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    EXPECT_TRUE(result.out.empty()) << c.document << " " << c.options;
  }
  EXPECT_EQ(RunProgram("marvo-cups-filter", {"1", "2"}).exitCode, 1);
}

}  // namespace
}  // namespace marvo::test
