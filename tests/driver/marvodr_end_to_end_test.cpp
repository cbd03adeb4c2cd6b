// The rendering library as the system loads it: libMarvodr.so enabled by the engine's banding
// host through the application's device context, its job stream written through the spooler to
// an output file, and the pages read back by the stream reader bit for bit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/utf16.h"
#include "common/print_settings.h"
#include "driver_fixture.h"
#include "job_fixture.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/drawing_calls.h"
#include "platform/spooler/spooler.h"
#include "printer_fixture.h"

namespace marvo::test {
namespace {

class MarvodrTest : public PrinterTest {
 protected:
  // Prints one page with `image` (1-bit, 0 = black) at `at` and returns the stream's pages.
  JobOutput PrintImage(const PrintSettings& record, const gdi::Bitmap* image, POINTL at) {
    const auto output = Root().Path() / "job.prn";
    const std::u16string doc = u"Picture", file = Utf8ToUtf16(output.string());

    gdi::DeviceContextOptions options;
    options.libraryPath = MARVODR_LIBRARY;
    options.printerName = u"Olvane Marvo";
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    options.settings.assign(bytes, bytes + sizeof record);
    options.printer = printer_;
    std::string error;
    auto dc = gdi::DeviceContext::Create(std::move(options), &error);
    EXPECT_TRUE(dc) << error;
    if (!dc) return {};
    // The device reports the A6 page at 300 dpi, turned for landscape.
    const bool landscape = record.dm.dmOrientation == 2;
    EXPECT_EQ(dc->Caps().ulHorzRes, landscape ? 1696u : 1120u * record.dm.dmScale / 100);
    EXPECT_EQ(dc->Caps().ulLogPixelsY, 300u * record.dm.dmScale / 100);
    // The device context's document is a spooler job on the printer handle, kept in `file`.
    EXPECT_TRUE(dc->StartDoc(doc, file)) << GetLastError();
    EXPECT_TRUE(dc->StartPage());
    if (image) {
      auto shared = std::shared_ptr<const gdi::Bitmap>(image, [](const gdi::Bitmap*) {});
      EXPECT_TRUE(dc->DrawImage(shared, {at.x, at.y, at.x + image->Width(), at.y + image->Height()}));
    }
    EXPECT_TRUE(dc->EndPage()) << GetLastError();
    EXPECT_TRUE(dc->EndDoc()) << GetLastError();
    dc.reset();

    return ReadJob(output);
  }
};

// A random 1-bit image on the engine's palette: 0 is black.
std::unique_ptr<gdi::Bitmap> RandomImage(const Bitmap& black) {
  auto image = std::make_unique<gdi::Bitmap>(SIZEL{static_cast<LONG>(black.width), static_cast<LONG>(black.height)},
                                             BMF_1BPP);
  for (uint32_t y = 0; y < black.height; ++y) {
    uint8_t* line = image->Line(static_cast<LONG>(y));
    for (uint32_t x = 0; x < black.width; ++x) {
      if (!black.Get(x, y)) line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
  return image;
}

bool Bit(const jobstream::Page& page, uint32_t x, uint32_t y) {
  return (page.bitmap[size_t{y} * (page.lineWidth / 8) + x / 8] >> (7 - x % 8)) & 1;
}

TEST_F(MarvodrTest, DrawnPageComesOutOfTheStreamBitForBit) {
  const Bitmap black = RandomBitmap(200, 150, 0.4, 21);
  const auto image = RandomImage(black);
  const POINTL at{100, 300};
  struct Case {
    const char* name;
    int16_t orientation;
    int16_t scale;
  };
  for (const Case c : {Case{"portrait", 1, 100}, Case{"landscape", 2, 100}, Case{"banded at 150 percent", 1, 150}}) {
    SCOPED_TRACE(c.name);
    const JobOutput out = PrintImage(SmallPageSettings([&](PrintSettings& r) {
                                       r.dm.dmOrientation = c.orientation;
                                       r.dm.dmScale = c.scale;
                                     }),
                                     image.get(), at);
    ASSERT_EQ(out.pages.size(), 1u);
    const auto& page = out.pages[0];
    ASSERT_EQ(page.height, 1696u);
    EXPECT_EQ(page.setup->paperCode, 24);
    EXPECT_EQ(page.BlackPixels(), CountBlack(black));
    // Portrait pages keep the drawing's lines; a landscape page's line x is its column x from the bottom.
    for (uint32_t y = 0; y < black.height; ++y) {
      for (uint32_t x = 0; x < black.width; ++x) {
        const uint32_t px = c.orientation == 2 ? 1119 - (at.y + y) : at.x + x;
        const uint32_t py = c.orientation == 2 ? at.x + x : at.y + y;
        ASSERT_EQ(Bit(page, px, py), black.Get(x, y)) << x << "," << y;
      }
    }
  }
}

TEST_F(MarvodrTest, ShapesAndTextDrawnThroughTheHooksReachThePage) {
  const auto record = SmallPageSettings();
  const std::u16string library = Utf8ToUtf16(MARVODR_LIBRARY);
  HDC dc = CreateDCW(library.c_str(), u"Olvane Marvo", nullptr, reinterpret_cast<const DEVMODEW*>(&record));
  ASSERT_NE(dc, nullptr) << GetLastError();
  const auto output = Root().Path() / "shapes.prn";
  const std::u16string file = Utf8ToUtf16(output.string());
  DOCINFOW info{sizeof(DOCINFOW), u"Shapes", file.c_str(), nullptr, 0};
  ASSERT_GT(StartDocW(dc, &info), 0) << GetLastError();
  ASSERT_GT(StartPage(dc), 0);
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  ASSERT_TRUE(Rectangle(dc, 100, 100, 300, 200));
  ASSERT_TRUE(MoveToEx(dc, 100, 400, nullptr));
  ASSERT_TRUE(LineTo(dc, 600, 400));
  const std::u16string text = u"Marvo";
  ASSERT_TRUE(TextOutW(dc, 100, 600, text.c_str(), static_cast<int>(text.size())));
  ASSERT_GT(EndPage(dc), 0) << GetLastError();
  ASSERT_GT(EndDoc(dc), 0) << GetLastError();
  ASSERT_TRUE(DeleteDC(dc));

  const JobOutput out = ReadJob(output);
  ASSERT_EQ(out.pages.size(), 1u);
  const auto& page = out.pages[0];
  const auto blackIn = [&](uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) {
    uint64_t black = 0;
    for (uint32_t y = top; y < bottom; ++y) {
      for (uint32_t x = left; x < right; ++x) black += Bit(page, x, y);
    }
    return black;
  };
  EXPECT_EQ(blackIn(102, 102, 298, 198), 196u * 96u);  // the filled rectangle
  EXPECT_EQ(blackIn(0, 0, 1120, 100), 0u);              // nothing above it
  EXPECT_EQ(blackIn(100, 400, 600, 401), 500u);         // the line
  EXPECT_GT(blackIn(100, 600, 400, 700), 100u);         // the text's glyphs
}

}  // namespace
}  // namespace marvo::test
