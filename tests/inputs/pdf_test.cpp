#include <gtest/gtest.h>
#include <sys/stat.h>


#include <chrono>
#include <cstdlib>
#include <fstream>

#include "support/pdf_writer.h"
#include "support/temp_root.h"
#include "tools/inputs/pdf_document.h"

namespace marvo::inputs {
namespace {

using test::PdfPage;

// A one-inch square page: its left half black, its bottom-right quarter 50 % grey.
constexpr char kSquarePage[] = "0 g 0 0 36 72 re f 0.5 g 36 0 36 36 re f\n";

std::string SquarePdf(const std::string& content = kSquarePage, const std::string& mediaBox = "[0 0 72 72]") {
  return test::MakePdf({{content, mediaBox}});
}

// Replays commands into one page bitmap, band by band, straight through the engine.
class PageBands : public gdi::BandTarget {
 public:
  PageBands(SIZEL size, LONG bandHeight) : page_(size, BMF_1BPP), bandHeight_(bandHeight) {
    for (LONG y = 0; y < size.cy; ++y) std::fill_n(page_.Line(y), page_.Obj()->lDelta, 0xFF);
  }
  bool Replay(const gdi::DrawCommand& command) {
    for (LONG top = 0; top < page_.Height(); top += bandHeight_) {
      area_ = {0, top, page_.Width(), std::min(top + bandHeight_, page_.Height())};
      if (!command.Draw(*this)) return false;
    }
    return true;
  }
  RECTL Area() const override { return area_; }
  bool CopyBits(SURFOBJ*, POINTL) override { return false; }
  bool BitBlt(SURFOBJ*, POINTL, BRUSHOBJ*, const RECTL&, ROP4) override { return false; }
  bool StretchHalftone(SURFOBJ* src, const RECTL& srcRect, const RECTL& dst) override {
    ++stretches;
    EXPECT_FALSE(gdi::IsEmpty(gdi::Intersect(dst, area_)));
    gdi::Clip clip(area_);
    RECTL s = srcRect, d = dst;
    POINTL origin{0, 0};
    return EngStretchBlt(page_.Obj(), src, nullptr, clip.Obj(), nullptr, nullptr, &origin, &d, &s, nullptr, HALFTONE);
  }
  int Pixel(LONG x, LONG y) const { return (page_.Line(y)[x >> 3] >> (7 - (x & 7))) & 1; }
  double BlackShare(const RECTL& r) const {
    int black = 0;
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x) black += !Pixel(x, y);
    return double(black) / ((r.right - r.left) * (r.bottom - r.top));
  }
  int stretches = 0;

