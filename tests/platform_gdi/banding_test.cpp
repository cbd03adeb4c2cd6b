/*
 * Checks that a page printed through the test driver library comes out the same whatever band
 * layout the library asks for. PrintPage loads the driver and enables a device with settings built
 * from a TestDriverConfig. It prints one display list as a one-page document and returns the page
 * the driver logged. The fixture's log_ also records the band origins and the driver's call
 * counts. These are compared across band layouts, against an unbanded print, after an abort, and
 * for libraries that fail to load.
 */
#include "platform/gdi/banding_host.h"

#include "tests/platform_gdi/bitmaps.h"
#include "tests/platform_gdi/test_driver_fixture.h"

namespace marvo::test {
namespace {

using gdi::Bitmap;

class BandingHost : public TestDriverTest {
 protected:
  // Prints one page with the configuration and returns the page's black counts.
  std::vector<uint8_t> PrintPage(const TestDriverConfig& config, const gdi::DisplayList& page) {
    std::string error;
    auto library = gdi::DriverLibrary::Load(MARVO_TEST_DRIVER, &error);
    EXPECT_NE(library, nullptr) << error;
    auto device = gdi::PrintDevice::Enable(library, TestSettings(config), u"Test", nullptr, &error);
    EXPECT_NE(device, nullptr) << error;
    if (!device) return {};
    // Banding is on exactly when the config does not ask for the whole page at once.
    EXPECT_EQ(device->Banding(), !config.noBanding);
    // Earlier pages are cleared so that only this document's page is counted.
    log_->pages.clear();
    EXPECT_TRUE(device->StartDoc(u"doc", 1));
    EXPECT_TRUE(device->PrintPage(page));
    EXPECT_TRUE(device->EndDoc(0));
    // Anything other than exactly one logged page returns empty, which the callers' size or
    // equality checks then reject.
    return log_->pages.size() == 1 ? log_->pages[0] : std::vector<uint8_t>{};
  }
};

std::shared_ptr<Bitmap> BlackImage(LONG w, LONG h) {
  auto image = std::make_shared<Bitmap>(SIZEL{w, h}, BMF_1BPP);  // zero-filled: black
  return image;
}

TEST_F(BandingHost, DrawingAcrossBandsLandsWholeAndOnce) {
  // One image across the first band boundary in both directions, one in the page's last,
  // partial band at its corner.
  const RECTL across{40, 45, 80, 85}, corner{190, 142, 200, 150};
  for (const TestDriverConfig& config : BandLayouts()) {
    gdi::DisplayList page;
    page.push_back(std::make_unique<gdi::ImageCommand>(BlackImage(40, 40), across));
    page.push_back(std::make_unique<gdi::ImageCommand>(BlackImage(10, 8), corner));
    const auto counts = PrintPage(config, page);
    ASSERT_EQ(counts.size(), 200u * 150u);
    for (LONG y = 0; y < 150; ++y) {
      for (LONG x = 0; x < 200; ++x) {
        // Rectangles are half-open, so across covers 40 columns and 40 rows, matching its 40x40
        // image.
        const auto inside = [&](const RECTL& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
        // Each count must be exactly 1 inside the images and 0 elsewhere. A pixel drawn by two
        // bands would count 2, and a pixel missed would count 0.
        ASSERT_EQ(counts[y * 200 + x], inside(across) || inside(corner) ? 1 : 0)
            << "hooked " << config.hooked << " vertical " << config.vertical << " backwards " << config.backwards
            << " whole " << config.noBanding << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(BandingHost, WalksEveryBandInTheLibrarysOrder) {
  TestDriverConfig config;
  config.backwards = 1;
  gdi::DisplayList page;
  PrintPage(config, page);
  ASSERT_EQ(log_->origins.size(), 3u);  // 150 lines in bands of 70, the last one of 10
  // Bands start at y 0, 70 and 140. Backwards order visits 140 first and 0 last.
  EXPECT_EQ(log_->origins[0].y, 140);
  EXPECT_EQ(log_->origins[2].y, 0);
  // The log shows three band steps and no send-page call for this banded page.
  EXPECT_EQ(log_->nextBand, 3);
  EXPECT_EQ(log_->sendPage, 0);
}

TEST_F(BandingHost, HalftoneRunsOnSeamlesslyAcrossBands) {
  auto grey = std::make_shared<Bitmap>(SIZEL{50, 40}, BMF_8BPP);
  for (LONG y = 0; y < 40; ++y) {
    for (LONG x = 0; x < 50; ++x) grey->Line(y)[x] = static_cast<BYTE>((x * 5 + y * 3) & 0xFF);
  }
  gdi::DisplayList page;
  page.push_back(std::make_unique<gdi::ImageCommand>(grey, RECTL{7, 9, 193, 141}));  // enlarged, crossing bands
  TestDriverConfig whole;
  whole.noBanding = 1;
  // The unbanded print is the reference. Each band layout must match it bit for bit, so the
  // halftone must not restart at a band edge.
  const auto reference = PrintPage(whole, page);
  for (const TestDriverConfig& config : BandLayouts()) {
    EXPECT_EQ(PrintPage(config, page), reference)
        << "hooked " << config.hooked << " vertical " << config.vertical << " backwards " << config.backwards;
  }
}

TEST_F(BandingHost, CancelledJobStopsThePage) {
  std::string error;
  auto library = gdi::DriverLibrary::Load(MARVO_TEST_DRIVER, &error);
  auto device = gdi::PrintDevice::Enable(library, TestSettings({}), u"Test", nullptr, &error);
  ASSERT_NE(device, nullptr) << error;
  ASSERT_TRUE(device->StartDoc(u"doc", 1));
  // Abort after StartDoc makes the next PrintPage fail without delivering a page.
  device->Abort();
  gdi::DisplayList page;
  EXPECT_FALSE(device->PrintPage(page));
  EXPECT_TRUE(log_->pages.empty());
}

TEST_F(BandingHost, LoadFailuresSayWhy) {
  std::string error;
  EXPECT_EQ(gdi::DriverLibrary::Load("/nonexistent/libMarvodr.so", &error), nullptr);
  EXPECT_NE(error.find("cannot load"), std::string::npos) << error;
  // The engine library loads as a file but is refused as a driver, and the error names
  // DrvEnableDriver.
  EXPECT_EQ(gdi::DriverLibrary::Load(MARVO_GDI_ENGINE, &error), nullptr);
  EXPECT_NE(error.find("DrvEnableDriver"), std::string::npos) << error;

  auto library = gdi::DriverLibrary::Load(MARVO_TEST_DRIVER, &error);
  ASSERT_NE(library, nullptr);
  std::vector<uint8_t> foreign(kSettingsSize, 0);  // a record the library does not accept
  EXPECT_EQ(gdi::PrintDevice::Enable(library, foreign, u"Test", nullptr, &error), nullptr);
  EXPECT_NE(error.find("refused the device"), std::string::npos) << error;
}

}  // namespace
}  // namespace marvo::test
