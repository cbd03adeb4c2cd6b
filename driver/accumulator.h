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
// encodes it and hands it to `sink`. False when the band had to be dropped or the sink failed.
bool CollectBand(DeviceState& state, const BandRecord& band, const EncodedPageSink& sink);

// CollectBand with the page's raster written straight into the job stream.
bool AccumulateBand(DeviceState& state, const BandRecord& band);

}  // namespace marvo::driver
