#pragma once
#include "driver/band_hooks.h"
#include "driver/device_state.h"

namespace marvo::driver {

// Appends a band's lines to the page accumulator; when the page is complete, counts its dots,
// encodes it and writes its raster. False when the band had to be dropped or the page's raster
// could not be written.
bool AccumulateBand(DeviceState& state, const BandRecord& band);

}  // namespace marvo::driver
