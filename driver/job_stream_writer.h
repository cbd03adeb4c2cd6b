#pragma once
// The writer operations of the job stream: each builds its part of the stream from the device
// state and sends it through the state's printer write, one write per element as the printer and
// the language monitor expect to receive them.
#include <cstdint>
#include <functional>
#include <span>

#include "driver/device_state.h"

namespace marvo::driver {

// The first page of a job: the firmware block (if any), then the job header with the first page
// header in one write. Later pages: the page header alone. Marks the job header as sent and the
// page as open even when the write fails, which is reported as false.
bool WriteJobAndPageHeader(DeviceState& state);

// A page raster the accumulator collected: the width of the band records it was built from and the
// bytes per line it is encoded with.
struct DirectRaster {
  uint32_t bandWidth;
  uint32_t lineBytes;
};
// The raster's shape in the data start record, from the page the state describes now.
RasterShape DirectRasterShape(const DeviceState& state, const DirectRaster& raster);
// Direct mode: zero pair, data start record and the encoded data, three writes; the data's sum is
// the page data sum.
bool WriteRaster(DeviceState& state, std::span<const uint8_t> data, const DirectRaster& raster);

// One stored chunk of a page replayed by the page recorder. The data start record goes only before
// the first chunk and carries that chunk's length.
struct ReplayChunk {
  bool first;
  uint32_t lineWidth;  // the chunk's line width in pixels
};
bool WriteRaster(DeviceState& state, std::span<const uint8_t> data, const ReplayChunk& chunk);

// A complete empty page (header, an empty raster and the trailer), counted as a sent page.
bool WriteBlankPage(DeviceState& state);

// Closes an open page: raster end marker and page checksum, then coverage and data end records.
// Writes nothing when no page is open.
bool WritePageTrailer(DeviceState& state);

// The bytes of a page's tail, each write through `send`, for a page written now or later from the
// job stream queue: the direct raster, and the trailer of a page whose data sum is `dataSum`.
using StreamSend = std::function<bool(std::span<const uint8_t>)>;
bool SendDirectRaster(const StreamSend& send, const RasterShape& shape, std::span<const uint8_t> data);
bool SendPageTrailer(const StreamSend& send, uint16_t dataSum, uint16_t coverage);
// The page data sum: `start` plus every byte, modulo 2^16.
uint16_t DataSum(uint16_t start, std::span<const uint8_t> data);

// The pause between the halves of a manual-duplex job; failures are ignored.
void WritePause(DeviceState& state);

// Ends the job when its header was sent.
bool WriteJobTrailer(DeviceState& state);

// Application bytes, unchanged, in one write.
bool WritePassThrough(DeviceState& state, std::span<const uint8_t> bytes);

}  // namespace marvo::driver