 private:
  gdi::Bitmap page_;
  LONG bandHeight_;
  RECTL area_{};
};

class PdfTest : public test::RootTest {
 protected:
  std::shared_ptr<PdfDocument> Open(const std::string& bytes, std::string* error) {
    const auto path = root_.Path() / "doc.pdf";
    std::ofstream(path, std::ios::binary) << bytes;
    return PdfDocument::Open(path, error);
  }
};

TEST_F(PdfTest, PageIsCentredAtTrueSizeAndHalftoned) {
  std::string error;
  auto pdf = Open(SquarePdf(), &error);
  ASSERT_NE(pdf, nullptr) << error;
  ASSERT_EQ(pdf->Pages(), 1);
  // 100 dpi: the page is 100 x 100 pixels, centred on a printable area of 80 x 76: 10 of it lie
  // left of the area and 12 above it.
  const auto command = pdf->PageCommand(0, {100, 100, {80, 76}, {Scaling::None}});
  ASSERT_NE(command, nullptr);
  PageBands whole({80, 76}, 76), banded({80, 76}, 10);
  ASSERT_TRUE(whole.Replay(*command));
  ASSERT_TRUE(banded.Replay(*command));
  EXPECT_EQ(banded.stretches, 8);  // each band renders only its own lines
  EXPECT_DOUBLE_EQ(whole.BlackShare({0, 0, 40, 76}), 1.0);   // the black half, less the 10 outside
  EXPECT_DOUBLE_EQ(whole.BlackShare({41, 0, 80, 37}), 0.0);  // white top right
  const double grey = whole.BlackShare({41, 39, 80, 76});
  EXPECT_GT(grey, 0.35);  // screened, not cut at a threshold
  EXPECT_LT(grey, 0.65);
  for (LONG y = 0; y < 76; ++y)
    for (LONG x = 0; x < 80; ++x) ASSERT_EQ(banded.Pixel(x, y), whole.Pixel(x, y)) << x << "," << y;
}

TEST_F(PdfTest, UnreadableDocumentsAndPagesAreRefused) {
  std::string error;
  EXPECT_EQ(PdfDocument::Open(root_.Path() / "missing.pdf", &error), nullptr);
  EXPECT_NE(error.find("missing.pdf: not a readable PDF"), std::string::npos) << error;
  EXPECT_EQ(Open("%PDF-1.4 this is not a document", &error), nullptr);
  EXPECT_NE(error.find("not a readable PDF"), std::string::npos) << error;
  // A document that opens only with its user password (which is "secret").
  EXPECT_EQ(PdfDocument::Open(MARVO_TEST_LOCKED_PDF, &error), nullptr);
  EXPECT_NE(error.find("locked.pdf: the PDF document is protected by a password"), std::string::npos) << error;
  auto pdf = Open(SquarePdf(), &error);
  ASSERT_NE(pdf, nullptr) << error;
  EXPECT_EQ(pdf->PageCommand(1, {}), nullptr);
  EXPECT_EQ(pdf->PageCommand(-1, {}), nullptr);
}

// A4 on Letter at 600 dpi (a printable area of 4896 x 6464): scaled to the printable height and
// centred across; a small page keeps its size, centred both ways.
TEST(PageFitTest, LargePagesScaleDownAndEveryPageIsCentred) {
  const PagePlacement letter{600, 600, {4896, 6464}};
  const FittedPage a4 = FitPage({595, 842}, letter);
  EXPECT_NEAR(a4.dpiY, 600.0 * 6464 / (842 * 600 / 72.0), 1e-9);
  EXPECT_EQ(a4.dpiX, a4.dpiY);
  EXPECT_EQ(a4.origin.y, 0);
  EXPECT_EQ(a4.origin.x, (4896 - 4568) / 2);
  const FittedPage small = FitPage({300, 300}, letter);
  EXPECT_EQ(small.dpiX, 600);
  EXPECT_EQ(small.origin.x, (4896 - 2500) / 2);
  EXPECT_EQ(small.origin.y, (6464 - 2500) / 2);
  const FittedPage unknown = FitPage({}, letter);
  EXPECT_EQ(unknown.dpiX, 600);
  EXPECT_EQ(unknown.origin.x, 0);
}

// Pages rendered through the interpreter at 100 dpi, fitted to a sheet, turned or kept.
TEST_F(PdfTest, PagesTurnAndScaleToMeetTheSheet) {
  constexpr char kLeftBlack[] = "0 g 0 0 72 72 re f\n";  // of a 144 x 72 page
  struct Case {
    const char* what;
    PdfPage page;
    PagePlacement sheet;
    RECTL black, white;
  };
  const Case cases[] = {
      {"a landscape page turns clockwise onto a portrait sheet: its left half on top",
       {kLeftBlack, "[0 0 144 72]"}, {100, 100, {100, 200}}, {0, 0, 100, 99}, {0, 101, 100, 200}},
      {"a page's own rotation counts: its bottom half, turned to the left, then on top",
       {"0 g 0 0 72 72 re f\n", "[0 0 72 144]", "/Rotate 90"}, {100, 100, {100, 200}}, {0, 0, 100, 99},
       {0, 101, 100, 200}},
      {"a portrait page turns counter-clockwise onto a landscape sheet: its top half on the left",
       {"0 g 0 72 72 72 re f\n", "[0 0 72 144]"}, {100, 100, {200, 100}}, {0, 0, 99, 100}, {101, 0, 200, 100}},
      {"kept as it is, it is scaled to the sheet's width and centred",
       {kLeftBlack, "[0 0 144 72]"}, {100, 100, {100, 200}, {Scaling::Shrink, false}}, {0, 77, 49, 123}, {0, 0, 100, 73}},
      {"neither fitted nor turned, it is centred at its true size and cut",
       {kLeftBlack, "[0 0 144 72]"}, {100, 100, {100, 200}, {Scaling::None, false}}, {0, 51, 49, 149}, {51, 51, 100, 149}},
  };
  for (const Case& c : cases) {
    std::string error;
    auto pdf = Open(test::MakePdf({c.page}), &error);
    ASSERT_NE(pdf, nullptr) << error;
    PageBands page(c.sheet.printable, 30);
    ASSERT_TRUE(page.Replay(*pdf->PageCommand(0, c.sheet))) << c.what;
    EXPECT_DOUBLE_EQ(page.BlackShare(c.black), 1.0) << c.what;
    EXPECT_DOUBLE_EQ(page.BlackShare(c.white), 0.0) << c.what;
  }
}

// Documents share one interpreter: pages of two documents, at two resolutions, taking turns.
TEST_F(PdfTest, DocumentsAndResolutionsTakeTurns) {
  std::string error;
  auto left = Open(SquarePdf(), &error);
  ASSERT_NE(left, nullptr) << error;
  const auto path = root_.Path() / "top.pdf";
  std::ofstream(path, std::ios::binary) << SquarePdf("0 g 0 36 72 36 re f\n");  // the top half black
  auto top = PdfDocument::Open(path, &error);
  ASSERT_NE(top, nullptr) << error;

  struct Case {
    const PdfDocument* doc;
    double dpi;
    RECTL black, white;  // in pixels of a one-inch page at `dpi`
  };
  const Case cases[] = {
      {left.get(), 100, {0, 0, 50, 100}, {51, 0, 100, 49}},
      {top.get(), 100, {0, 0, 100, 50}, {0, 51, 100, 100}},
      {left.get(), 50, {0, 0, 25, 50}, {26, 0, 50, 24}},
      {top.get(), 200, {0, 0, 200, 100}, {0, 101, 200, 200}},
  };
  for (const Case& c : cases) {
    const LONG size = static_cast<LONG>(c.dpi);
    PageBands page({size, size}, size);
    ASSERT_TRUE(page.Replay(*c.doc->PageCommand(0, {c.dpi, c.dpi, {size, size}}))) << c.dpi;
    EXPECT_DOUBLE_EQ(page.BlackShare(c.black), 1.0) << c.dpi;
    EXPECT_DOUBLE_EQ(page.BlackShare(c.white), 0.0) << c.dpi;
  }
}

// A page whose drawing breaks off still prints what could be drawn; a document whose structure
// cannot be read is refused before anything prints.
TEST_F(PdfTest, DamagedContentPrintsWhatCanBeDrawn) {
  std::string error;
  auto pdf = Open(SquarePdf("0 g 0 0 36 72 re f 1 0 0 rg ( unbalanced"), &error);
  ASSERT_NE(pdf, nullptr) << error;
  PageBands page({100, 100}, 100);
  ASSERT_TRUE(page.Replay(*pdf->PageCommand(0, {100, 100, {100, 100}})));
  EXPECT_DOUBLE_EQ(page.BlackShare({0, 0, 50, 100}), 1.0);
}

// A page the interpreter gives up on is reported in one line of words, without the dump of the
// interpreter's stacks that it prints after an error.
TEST_F(PdfTest, APageErrorIsOneLineInWords) {
  std::string error;
  auto doc = Open(SquarePdf(kSquarePage, "[0 0 14400000 14400000]"), &error);
  ASSERT_NE(doc, nullptr) << error;
  PageBands page({100, 100}, 100);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(page.Replay(*doc->PageCommand(0, {100, 100, {100, 100}, {Scaling::None}})));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("page 1 cannot be rendered"), std::string::npos) << said;
  for (const char* dump : {"stack", "--nostringval--", "%interp_exit", "allocation mode"})
    EXPECT_EQ(said.find(dump), std::string::npos) << dump << " in: " << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;  // one line
}

