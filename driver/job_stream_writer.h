#pragma once
// The writer operations of the job stream: each builds its part of the stream from the device
// state and sends it through the state's printer write, one write per element as the printer and
// the language monitor expect to receive them.
#include <cstdint>
#include <span>

#include "driver/device_state.h"

namespace marvo::driver {

// The first page of a job: the firmware block (if any), then the job header with the first page
// header in one write. Later pages: the page header alone. Marks the job header as sent and the
// page as open even when the write fails, which is reported as false.
bool WriteJobAndPageHeader(DeviceState& state);

// A page raster the accumulator encoded: the width of the band records it was built from and the
// bytes per line it was encoded with.
struct DirectRaster {
  uint32_t bandWidth;
  uint32_t lineBytes;
};
// Direct mode: zero pair, data start record and the encoded data, three writes; the data are
// summed into the page data sum.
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

// The pause between the halves of a manual-duplex job; failures are ignored.
void WritePause(DeviceState& state);

// Ends the job when its header was sent.
bool WriteJobTrailer(DeviceState& state);

// Application bytes, unchanged, in one write.
bool WritePassThrough(DeviceState& state, std::span<const uint8_t> bytes);

}  // namespace marvo::driver
