#pragma once
#include <functional>
#include <span>

#include "driver/band_hooks.h"
#include "driver/device_state.h"
#include "driver/job_stream_writer.h"

namespace marvo::driver {

// Where a complete, encoded page goes: its JBIG data and the raster it was encoded from.
using EncodedPageSink = std::function<bool(DeviceState&, std::span<const uint8_t> data, const DirectRaster& raster)>;

// Appends a band's lines to the page accumulator; when the page is complete, counts its dots,
// encodes it on this thread and hands it to `sink`. False when the band had to be dropped, the
// page could not be encoded (last error ERROR_NOT_ENOUGH_MEMORY) or the sink failed.
bool CollectBand(DeviceState& state, const BandRecord& band, const EncodedPageSink& sink);

// Collects the band into the page whose raster goes into the job stream. A complete page is
// encoded on a worker thread while the driver goes on (see job_stream_queue.h), or on this thread
// when PagesInFlight() is 0 or 1.
bool AccumulateBand(DeviceState& state, const BandRecord& band);

}  // namespace marvo::driver
