// Watermarks on printed pages: the page rule, the centred text, its darkness, and the bitmap file.
#include <gtest/gtest.h>

#include <fstream>

#include "base/le.h"
#include "driver/watermark_file.h"
#include "hook_fixture.h"
#include "printer_fixture.h"

namespace marvo::test {
namespace {

constexpr LONG kPageWidth = 1120, kPageHeight = 1696;  // A6 at 300 dpi

PrintSettings TextWatermarkSettings(int16_t darkness, int16_t angle, uint32_t pageRule) {
  return SmallPageSettings([&](PrintSettings& r) {
    PrivateSettings& p = r.priv;
    p.watermarkKind = 0;
    p.watermarkPages = pageRule;
    p.watermarkPlacement = 0;
    p.textWatermark.name.Set(u"Confidential");
    p.textWatermark.text.Set(u"Confidential");
    p.textWatermark.faceName.Set(u"Arial");
    p.textWatermark.fontSize = 48;
    p.textWatermark.style = 1;
    p.textWatermark.angle = angle;
    p.textWatermark.density = darkness;
  });
}

// A BMP file of w x h black pixels, 1 bit per pixel; `sizeError` is added to its size field.
std::vector<uint8_t> BlackBitmapFile(uint32_t w, uint32_t h, int sizeError) {
  const uint32_t stride = (w + 31) / 32 * 4, bitsAt = 14 + 40 + 8;
  std::vector<uint8_t> file(bitsAt + size_t{stride} * h, 0);
  file[0] = 'B';
  file[1] = 'M';
  le::PutU32(file, 2, static_cast<uint32_t>(file.size() + sizeError));
  le::PutU32(file, 10, bitsAt);
  le::PutU32(file, 14, 40);
  le::PutU32(file, 18, w);
  le::PutU32(file, 22, h);
  le::PutU16(file, 26, 1);
  le::PutU16(file, 28, 1);
  // Palette: index 0 black, index 1 white; the bits are all 0.
  file[14 + 40 + 4] = file[14 + 40 + 5] = file[14 + 40 + 6] = 0xFF;
  return file;
}

class WatermarkTest : public PrinterTest {
 protected:
  std::filesystem::path WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const auto path = Root().Path() / name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }
};

bool Bit(const jobstream::Page& page, uint32_t x, uint32_t y) {
  return (page.bitmap[size_t{y} * (page.lineWidth / 8) + x / 8] >> (7 - x % 8)) & 1;
}

// The bounds of the black pixels of a page.
RECTL InkBounds(const jobstream::Page& page) {
  RECTL r{LONG(page.width), LONG(page.height), 0, 0};
  for (uint32_t y = 0; y < page.height; ++y) {
    for (uint32_t x = 0; x < page.width; ++x) {
      if (!Bit(page, x, y)) continue;
      r = {std::min(r.left, LONG(x)), std::min(r.top, LONG(y)), std::max(r.right, LONG(x) + 1),
           std::max(r.bottom, LONG(y) + 1)};
    }
  }
  return r;
}

TEST_F(WatermarkTest, PageRuleTwoMarksTheFirstPageOnly) {
  for (const uint32_t rule : {1u, 2u}) {
    SCOPED_TRACE(rule);
    const JobOutput out = PrintPages(TextWatermarkSettings(100, 45, rule), 3);
    ASSERT_EQ(out.pages.size(), 3u);
    EXPECT_GT(out.pages[0].BlackPixels(), 1000u);
    for (size_t k = 1; k < 3; ++k) EXPECT_EQ(out.pages[k].BlackPixels() > 0, rule == 1) << "page " << k + 1;
  }
}

TEST_F(WatermarkTest, TextAtAngleZeroIsCentred) {
  const JobOutput out = PrintPages(TextWatermarkSettings(100, 0, 1), 1);
  ASSERT_EQ(out.pages.size(), 1u);
  const RECTL ink = InkBounds(out.pages[0]);
  ASSERT_LT(ink.left, ink.right);
  // The ink sits inside the text's cell, whose box is centred on the page: left and right margins
  // match to a few pixels, and the ink's middle is close to the page's middle.
  EXPECT_NEAR(ink.left, kPageWidth - ink.right, 8);
  EXPECT_NEAR((ink.top + ink.bottom) / 2, kPageHeight / 2, 20);
  EXPECT_LT(ink.bottom - ink.top, 250);  // one line of 48-point text, not rotated
}

TEST_F(WatermarkTest, DarknessIsAHalftonedGrey) {
  uint64_t black[3] = {};
  const int16_t darkness[] = {100, 40, 0};
  for (int i = 0; i < 3; ++i) {
    const JobOutput out = PrintPages(TextWatermarkSettings(darkness[i], 0, 1), 1);
    ASSERT_EQ(out.pages.size(), 1u);
    black[i] = out.pages[0].BlackPixels();
  }
  EXPECT_GT(black[0], 5000u);
  // A light grey stays visible on the 1-bit page, lighter than black.
  EXPECT_GT(black[1], black[0] / 10);
  EXPECT_LT(black[1], black[0] * 3 / 4);
  EXPECT_EQ(black[2], 0u);
}

TEST_F(WatermarkTest, BitmapFileWithAWrongSizeFieldIsIgnored) {
  for (const int sizeError : {0, 1, -1}) {
    SCOPED_TRACE(sizeError);
    const auto path = WriteFile("mark.bmp", BlackBitmapFile(16, 16, sizeError));
    EXPECT_EQ(driver::LoadBitmapWatermark(path).empty(), sizeError != 0);
    const JobOutput out = PrintPages(SmallPageSettings([&](PrintSettings& r) {
                                  r.priv.watermarkKind = 1;
                                  r.priv.watermarkPages = 1;
                                  r.priv.bitmapWatermarkPath.Set(Utf8ToUtf16(path.string()));
                                }),
                                1);
    ASSERT_EQ(out.pages.size(), 1u);
    // A valid black bitmap is stretched over the whole page.
    const uint64_t expected = sizeError == 0 ? uint64_t{kPageWidth} * kPageHeight : 0;
    EXPECT_EQ(out.pages[0].BlackPixels(), expected);
  }
}

TEST_F(HookTest, WatermarkIsTheSameInOneBandOrMany) {
  std::vector<uint8_t> pages[2];
  // The whole page, or bands of 301 lines: not a whole number of screen cells.
  const uint64_t budgets[] = {uint64_t{1} << 24, 140 * 301};
  for (int i = 0; i < 2; ++i) {
    Open(TextWatermarkSettings(60, 30, 1), budgets[i]);
    EXPECT_EQ(State().noBanding, i == 0 ? 1u : 0u);
    const JobOutput out = PrintDocument(State(), Printer(), 1);
    ASSERT_EQ(out.pages.size(), 1u);
    pages[i] = out.pages[0].bitmap;
  }
  EXPECT_GT(std::count_if(pages[0].begin(), pages[0].end(), [](uint8_t b) { return b != 0; }), 1000);
  EXPECT_EQ(pages[0], pages[1]);
}

}  // namespace
}  // namespace marvo::test
