/*
 * Gathers the lines of successive bands into one page buffer. When the buffer is full, the dots
 * are counted and the page is handed to a sink. CollectBand encodes on this thread; AccumulateBand
 * queues the page to the job stream when more than one page may be in flight. The accumulator in
 * DeviceState holds the partly filled page between calls.
 */
#include "driver/accumulator.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/last_error.h"
#include "driver/band_ops.h"
#include "driver/busy_flag.h"
#include "driver/job_stream_writer.h"
#include "driver/page_encoder.h"

namespace marvo::driver {

namespace {

void ReleasePage(PageAccumulator& acc) {
  acc.buffer = {};
  acc.size = 0;
  acc.fill = 0;
}

bool StartPage(DeviceState& state, const BandRecord& band) {
  const PageSize page = PageRasterSize(state);
  // The page width is used only when it covers the band and is a multiple of 32; otherwise the
  // band's width is used.
  const uint32_t width = (page.width < band.width || page.width % 32 != 0) ? band.width : page.width;
  PageAccumulator& acc = state.accumulator;
  // Each line is rounded up to 32-bit words: a width of 100 gives 16 bytes.
  acc.lineBytes = (width + 31) / 32 * 4;
  acc.bandWidth = band.width;
  acc.size = acc.lineBytes * page.height;
  acc.fill = 0;
  try {
    acc.buffer.assign(acc.size, 0);
  } catch (const std::bad_alloc&) {
    ReleasePage(acc);
    return false;
  }
  // A page height of 0 gives a size of 0, which fails here.
  return acc.size != 0;
}

// What becomes of a complete page's lines.
using CompletePageSink = std::function<bool(DeviceState&, CollectedPage, const DirectRaster&)>;

bool HandOnPage(DeviceState& state, const CompletePageSink& sink) {
  PageAccumulator& acc = state.accumulator;
  // Dots are counted before the buffer is moved out.
  state.DotNum += CountDots(acc.buffer);
  // The line count is size / lineBytes, which is the page height.
  CollectedPage page{std::move(acc.buffer), acc.lineBytes, acc.size / acc.lineBytes};
  const DirectRaster raster{acc.bandWidth, acc.lineBytes};
  // Releasing the buffer leaves it empty, so the next band starts a new page.
  ReleasePage(acc);
  return sink(state, std::move(page), raster);
}

bool Collect(DeviceState& state, const BandRecord& band, const CompletePageSink& sink) {
  RasterBusyHold busy;
  PageAccumulator& acc = state.accumulator;
  // A band with zero stride is dropped; the first band of a page allocates the buffer.
  if (band.lineBytes == 0 || (acc.buffer.empty() && !StartPage(state, band))) return false;

  // Lines go in at the page's stride, cut or padded (with no ink) as the band's stride differs;
  // lines beyond the page are dropped.
  const uint32_t copyBytes = std::min(band.lineBytes, acc.lineBytes);
  const uint32_t room = (acc.size - acc.fill) / acc.lineBytes;
  // The count is limited by the band's lines, the page's remaining room and the bytes actually
  // present. For example, 64 lines in 40 bytes of room at 8 bytes per line with 30 lines of bits
  // gives 5 lines.
  const uint32_t lines = std::min({band.lines, room, static_cast<uint32_t>(band.bits.size() / band.lineBytes)});
  for (uint32_t i = 0; i < lines; ++i) {
    uint8_t* dst = acc.buffer.data() + acc.fill;
    std::memcpy(dst, band.bits.data() + size_t{i} * band.lineBytes, copyBytes);
    acc.fill += acc.lineBytes;
  }
  // A page that is not yet full waits for more bands.
  if (acc.fill < acc.size) return true;
  return HandOnPage(state, sink);
}

bool EncodeHere(CollectedPage& page, std::vector<uint8_t>& data) {
  if (EncodePage(page, data)) return true;
  // Any encoding failure is reported as ERROR_NOT_ENOUGH_MEMORY.
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return false;
}

}  // namespace

bool CollectBand(DeviceState& state, const BandRecord& band, const EncodedPageSink& sink) {
  return Collect(state, band, [&sink](DeviceState& s, CollectedPage page, const DirectRaster& raster) {
    std::vector<uint8_t> data;
    return EncodeHere(page, data) && sink(s, data, raster);
  });
}

bool AccumulateBand(DeviceState& state, const BandRecord& band) {
  return Collect(state, band, [](DeviceState& s, CollectedPage page, const DirectRaster& raster) {
    // With more than one page in flight, the raw page goes to the job stream for encoding
    // elsewhere.
    if (PagesInFlight() > 1) return s.stream.AddPage(s, std::move(page), DirectRasterShape(s, raster));
    std::vector<uint8_t> data;
    return EncodeHere(page, data) && WriteRaster(s, data, raster);
  });
}

}  // namespace marvo::driver
