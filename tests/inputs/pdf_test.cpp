#include <gtest/gtest.h>
#include <sys/stat.h>


#include <chrono>
#include <cstdlib>
#include <fstream>

#include "support/temp_root.h"
#include "tools/inputs/pdf_document.h"

namespace marvo::inputs {
namespace {

// A one-inch square page: its left half black, its bottom-right quarter 50 % grey.
constexpr char kSquarePage[] = "0 g 0 0 36 72 re f 0.5 g 36 0 36 36 re f\n";

std::string SquarePdf(const std::string& content = kSquarePage, const std::string& mediaBox = "[0 0 72 72]") {
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox " + mediaBox + " /Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
  };
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char line[21];
    snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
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

TEST_F(PdfTest, PageIsPlacedAtTrueSizeOnThePaperAndHalftoned) {
  std::string error;
  auto pdf = Open(SquarePdf(), &error);
  ASSERT_NE(pdf, nullptr) << error;
  ASSERT_EQ(pdf->Pages(), 1);
  // 100 dpi: the page is 100 x 100 pixels; the printable area starts 10 right, 12 down on it.
  const auto command = pdf->PageCommand(0, {100, 100, {10, 12}});
  ASSERT_NE(command, nullptr);
  PageBands whole({80, 76}, 76), banded({80, 76}, 10);
  ASSERT_TRUE(whole.Replay(*command));
  ASSERT_TRUE(banded.Replay(*command));
  EXPECT_EQ(banded.stretches, 8);  // each band renders only its own lines
  EXPECT_DOUBLE_EQ(whole.BlackShare({0, 0, 40, 76}), 1.0);   // the black half, less the 10 off the paper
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
    ASSERT_TRUE(page.Replay(*c.doc->PageCommand(0, {c.dpi, c.dpi, {0, 0}}))) << c.dpi;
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
  ASSERT_TRUE(page.Replay(*pdf->PageCommand(0, {100, 100, {0, 0}})));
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
  EXPECT_FALSE(page.Replay(*doc->PageCommand(0, {100, 100, {0, 0}})));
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
  EXPECT_FALSE(stalled.Replay(*hostile->PageCommand(0, {100, 100, {0, 0}})));
  const auto took = std::chrono::steady_clock::now() - start;
  const std::string said = testing::internal::GetCapturedStderr();
  ::unsetenv("MARVO_PAGE_TIME_LIMIT");
  EXPECT_LT(took, std::chrono::seconds(10));
  EXPECT_NE(said.find("slow.pdf: page 1 was stopped: it took longer than the time limit of 1 s a page"),
            std::string::npos)
      << said;
  EXPECT_EQ(GetLastError(), ERROR_READ_FAULT);

  PageBands page({100, 100}, 100);
  ASSERT_TRUE(page.Replay(*fine->PageCommand(0, {100, 100, {0, 0}})));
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
