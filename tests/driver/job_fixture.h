#pragma once
// A whole job through the device state as the engine drives it: a settings record, a device state
// built from it with bands for a given memory budget, pages drawn band by band, and the stream the
// printer received, decoded.
#include <filesystem>
#include <functional>
#include <vector>

#include "common/install_layout.h"
#include "common/print_settings.h"
#include "driver/device_setup.h"
#include "driver/document.h"
#include "driver/process_state.h"
#include "driver/surface_setup.h"
#include "driver_fixture.h"
#include "platform/known_folders.h"
#include "support/temp_root.h"
#include "tools/jobstream/stream_reader.h"

namespace marvo::test {

// A6 at 300 dpi: a page of 1120 x 1696 pixels, small enough for many pages per test.
inline PrintSettings SmallPageSettings(const std::function<void(PrintSettings&)>& change = {}) {
  PrintSettings record{};
  InitDefaults(record, u"Marvo", true);
  record.dm.dmPaperSize = 70;
  record.dm.dmPrintQuality = 300;
  record.dm.dmYResolution = 300;
  record.dm.dmFields |= DM_DUPLEX | DM_SCALE | DM_MEDIATYPE;
  if (change) change(record);
  return record;
}

struct JobOutput : jobstream::StreamListener {
  std::vector<jobstream::Page> pages;
  std::vector<jobstream::Element> elements;
  void OnPage(const jobstream::Page& page) override { pages.push_back(page); }
  void OnElement(const jobstream::Element& element) override { elements.push_back(element); }
  bool Has(uint8_t command) const {
    for (const auto& e : elements) {
      if (e.kind == jobstream::ElementKind::Frame && e.command == command) return true;
    }
    return false;
  }
};

// The page number drawn on test page k: k black lines at its top.
inline Bitmap NumberedPage(uint32_t width, uint32_t height, uint32_t k) {
  Bitmap page(width, height);
  for (uint32_t y = 0; y < k; ++y) {
    for (uint32_t x = 0; x < width; ++x) page.Set(x, y, true);
  }
  return page;
}

// The number a decoded page carries (0 for an empty page).
inline uint32_t NumberOf(const jobstream::Page& page) {
  return page.width == 0 ? 0 : static_cast<uint32_t>(page.BlackPixels() / page.width);
}

// Whether pixel (x, y) of a decoded page is black.
inline bool IsBlack(const jobstream::Page& page, uint32_t x, uint32_t y) {
  return (page.bitmap[size_t{y} * (page.lineWidth / 8) + x / 8] >> (7 - x % 8)) & 1;
}

class JobTest : public RootTest {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(SettingsFolder());
    driver::Process() = driver::ProcessState{};
  }
  static std::filesystem::path SettingsFolder() { return install::SharedDataFolder(); }

  // A device state for the record with bands for `budget` bytes, writing to `printer`; the device
  // capabilities it reports go to `reported` when given.
  static std::unique_ptr<driver::DeviceState> Enable(const PrintSettings& record, RecordingPrinter& printer,
                                                     uint64_t budget = 1 << 22, GDIINFO* reported = nullptr) {
    auto s = std::make_unique<driver::DeviceState>();
    GDIINFO local{};
    GDIINFO& caps = reported ? *reported : local;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    driver::BuildDeviceState(*s, std::span<const uint8_t>(bytes, sizeof record), u"Marvo", nullptr, caps);
    s->write = printer.Sink();
    driver::SetBandSizes(*s, budget);
    s->bandBuffer.assign(s->bandBufferSize, 0xFF);
    return s;
  }

  // Prints `pages` numbered pages (1, 2, ...) as a document and decodes what the printer got.
  static JobOutput PrintDocument(driver::DeviceState& s, RecordingPrinter& printer, uint32_t pages,
                                 std::u16string_view name = u"Test document") {
    driver::StartDocument(s, name);
    for (uint32_t k = 1; k <= pages; ++k) {
      EXPECT_TRUE(driver::StartPage(s));
      const auto page = NumberedPage(static_cast<uint32_t>(s.geometry.xPhys),
                                     static_cast<uint32_t>(s.geometry.yPhys), k);
      EXPECT_TRUE(RenderPage(s, page));
    }
    EXPECT_TRUE(driver::EndDocument(s, false));
    return Decode(printer);
  }

  static JobOutput Decode(const std::vector<uint8_t>& stream) {
    JobOutput out;
    jobstream::StreamReader reader(out);
    EXPECT_TRUE(reader.Feed(stream) && reader.Finish()) << (reader.Error() ? reader.Error()->Describe() : "");
    return out;
  }
  static JobOutput Decode(const RecordingPrinter& printer) { return Decode(printer.All()); }
};

}  // namespace marvo::test
