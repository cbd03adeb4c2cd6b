#pragma once
// What the device tells the engine about itself: its capabilities (GDIINFO) and device
// information (DEVINFO), from the resolution, scale, paper and pages per sheet of the job.
#include <cstdint>

#include "driver/device_state.h"
#include "platform/gdi/ddi.h"

namespace marvo::driver {

struct CapabilityInput {
  uint32_t resolutionIndex;
  int32_t scale;                // percent
  uint32_t pagesPerSheet;       // 1, 2, 4 or 9
  bool landscape;
  PaperGeometry geometry;       // before the N-up reduction
};

GDIINFO MakeGdiInfo(const CapabilityInput& in);

// Device information; the default palette is set by the caller.
DEVINFO MakeDevInfo(uint32_t resolutionIndex);

// The dither cell of the resolution: 28, 16, 6 or 8 pixels square.
int32_t DitherCellSize(uint32_t resolutionIndex);

}  // namespace marvo::driver
