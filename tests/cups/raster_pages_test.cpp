// Raster pages from CUPS's converters turn into images the device context prints: grey as it is,
// black inverted, colour as its luminance; other kinds and damaged pages are refused.
#include <gtest/gtest.h>

#include "raster_test_pages.h"
#include "support/temp_root.h"
#include "tools/cups/raster_pages.h"

namespace marvo::test {
namespace {

class RasterPagesTest : public RootTest {
 protected:
  // Reads the file as the filter does: the first bytes taken to tell its kind, the rest from the descriptor.
  std::vector<cups::RasterPage> Read(const std::vector<RasterPageSpec>& pages) {
    const auto file = root_.Path() / "pages.ras";
    WriteRaster(file, pages);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<uint8_t> taken(5);
    EXPECT_EQ(::read(fd, taken.data(), taken.size()), 5);
    EXPECT_TRUE(cups::IsRaster(taken));
    cups::RasterPages reader(fd, taken);
    std::vector<cups::RasterPage> read;
    try {
      while (auto page = reader.Next()) read.push_back(std::move(*page));
    } catch (...) {
      ::close(fd);
      throw;
    }
    ::close(fd);
    return read;
  }
};

TEST_F(RasterPagesTest, GreyBlackAndColourPagesBecomeGreyOrBitmapImages) {
  RasterPageSpec grey{.width = 40, .height = 3, .dpi = 600, .space = CUPS_CSPACE_W, .bitsPerColor = 8,
                      .line = [](unsigned y, unsigned n) { return std::vector<uint8_t>(n, static_cast<uint8_t>(y * 100)); }};
  RasterPageSpec black{.width = 12, .height = 2, .space = CUPS_CSPACE_K, .bitsPerColor = 1,
                       .line = [](unsigned, unsigned n) { std::vector<uint8_t> b(n, 0); b[0] = 0x80; return b; }};
  RasterPageSpec colour{.width = 2, .height = 1, .space = CUPS_CSPACE_RGB, .bitsPerColor = 8,
                        .line = [](unsigned, unsigned) { return std::vector<uint8_t>{255, 0, 0, 0, 0, 255}; }};
  const auto pages = Read({grey, black, colour});
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].dpiX, 600);
  EXPECT_EQ(pages[0].image->Width(), 40);
  EXPECT_EQ(pages[0].image->Line(2)[39], 200);
  // Black raster's 1 is black; the engine's 1 is white.
  EXPECT_EQ(pages[1].image->Line(1)[0], 0x7F);
  EXPECT_EQ(pages[1].image->Line(1)[1], 0xFF);
  EXPECT_EQ(pages[2].image->Line(0)[0], 76);  // red's luminance
  EXPECT_EQ(pages[2].image->Line(0)[1], 29);  // blue's
}

TEST_F(RasterPagesTest, OtherKindsAndDamagedPagesAreRefusedSayingWhy) {
  RasterPageSpec cmyk{.space = CUPS_CSPACE_CMYK, .line = [](unsigned, unsigned n) { return std::vector<uint8_t>(n); }};
  EXPECT_THROW(
      {
        try {
          Read({cmyk});
        } catch (const std::runtime_error& e) {
          EXPECT_NE(std::string(e.what()).find("colour space"), std::string::npos) << e.what();
          throw;
        }
      },
      std::runtime_error);
  RasterPageSpec cut{.height = 10, .line = [](unsigned, unsigned n) { return std::vector<uint8_t>(n, 255); },
                     .linesWritten = 4};
  EXPECT_THROW(Read({cut}), std::runtime_error);
  EXPECT_FALSE(cups::IsRaster(std::vector<uint8_t>{'%', 'P', 'D', 'F'}));
}

}  // namespace
}  // namespace marvo::test
