/*
 * Turns a resolution index into dots per inch, and sizes the page raster from the device's
 * geometry, layout and rotation.
 */
#include "driver/device_state.h"

#include <utility>

namespace marvo::driver {

Resolution ResolutionOf(uint32_t resolutionIndex) {
  switch (resolutionIndex) {
    case 1: return {300, 300};
    case 2: return {360, 360};
    case 4: return {1200, 1200};
    // Index 3 and any unknown index give 600 dpi.
    default: return {600, 600};
  }
}

PageSize PageRasterSize(const DeviceState& state) {
  const PaperGeometry& g = state.geometry;
  const bool wholeSheet = state.pagesPerSheet != 1 || state.posterFactor > 1 || state.ScaleAbove100();
  uint32_t w = static_cast<uint32_t>(wholeSheet ? g.outXPhys : g.xPhys);
  uint32_t h = static_cast<uint32_t>(wholeSheet ? g.outYPhys : g.yPhys);
  if (state.RotatedBands()) std::swap(w, h);
  // Only N-up pads the width, after any swap: 4961 becomes 4992.
  if (state.pagesPerSheet != 1) w = RoundUp32(w);
  return {w, h};
}

}  // namespace marvo::driver
