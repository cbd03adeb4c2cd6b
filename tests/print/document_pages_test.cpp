// Document pages as marvo print prints them, seen in the decoded job: pages larger than the
// printable area shrink to fit it, landscape pages turn onto portrait paper, and --no-fit and
// --orientation keep the pages as they are, images alike; PostScript and EPS print as the same
// content in PDF.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "support/pbm.h"
#include "support/pdf_writer.h"
#include "support/run_program.h"
#include "support/temp_root.h"

namespace marvo::test {
namespace {

namespace fs = std::filesystem;

// Letter at 600 dpi: the printable area the decoded pages show.
constexpr int kWidth = 4896, kHeight = 6464;

// A 10 pt black frame along the edges of an A4 page, portrait or landscape, and a 100 pt black
// square in its top-left corner.
PdfPage FramedA4(bool landscape) {
  const int w = landscape ? 842 : 595, h = landscape ? 595 : 842;
  const auto n = [](int value) { return std::to_string(value) + " "; };
  const std::string frame = "0 g 0 0 " + n(w) + n(h) + "re 10 10 " + n(w - 20) + n(h - 20) + "re f* ";
  return {frame + "0 " + n(h - 100) + "100 100 re f\n", "[0 0 " + n(w) + n(h) + "]"};
}

class DocumentPagesTest : public RootTest {
 protected:
  // Temporary files go below the test's root, where the test sees what is left of them.
  void SetUp() override {
    fs::create_directories(Path("tmp"));
    ::setenv("TMPDIR", Path("tmp").c_str(), 1);
  }
  void TearDown() override { ::unsetenv("TMPDIR"); }

  fs::path Path(const std::string& name) const { return root_.Path() / name; }

  // Prints the document on Letter at 600 dpi with the options; the decoded pages.
  std::vector<Bitmap> PrintOnLetter(const fs::path& document, std::vector<std::string> options) {
    const std::string name = "job" + std::to_string(++jobs_);
    options.insert(options.begin(), {"print", "--paper", "Letter", "--resolution", "600", document.string()});
    options.insert(options.end(), {"-o", Path(name + ".prn").string()});
    const auto printed = RunProgram("marvo", options);
    EXPECT_EQ(printed.exitCode, 0) << printed.err;
    const auto decoded = RunProgram("marvo", {"decode", Path(name + ".prn").string(), "--pages", Path(name).string()});
    EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
    std::vector<Bitmap> pages;
    for (int i = 1; fs::exists(Path(name) / ("page-00" + std::to_string(i) + ".pbm")); ++i) {
      pages.push_back(ReadPbm(Path(name) / ("page-00" + std::to_string(i) + ".pbm")));
      EXPECT_EQ(pages.back().width, kWidth);
      EXPECT_EQ(pages.back().height, kHeight);
    }
    return pages;
  }

  fs::path Write(const std::string& name, const std::vector<PdfPage>& pages) {
    return WriteText(name, MakePdf(pages));
  }
  fs::path WriteText(const std::string& name, const std::string& text) {
    std::ofstream(Path(name), std::ios::binary) << text;
    return Path(name);
  }

