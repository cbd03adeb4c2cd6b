/*
 * Builds the job stream's records from the device state and sends each one through the device's
 * stream queue, so every write stays behind any page still encoding. StreamBytes gathers the
 * records that travel in one write, and Send hands them to `state.stream.Write`. The page data sum
 * lives in `state.pageDataSum`. A page header resets it, a direct raster sets it, replayed chunks
 * add to it, and the page trailer uses it and clears it. When a page's raster is still queued, the
 * queue keeps that page's sum and places the trailer behind the raster. A job needs
 * WriteJobAndPageHeader first, then rasters and WritePageTrailer for each page, then
 * WriteJobTrailer, which drains the queue.
 */
#include "driver/job_stream_writer.h"

#include <ctime>
#include <numeric>
#include <vector>

#include "base/le.h"
#include "common/job_stream_format.h"
#include "driver/firmware.h"
#include "driver/record_values.h"
#include "driver/sleep_time.h"

namespace marvo::driver {

namespace js = marvo::jobstream;

namespace {

// Bytes assembled for one write.
class StreamBytes {
 public:
  StreamBytes& ZeroPair() { return Append(js::kZeroPair); }
  StreamBytes& Text(std::string_view text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
  }
  StreamBytes& Append(std::span<const uint8_t> data) {
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return *this;
  }
  StreamBytes& Frame(uint8_t command, std::span<const uint8_t> payload = {}) {
    return Append(js::MakeFrame(command, payload));
  }
  std::span<const uint8_t> View() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// Every write of the stream goes through the device's queue, which keeps it behind pending pages.
bool Send(DeviceState& state, std::span<const uint8_t> data) { return state.stream.Write(state, data); }

// The returned function holds `state` by reference, so it must not be called after that state is
// gone.
StreamSend Through(DeviceState& state) {
  return [&state](std::span<const uint8_t> data) { return Send(state, data); };
}

void AddToPageSum(DeviceState& state, std::span<const uint8_t> data) {
  state.pageDataSum = DataSum(state.pageDataSum, data);
}

// The year is written as a 16-bit little-endian value, followed by the month (1 to 12) and the
// day. `tm_year` counts from 1900 and `tm_mon` from 0.
std::vector<uint8_t> DatePayload() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::vector<uint8_t> p(4);
  le::PutU16(p, 0, static_cast<uint16_t>(local.tm_year + 1900));
  p[2] = static_cast<uint8_t>(local.tm_mon + 1);
  p[3] = static_cast<uint8_t>(local.tm_mday);
  return p;
}

// Resolution is sent in tens of dots per inch, so 600 dpi becomes 60. The custom size block is
// always sent but stays eight zero bytes unless the printer paper code is the custom one.
// Landscape swaps the two physical offsets, and resolution index 4 adds 4 to the second one.
void AppendPageHeader(const DeviceState& s, StreamBytes& out) {
  const PaperGeometry& g = s.geometry;
  const Resolution dpi = ResolutionOf(s.resolutionIndex);
  const ImageOffsets offsets = ComputeImageOffsets(s);
  std::vector<uint8_t> setup(14);
  setup[0] = static_cast<uint8_t>(g.printerPaperCode);
  setup[1] = static_cast<uint8_t>(s.mediaCode);
  setup[2] = static_cast<uint8_t>(dpi.x / 10);
  setup[3] = static_cast<uint8_t>(dpi.y / 10);
  setup[4] = static_cast<uint8_t>(s.sourceCode);
  setup[5] = (g.paperCode == 11 && s.settings.priv.feedEdge == 1) ? js::kPageFlagA5LongEdge : 0;
  le::PutU16(setup, 6, static_cast<uint16_t>(s.copies));
  le::PutU16(setup, 8, static_cast<uint16_t>(offsets.x));
  le::PutU16(setup, 10, static_cast<uint16_t>(offsets.y));
  le::PutU16(setup, 12, static_cast<uint16_t>(s.dwSendPage));

  std::vector<uint8_t> custom(8);
  if (g.printerPaperCode == js::kCustomPaperCode) {
    le::PutU16(custom, 0, static_cast<uint16_t>(CustomPaperDots(g.paperWidth, dpi.x)));
    le::PutU16(custom, 2, static_cast<uint16_t>(CustomPaperDots(g.paperHeight, dpi.y)));
    const bool landscape = s.Landscape();
    le::PutU16(custom, 4, static_cast<uint16_t>(landscape ? g.outYPhys : g.outXPhys));
    le::PutU16(custom, 6, static_cast<uint16_t>((landscape ? g.outXPhys : g.outYPhys) + (s.resolutionIndex == 4 ? 4 : 0)));
  }
  out.ZeroPair().Frame(js::kPageSetup, setup).ZeroPair().Frame(js::kCustomSize, custom).ZeroPair().Frame(js::kHeaderEnd);
}

// A sleep-time job gets only its own short header and no page header. Other jobs pick the query or
// PJL language entry. Toner save forces density to 0. The first page header is appended so it goes
// out in the same write as the job header.
void AppendJobHeader(const DeviceState& s, StreamBytes& out) {
  out.ZeroPair();
  if (s.jobKind == JobKind::SleepTime) {
    out.Text(js::kUelQuery).Text(js::kEnterSetTime).ZeroPair();
    if (s.sleepTimeCode != 0) out.Frame(js::kSleepTime, std::vector<uint8_t>{SleepTimeMinutes()}).ZeroPair();
    out.Frame(js::kHeaderEnd);
    return;
  }
  if (s.jobKind == JobKind::Query) {
    out.Text(js::kUelQuery).Text(js::kEnterLanguageQuery);
  } else {
    out.Text(js::kUelPjl).Text(js::kEnterLanguagePjl);
  }
  const uint8_t density = s.tonerSave ? 0 : static_cast<uint8_t>(s.density);
  out.ZeroPair().Frame(js::kJobStart, std::vector<uint8_t>{0x00, JobFlags(s)});
  out.ZeroPair().Frame(js::kFixedB6, std::vector<uint8_t>{0x01});
  out.ZeroPair().Frame(js::kDensity, std::vector<uint8_t>{density});
  out.ZeroPair().Frame(js::kFixed35);
  out.ZeroPair().Frame(js::kDate, DatePayload());
  AppendPageHeader(s, out);
}

// Width, height and line width are cut to 16 bits and the length is 32 bits, all little-endian.
// The stripe height is the same constant the encoders use.
std::vector<uint8_t> DataStartRecord(uint32_t width, uint32_t height, uint32_t lineWidth, uint32_t length) {
  std::vector<uint8_t> p(14);
  p[0] = 0x00;
  p[1] = js::kCompressionJbig;
  le::PutU16(p, 2, static_cast<uint16_t>(width));
  le::PutU16(p, 4, static_cast<uint16_t>(height));
  le::PutU16(p, 6, static_cast<uint16_t>(lineWidth));
  le::PutU16(p, 8, js::kStripeHeight);
  le::PutU32(p, 10, length);
  return js::MakeFrame(js::kDataStart, p);
}

}  // namespace

// The firmware block is sent as a separate write before the header, and its result is ignored.
// Clearing the queue's open page means an earlier pending raster will not later overwrite the sum
// this new page starts.
bool WriteJobAndPageHeader(DeviceState& state) {
  StreamBytes header;
  if (!state.Has(kJobHeaderSent)) {
    if (const auto firmware = LoadFirmwareBlock()) Send(state, *firmware);
    AppendJobHeader(state, header);
  } else {
    AppendPageHeader(state, header);
  }
  state.pageDataSum = 0;
  state.stream.ForgetOpenPage();
  const bool ok = Send(state, header.View());
  state.stateBits |= kJobHeaderSent | kPageOpen;
  return ok;
}

// Adding in 32 bits and then truncating gives the same result as adding modulo 2^16, even if the
// 32-bit total wraps. For example, a start of 0xFFF0 plus the bytes 0x10 and 0x05 gives 0x10005,
// which becomes 0x0005.
uint16_t DataSum(uint16_t start, std::span<const uint8_t> data) {
  return static_cast<uint16_t>(std::accumulate(data.begin(), data.end(), uint32_t{start}));
}

// Example: page width 4960, band width 4992 and 624 line bytes give a line width of 4992. Since
// 4960 is less than 4992, the width becomes 4992.
RasterShape DirectRasterShape(const DeviceState& state, const DirectRaster& raster) {
  const PageSize page = PageRasterSize(state);
  const uint32_t lineWidth = raster.lineBytes * 8;
  uint32_t width = page.width;
  if (width < raster.bandWidth || width % 32 != 0) width = raster.bandWidth;
  if (width < lineWidth) width = lineWidth;
  return {width, page.height, lineWidth};
}

// The writes stop at the first failure, so a failed record is never followed by the data.
bool SendDirectRaster(const StreamSend& send, const RasterShape& shape, std::span<const uint8_t> data) {
  return send(js::kZeroPair) &&
         send(DataStartRecord(shape.width, shape.height, shape.lineWidth, static_cast<uint32_t>(data.size()))) &&
         send(data);
}

// The open page is forgotten first, so a pending page whose raster goes out later cannot replace
// the sum set here.
bool WriteRaster(DeviceState& state, std::span<const uint8_t> data, const DirectRaster& raster) {
  state.stream.ForgetOpenPage();
  state.pageDataSum = DataSum(0, data);
  return SendDirectRaster(Through(state), DirectRasterShape(state, raster), data);
}

bool WriteRaster(DeviceState& state, std::span<const uint8_t> data, const ReplayChunk& chunk) {
  // The chunks add to the open page's data sum, which must be known.
  if (state.stream.HasOpenPage() && !state.stream.Finish(state)) return false;
  // Both widths are rounded up to a multiple of 32, and the length is only the first chunk's size.
  if (chunk.first &&
      !Send(state, DataStartRecord(RoundUp32(state.recordedPageWidth), state.recordedPageHeight,
                                   RoundUp32(chunk.lineWidth), static_cast<uint32_t>(data.size())))) {
    return false;
  }
  AddToPageSum(state, data);
  return Send(state, data);
}

bool WriteBlankPage(DeviceState& state) {
  ++state.dwSendPage;
  if (!WriteJobAndPageHeader(state)) return false;
  const PageSize page = PageRasterSize(state);
  const uint32_t width = page.width == 0 ? 1 : RoundUp32(page.width);
  // An empty stripe per chunk of the page, closed by the stripe end marker FF 02. The record's
  // length of 10 is what the printer has always been sent for such a page.
  const uint32_t chunkLines = kRotationBufferSize / ((width + 7) / 8);
  // If one line is larger than the rotation buffer, chunkLines is 0, chunks is 0, and only the
  // base seven markers are written.
  const uint32_t chunks = chunkLines == 0 ? 0 : (page.height + chunkLines - 1) / chunkLines;
  // Example: 3 chunks give 7 + 2 = 9 markers, which is 18 bytes.
  const uint32_t stripeEnds = 7 + (chunks > 1 ? chunks - 1 : 0);
  std::vector<uint8_t> data;
  for (uint32_t i = 0; i < stripeEnds; ++i) data.insert(data.end(), {0xFF, 0x02});
  // The trailer's coverage is computed from zero dots.
  state.DotNum = 0;
  if (!Send(state, DataStartRecord(width, page.height, width, 10)) || !Send(state, data)) return false;
  return WritePageTrailer(state);
}

// The checksum is the data sum plus the end marker's bytes; the zero padding is not counted. The
// trailer is sent as four writes.
bool SendPageTrailer(const StreamSend& send, uint16_t dataSum, uint16_t coverage) {
  StreamBytes end;
  end.Append(js::kRasterEndMarker);
  for (size_t i = 0; i < js::kRasterEndPadding; ++i) end.Append(std::vector<uint8_t>{0x00});
  std::vector<uint8_t> sum(2);
  le::PutU16(sum, 0, DataSum(dataSum, js::kRasterEndMarker));
  end.ZeroPair().Frame(js::kPageChecksum, sum);
  std::vector<uint8_t> dots(2);
  le::PutU16(dots, 0, coverage);
  return send(end.View()) && send(js::kZeroPair) && send(js::MakeFrame(js::kCoverage, dots)) &&
         send(js::MakeFrame(js::kDataEnd));
}

// The sum and dot count are read and then cleared before the trailer is sent. When the queue
// accepts the trailer behind the pending raster, the state's sum is not used. The page stays open
// if sending the trailer fails.
bool WritePageTrailer(DeviceState& state) {
  if (!state.Has(kPageOpen)) return true;
  const uint16_t sum = state.pageDataSum;
  const uint16_t coverage = CoverageValue(state, state.DotNum);
  state.pageDataSum = 0;
  state.DotNum = 0;
  // A page whose raster is pending gets its trailer behind it, with the sum of its data.
  if (!state.stream.EndOpenPage(coverage) && !SendPageTrailer(Through(state), sum, coverage)) return false;
  state.stateBits &= ~kPageOpen;
  return true;
}

// Each frame is sent as its own write.
void WritePause(DeviceState& state) {
  Send(state, js::MakeFrame(js::kStatusQueryPause, std::vector<uint8_t>{js::kStatusQueryValue}));
  Send(state, js::MakeFrame(js::kManualDuplexPause));
}

// The trailer is queued behind any pending pages, and then Finish writes everything out. If that
// fails, the job header stays marked as sent.
bool WriteJobTrailer(DeviceState& state) {
  if (!state.Has(kJobHeaderSent)) return true;
  StreamBytes trailer;
  trailer.ZeroPair().Frame(js::kStatusQueryPause, std::vector<uint8_t>{js::kStatusQueryValue});
  trailer.ZeroPair().Frame(js::kJobEnd).ZeroPair().Text(js::kJobEndText);
  // The job is complete only when the pages still encoding have gone out before its trailer.
  if (!Send(state, trailer.View()) || !state.stream.Finish(state)) return false;
  state.stateBits &= ~kJobHeaderSent;
  return true;
}

bool WritePassThrough(DeviceState& state, std::span<const uint8_t> bytes) { return Send(state, bytes); }

}  // namespace marvo::driver
