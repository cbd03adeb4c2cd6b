// Pages encoded on worker threads: the job stream is the one written with every page encoded on
// the calling thread, whatever the order of the writes; a failing deferred write is reported by
// the call that makes it and stops the stream; a cancelled or closed job writes nothing more.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "base/last_error.h"
#include "common/job_stream_format.h"
#include "driver/escapes.h"
#include "printer_fixture.h"

namespace marvo::test {
namespace {

namespace js = marvo::jobstream;

// Sets the pages in flight for one scope, through the environment so that the rendering library
// loaded by the engine sees it too.
class PagesInFlightScope {
 public:
  explicit PagesInFlightScope(unsigned pages) {
    if (const char* value = std::getenv(kVariable)) saved_ = value;
    setenv(kVariable, std::to_string(pages).c_str(), 1);
  }
  ~PagesInFlightScope() {
    if (saved_) {
      setenv(kVariable, saved_->c_str(), 1);
    } else {
      unsetenv(kVariable);
    }
  }

 private:
  static constexpr char kVariable[] = "MARVO_PAGES_IN_FLIGHT";
  std::optional<std::string> saved_;
};

// Page k: bars and a box that move with k, so that no two pages encode alike.
void DrawPage(HDC dc, int k) {
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(Rectangle(dc, 40 + 90 * i, 60 + 37 * k * i % 900, 90 + 90 * i, 1500 - 20 * k));
  EXPECT_TRUE(Rectangle(dc, 20 * k, 30 * k, 20 * k + 300, 30 * k + 200));
}

void PassThrough(HDC dc, int k) {
  const char bytes[] = {3, 0, 'P', 'J', static_cast<char>('0' + k)};
  EXPECT_EQ(ExtEscape(dc, driver::kEscapePassThrough, sizeof bytes, bytes, 0, nullptr), 3);
}

class EncodingQueueTest : public PrinterTest {
 protected:
  // The bytes the spooler kept of a job of `pages` pages, with a pass-through escape after each
  // page when `escapes`.
  std::vector<uint8_t> PrintJob(const PrintSettings& record, int pages, bool escapes) {
    std::ifstream in(PrintJobFile(record, pages, DrawPage, escapes ? PassThrough : std::function<void(HDC, int)>()),
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_F(EncodingQueueTest, StreamIsTheSameWithPagesInFlight) {
  struct Case {
    const char* name;
    std::function<void(PrintSettings&)> change;
    int pages = 5;
    bool escapes = false;
  };
  const std::vector<Case> cases = {
      {"plain", {}},
      {"escapes between pages", {}, 4, true},
      {"4-up with borders", [](PrintSettings& r) { r.priv.pagesPerSheet = 4; r.priv.borderStyle = 1; }, 6},
      {"2-up landscape, reversed", [](PrintSettings& r) {
         r.priv.pagesPerSheet = 2;
         r.dm.dmOrientation = 2;
         r.priv.reverseOrder = 1;
       }},
      {"collated copies, reversed", [](PrintSettings& r) {
         r.dm.dmCopies = 2;
         r.dm.dmCollate = 1;
         r.priv.reverseOrder = 1;
       }},
      {"manual duplex", [](PrintSettings& r) { r.dm.dmDuplex = 5; }},
      {"duplex, turned, mirrored, negative", [](PrintSettings& r) {
         r.dm.dmDuplex = 3;
         r.priv.rotate180 = 1;
         r.priv.mirror = 1;
         r.priv.negative = 1;
       }},
      {"poster", [](PrintSettings& r) { r.priv.poster = 1; }, 2},
      {"text watermark, landscape, 600 dpi", [](PrintSettings& r) {
         r.dm.dmOrientation = 2;
         r.dm.dmPrintQuality = r.dm.dmYResolution = 600;
         r.priv.watermarkKind = 0;
         r.priv.watermarkPages = 1;
         r.priv.textWatermark.text.Set(u"Draft");
         r.priv.textWatermark.faceName.Set(u"Arial");
         r.priv.textWatermark.fontSize = 48;
       }, 3},
      {"1200 dpi, uncollated copies", [](PrintSettings& r) {
         r.dm.dmPrintQuality = r.dm.dmYResolution = 1200;
         r.dm.dmCopies = 2;
       }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PrintSettings record = SmallPageSettings(c.change);
    std::vector<uint8_t> jobs[2];
    for (const unsigned inFlight : {1u, 2u}) {
      PagesInFlightScope scope(inFlight);
      driver::Process() = driver::ProcessState{};
      jobs[inFlight - 1] = PrintJob(record, c.pages, c.escapes);
    }
    ASSERT_FALSE(jobs[0].empty());
    // (The reader takes no application bytes between pages.)
    if (!c.escapes) {
      EXPECT_FALSE(Decode(jobs[0]).pages.empty());
    }
    EXPECT_TRUE(jobs[0] == jobs[1]) << jobs[0].size() << " bytes written on the calling thread, " << jobs[1].size()
                                    << " with pages in flight";
  }
}

// Documents through the device state, the printer recording every write apart.
class DeferredWriteTest : public JobTest {
 protected:
  // Pages 1..`pages` started and drawn; the results of the calls, and the last error of each
  // that failed, in `results`.
  static void DrawPages(driver::DeviceState& s, uint32_t pages, std::vector<std::pair<bool, uint32_t>>& results) {
    const auto note = [&](bool ok) { results.push_back({ok, ok ? ERROR_SUCCESS : GetLastError()}); };
    for (uint32_t k = 1; k <= pages; ++k) {
      note(driver::StartPage(s));
      note(RenderPage(s, NumberedPage(static_cast<uint32_t>(s.geometry.xPhys), static_cast<uint32_t>(s.geometry.yPhys),
                                      k * 40)));
    }
  }
  // The writes of a job of `pages` pages written on the calling thread.
  std::vector<std::vector<uint8_t>> SyncWrites(uint32_t pages) {
    PagesInFlightScope scope(1);
    RecordingPrinter printer;
    auto s = Enable(SmallPageSettings(), printer);
    driver::StartDocument(*s, u"Reference");
    std::vector<std::pair<bool, uint32_t>> results;
    DrawPages(*s, pages, results);
    EXPECT_TRUE(driver::EndDocument(*s, false));
    return printer.writes;
  }
  // The index of the write with page `k`'s encoded data (from 1): the one after its data start
  // record.
  static size_t DataWriteOf(const std::vector<std::vector<uint8_t>>& writes, uint32_t k) {
    uint32_t seen = 0;
    for (size_t i = 0; i < writes.size(); ++i) {
      const auto& w = writes[i];
      // The record's frame: start byte, length (14 bytes of payload and 4 of framing), command.
      if (w.size() == 18 && w[0] == js::kFrameStart && w[1] == 18 && w[2] == js::kDataStart && ++seen == k) {
        return i + 1;
      }
    }
    ADD_FAILURE() << "no data start record for page " << k;
    return 0;
  }
  PagesInFlightScope inFlight_{2};
};

TEST_F(DeferredWriteTest, FailedDeferredWriteIsReportedAndStopsTheStream) {
  const std::vector<std::vector<uint8_t>> reference = SyncWrites(3);
  struct Case {
    const char* name;
    size_t failAt;
  };
  const Case cases[] = {
      {"first page's data", DataWriteOf(reference, 1)},
      {"second page's trailer", DataWriteOf(reference, 2) + 1},
      {"last page's data", DataWriteOf(reference, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    driver::Process() = driver::ProcessState{};
    RecordingPrinter printer;
    printer.failAt = c.failAt;
    auto s = Enable(SmallPageSettings(), printer);
    s->write = [sink = printer.Sink()](std::span<const uint8_t> data, uint32_t& written) {
      const bool ok = sink(data, written);
      if (!ok) SetLastError(ERROR_DEVICE_NOT_CONNECTED);
      return ok;
    };
    driver::StartDocument(*s, u"Failing");
    std::vector<std::pair<bool, uint32_t>> results;
    DrawPages(*s, 3, results);
    const bool ended = driver::EndDocument(*s, false);
    results.push_back({ended, ended ? ERROR_SUCCESS : GetLastError()});

    // The stream is the reference up to the failed write, and not a write was tried after it.
    EXPECT_EQ(printer.calls, c.failAt + 1);
    EXPECT_TRUE(std::equal(printer.writes.begin(), printer.writes.end(), reference.begin()));
    // The call that met the failure and every call after it fail, with the printer's error.
    const auto first = std::find_if(results.begin(), results.end(), [](const auto& r) { return !r.first; });
    ASSERT_NE(first, results.end());
    for (auto it = first; it != results.end(); ++it) {
      EXPECT_FALSE(it->first) << "call " << (it - results.begin());
      EXPECT_EQ(it->second, ERROR_DEVICE_NOT_CONNECTED) << "call " << (it - results.begin());
    }
    EXPECT_FALSE(ended);
  }
}

TEST_F(DeferredWriteTest, CancelledOrClosedJobWritesNothingMore) {
  // On the calling thread every page is out when its last band is.
  size_t drawn = 0;
  {
    PagesInFlightScope scope(1);
    RecordingPrinter printer;
    auto s = Enable(SmallPageSettings(), printer);
    driver::StartDocument(*s, u"Cancelled");
    std::vector<std::pair<bool, uint32_t>> results;
    DrawPages(*s, 3, results);
    drawn = printer.writes.size();
  }
  RecordingPrinter printer;
  auto s = Enable(SmallPageSettings(), printer);
  driver::StartDocument(*s, u"Cancelled");
  std::vector<std::pair<bool, uint32_t>> results;
  DrawPages(*s, 3, results);
  const size_t pending = printer.writes.size();
  EXPECT_LT(pending, drawn);  // the last page at least is still pending
  EXPECT_FALSE(driver::EndDocument(*s, true));
  EXPECT_EQ(printer.writes.size(), pending);

  EXPECT_FALSE(s->stream.Finish(*s) && printer.writes.size() != pending);

  // A device closed with pages in flight waits for its workers and writes nothing.
  RecordingPrinter closed;
  auto t = Enable(SmallPageSettings(), closed);
  driver::StartDocument(*t, u"Closed");
  DrawPages(*t, 2, results);
  const size_t closing = closed.writes.size();
  t.reset();
  EXPECT_EQ(closed.writes.size(), closing);
}

}  // namespace
}  // namespace marvo::test