 private:
  int jobs_ = 0;
};

// Black pixels on the outermost lines and columns of the printable area: content cut at its edge.
int BlackOnTheEdges(const Bitmap& page) {
  int black = 0;
  for (int x = 0; x < page.width; ++x) black += page.Black(x, 0) + page.Black(x, page.height - 1);
  for (int y = 0; y < page.height; ++y) black += page.Black(0, y) + page.Black(page.width - 1, y);
  return black;
}

TEST_F(DocumentPagesTest, TheA4SampleOnLetterKeepsAllItsContent) {
  const auto fitted = PrintOnLetter(MARVO_SAMPLE_PDF, {});
  ASSERT_EQ(fitted.size(), 4u);
  for (size_t i = 0; i < fitted.size(); ++i) EXPECT_EQ(BlackOnTheEdges(fitted[i]), 0) << "page " << i + 1;
  // At its true size the corner marks of page 4 are cut.
  const auto trueSize = PrintOnLetter(MARVO_SAMPLE_PDF, {"--no-fit", "--pages", "4"});
  ASSERT_EQ(trueSize.size(), 1u);
  EXPECT_GT(BlackOnTheEdges(trueSize[0]), 0);
}

// A4 fitted to Letter is 0.921 of its size (the height rules): 4568 pixels wide from x = 164, as
// high as the printable area; the frame is 77 pixels wide. At its true size (4958 x 7017) it is
// centred, 31 pixels over each side and 276 over the top and bottom.
TEST_F(DocumentPagesTest, AFrameAtTheMediaBoxEdgesShowsAllFourSidesAfterFit) {
  const fs::path framed = Write("frame.pdf", {FramedA4(false)});
  const auto fitted = PrintOnLetter(framed, {});
  ASSERT_EQ(fitted.size(), 1u);
  const Bitmap& page = fitted[0];
  EXPECT_DOUBLE_EQ(page.BlackShare(1000, 5, 4600, 70), 1.0);       // top
  EXPECT_DOUBLE_EQ(page.BlackShare(1000, 6394, 4600, 6459), 1.0);  // bottom
  EXPECT_DOUBLE_EQ(page.BlackShare(170, 1000, 234, 6000), 1.0);    // left
  EXPECT_DOUBLE_EQ(page.BlackShare(4662, 1000, 4726, 6000), 1.0);  // right
  EXPECT_DOUBLE_EQ(page.BlackShare(0, 1000, 160, 6000), 0.0);      // beside the page
  EXPECT_DOUBLE_EQ(page.BlackShare(1000, 90, 4600, 6370), 0.0);    // inside the frame

  const auto trueSize = PrintOnLetter(framed, {"--no-fit"});
  ASSERT_EQ(trueSize.size(), 1u);
  EXPECT_DOUBLE_EQ(trueSize[0].BlackShare(1000, 5, 4600, 70), 0.0);  // the top side is cut off
  EXPECT_DOUBLE_EQ(trueSize[0].BlackShare(5, 1000, 40, 6000), 1.0);  // most of the left side shows
}

// A landscape A4 page and where its top-left square lands on the portrait sheet: inside the
// square all is black, below it (inside the frame) all is white.
TEST_F(DocumentPagesTest, LandscapePagesTurnUnlessTheOrientationIsChosen) {
  const fs::path landscape = Write("landscape.pdf", {FramedA4(true)});
  struct Case {
    const char* what;
    std::vector<std::string> options;
    int left, top, right, bottom;  // inside the square
  };
  const Case cases[] = {
      // Turned clockwise and fitted as the A4 frame above: the square at the top right, 767 wide.
      {"turned", {}, 3990, 100, 4600, 730},
      {"asked for landscape, as turned", {"--orientation", "landscape"}, 3990, 100, 4600, 730},
      // Kept landscape and fitted to the width (0.698): 3460 high from y = 1502, the square 581 wide.
      {"asked for portrait", {"--orientation", "portrait"}, 100, 1600, 550, 2050},
      // Turned at its true size, centred: its top-right corner 31 and 276 pixels off the sheet.
      {"turned at its true size", {"--no-fit"}, 4150, 100, 4800, 530},
  };
  for (const Case& c : cases) {
    const auto pages = PrintOnLetter(landscape, c.options);
    ASSERT_EQ(pages.size(), 1u) << c.what;
    EXPECT_DOUBLE_EQ(pages[0].BlackShare(c.left, c.top, c.right, c.bottom), 1.0) << c.what;
    EXPECT_DOUBLE_EQ(pages[0].BlackShare(c.left, c.bottom + 100, c.right, c.bottom + 400), 0.0) << c.what;
  }
}

// Images follow the same rule as PDF pages: a landscape image (its left half black) turns onto the
// portrait sheet, every image is centred, one larger than the printable area shrinks to fit.
TEST_F(DocumentPagesTest, ImagesTurnAndAreCentredLikePages) {
  const auto leftHalfBlack = [](int width, int height) {
    Bitmap image{width, height, std::vector<uint8_t>(static_cast<size_t>((width + 7) / 8) * height)};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width / 2; ++x) image.bits[y * ((width + 7) / 8) + x / 8] |= 0x80 >> (x % 8);
    return image;
  };
  WritePbm(Path("small.pbm"), leftHalfBlack(1200, 600));
  WritePbm(Path("large.pbm"), leftHalfBlack(9000, 3000));
  struct Case {
    const char* what;
    std::string image;
    std::vector<std::string> options;
    struct {
      int left, top, right, bottom;
    } black, white;
  };
  const Case cases[] = {
      // Turned clockwise, 600 x 1200 from (2148, 2632): its left half on top.
      {"turned", "small.pbm", {}, {2150, 2640, 2740, 3225}, {2150, 3240, 2740, 3825}},
      {"turned at its true size", "small.pbm", {"--no-fit"}, {2150, 2640, 2740, 3225}, {2150, 3240, 2740, 3825}},
      // Kept landscape, 1200 x 600 from (1848, 2932).
      {"asked for portrait", "small.pbm", {"--orientation", "portrait"}, {1850, 2940, 2440, 3525}, {2455, 2940, 3040, 3525}},
      // Turned and shrunk to the printable height (0.718): 2155 wide from x = 1370.
      {"larger than the sheet", "large.pbm", {}, {1375, 5, 3520, 3220}, {1375, 3245, 3520, 6460}},
  };
  for (const Case& c : cases) {
    const auto pages = PrintOnLetter(Path(c.image), c.options);
    ASSERT_EQ(pages.size(), 1u) << c.what;
    const Bitmap& page = pages[0];
    EXPECT_DOUBLE_EQ(page.BlackShare(c.black.left, c.black.top, c.black.right, c.black.bottom), 1.0) << c.what;
    EXPECT_DOUBLE_EQ(page.BlackShare(c.white.left, c.white.top, c.white.right, c.white.bottom), 0.0) << c.what;
    EXPECT_DOUBLE_EQ(page.BlackShare(0, 0, c.black.left - 5, c.black.bottom), 0.0) << c.what;  // left of it
  }
}

// Pages of shapes and greys, in PostScript and in PDF: the same pages come out.
TEST_F(DocumentPagesTest, PostScriptAndEpsPrintAsTheSameContentInPdf) {
  const std::string a4 = "<< /PageSize [595 842] >> setpagedevice\n";
  const fs::path postScript = WriteText(
      "two.ps", "%!PS-Adobe-3.0\n" + a4 + "0 setgray 100 100 200 300 rectfill 0.5 setgray 300 500 150 150 rectfill showpage\n" +
                    a4 + "0 setgray 50 600 400 100 rectfill showpage\n");
  const fs::path pdf = Write("two.pdf", {{"0 g 100 100 200 300 re f 0.5 g 300 500 150 150 re f\n", "[0 0 595 842]"},
                                         {"0 g 50 600 400 100 re f\n", "[0 0 595 842]"}});
  // An EPS file's page is its bounding box; the DOS EPS binary form holds the same PostScript
  // after a 30-byte header that says where it lies.
  const std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 10 10 110 60\n0.5 setgray 10 10 50 50 rectfill\n";
  const fs::path epsFile = WriteText("box.eps", eps);
  std::string dos = {'\xC5', '\xD0', '\xD3', '\xC6', 30, 0, 0, 0, static_cast<char>(eps.size()), 0, 0, 0};
  dos.resize(30, '\0');
  dos[28] = dos[29] = '\xFF';  // no checksum
  const fs::path dosEps = WriteText("box-dos.eps", dos + eps);
  const fs::path box = Write("box.pdf", {{"0.5 g 0 0 50 50 re f\n", "[0 0 100 50]"}});

  const auto expected = PrintOnLetter(pdf, {});
  ASSERT_EQ(expected.size(), 2u);
  const auto printed = PrintOnLetter(postScript, {});
  ASSERT_EQ(printed.size(), 2u);
  for (size_t i = 0; i < printed.size(); ++i) EXPECT_TRUE(printed[i].bits == expected[i].bits) << "page " << i + 1;
  EXPECT_GT(printed[0].BlackShare(0, 0, kWidth, kHeight), 0.01);  // there is something on it

  const auto expectedBox = PrintOnLetter(box, {});
  ASSERT_EQ(expectedBox.size(), 1u);
  for (const fs::path& file : {epsFile, dosEps}) {
    const auto printedBox = PrintOnLetter(file, {});
    ASSERT_EQ(printedBox.size(), 1u) << file;
    EXPECT_TRUE(printedBox[0].bits == expectedBox[0].bits) << file;
  }
  EXPECT_TRUE(fs::is_empty(Path("tmp")));  // the converted files are gone
}

// A PostScript program that never ends is stopped at the time limit, with the reason; nothing is
// written and nothing is left behind.
TEST_F(DocumentPagesTest, PostScriptThatNeverEndsIsStoppedAtTheTimeLimit) {
  const fs::path endless = WriteText("endless.ps", "%!PS\n{ 1 pop } loop\n");
  ::setenv("MARVO_PAGE_TIME_LIMIT", "2", 1);
  const auto printed = RunProgram("marvo", {"print", endless.string(), "-o", Path("endless.prn").string()});
  ::unsetenv("MARVO_PAGE_TIME_LIMIT");
  EXPECT_EQ(printed.exitCode, 1);
  EXPECT_NE(printed.err.find("endless.ps: converting the PostScript document was stopped: it took longer than the "
                             "time limit of 2 s (MARVO_PAGE_TIME_LIMIT)"),
            std::string::npos)
      << printed.err;
  EXPECT_FALSE(fs::exists(Path("endless.prn")));
  EXPECT_TRUE(fs::is_empty(Path("tmp")));

  const fs::path broken = WriteText("broken.ps", "%!PS\n/Helvetica 12 selectfont 72 72 moveto (text) nosuchoperator\n");
  const auto refused = RunProgram("marvo", {"print", broken.string(), "-o", Path("broken.prn").string()});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("broken.ps: not a readable PostScript document (the page uses an operator or resource "
                             "that does not exist"),
            std::string::npos)
      << refused.err;
  EXPECT_TRUE(fs::is_empty(Path("tmp")));
}

}  // namespace
}  // namespace marvo::test