// A page built to keep the interpreter busy for minutes (200,000 nested graphics states) is
// stopped at the time limit and named; the document's other pages still print.
TEST_F(PdfTest, APageThatTakesTooLongIsStoppedAtTheTimeLimit) {
  std::string nested;
  for (int i = 0; i < 200000; ++i) nested += "q ";
  nested += "0 0 36 72 re f ";
  for (int i = 0; i < 200000; ++i) nested += "Q ";
  const auto slow = root_.Path() / "slow.pdf";
  std::ofstream(slow, std::ios::binary) << SquarePdf(nested + "\n");
  std::string error;
  auto hostile = PdfDocument::Open(slow, &error);
  ASSERT_NE(hostile, nullptr) << error;
  auto fine = Open(SquarePdf(), &error);
  ASSERT_NE(fine, nullptr) << error;

  ASSERT_EQ(::setenv("MARVO_PAGE_TIME_LIMIT", "1", 1), 0);
  PageBands stalled({100, 100}, 100);
  testing::internal::CaptureStderr();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(stalled.Replay(*hostile->PageCommand(0, {100, 100, {100, 100}})));
  const auto took = std::chrono::steady_clock::now() - start;
  const std::string said = testing::internal::GetCapturedStderr();
  ::unsetenv("MARVO_PAGE_TIME_LIMIT");
  EXPECT_LT(took, std::chrono::seconds(10));
  EXPECT_NE(said.find("slow.pdf: page 1 was stopped: it took longer than the time limit of 1 s a page"),
            std::string::npos)
      << said;
  EXPECT_EQ(GetLastError(), ERROR_READ_FAULT);

  PageBands page({100, 100}, 100);
  ASSERT_TRUE(page.Replay(*fine->PageCommand(0, {100, 100, {100, 100}})));
  EXPECT_DOUBLE_EQ(page.BlackShare({0, 0, 50, 100}), 1.0);
}

TEST_F(PdfTest, AFifoIsRefusedWithoutWaitingForAWriter) {
  const auto fifo = root_.Path() / "pipe.pdf";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string error;
  EXPECT_EQ(PdfDocument::Open(fifo, &error), nullptr);
  EXPECT_NE(error.find("is a pipe (FIFO), not a file"), std::string::npos) << error;
}

}  // namespace
}  // namespace marvo::inputs
