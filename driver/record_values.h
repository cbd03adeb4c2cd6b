#pragma once
// The values of the job stream's records that are computed from the device state: job flags,
// image offsets, the custom paper size in dots and the coverage value.
#include <cstdint>

#include "driver/device_state.h"

namespace marvo::driver {

uint8_t JobFlags(const DeviceState& state);

// Where the printer places the image on the sheet, in dots (page setup record bytes 11..14).
struct ImageOffsets {
  int32_t x;
  int32_t y;
};
ImageOffsets ComputeImageOffsets(const DeviceState& state);

// A custom paper side in 0.01 mm as dots at `dpi`; sides just above the A4 and A3 sizes count as
// those sizes.
uint32_t CustomPaperDots(int32_t size, int32_t dpi);

// The coverage record's value: the page's black dots in thousands, weighted by resolution,
// density and paper width.
uint16_t CoverageValue(const DeviceState& state, uint64_t dotNum);

}  // namespace marvo::driver
