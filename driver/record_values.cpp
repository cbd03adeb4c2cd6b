/*
 * Computes job stream values from the device state: flag bits, image offsets, custom paper dots
 * and coverage. ComputeImageOffsets returns fixed offsets for 1-up pages at full scale. Otherwise
 * it converts the paper to dots and calls NupOffsets, then ReducedOffsets, whose result replaces
 * the N-up one when the page is scaled below 100. Any negative part of the result falls back to
 * the defaults.
 */
#include "driver/record_values.h"

#include <cmath>
#include <utility>

#include "common/job_stream_format.h"

namespace marvo::driver {

namespace js = marvo::jobstream;

uint8_t JobFlags(const DeviceState& state) {
  uint8_t flags = js::kJobFlagAlways;
  // Duplex modes 2 and 3 set the duplex flag; mode 5 sets the manual duplex flag.
  if (state.duplexMode == 2 || state.duplexMode == 3) flags |= js::kJobFlagDuplex;
  if (state.duplexMode == 5) flags |= js::kJobFlagManualDuplex;
  if (state.posterFactor > 1) flags |= js::kJobFlagPoster;
  if (state.Has(kTextWatermarkActive)) flags |= js::kJobFlagTextWatermark;
  if (state.BitmapWatermarkActive()) flags |= js::kJobFlagBitmapWatermark;
  if (state.pagesPerSheet != 1) flags |= js::kJobFlagNup;
  return flags;
}

namespace {

// Clears bit 0 so offsets are even.
constexpr int64_t ClearBit0(int64_t v) { return v & ~int64_t{1}; }

// Centres the whole N-up sheet on the paper: half the horizontal slack, a quarter of the vertical.
ImageOffsets NupOffsets(const DeviceState& s, int64_t wd, int64_t hd) {
  const bool rotated = s.RotatedBands();
  const bool portrait = !s.Landscape();
  // 2-up swaps the paper sides when orientation and band rotation agree. 4-up and 9-up swap them
  // when they differ.
  const bool exchange =
      (s.pagesPerSheet == 2 && ((portrait && !rotated) || (!portrait && rotated))) ||
      ((s.pagesPerSheet == 4 || s.pagesPerSheet == 9) && ((portrait && rotated) || (!portrait && !rotated)));
  if (exchange) std::swap(wd, hd);
  int64_t iw = s.geometry.outXPhys;
  int64_t ih = s.geometry.outYPhys;
  if (rotated) std::swap(iw, ih);
  // A sheet wider than the paper gives a negative offset, which falls back to the default.
  return {static_cast<int32_t>(ClearBit0((wd - RoundUp32(static_cast<uint32_t>(iw)) + 1) / 2)),
          static_cast<int32_t>(((hd - ih + 1) / 2) >> 1)};
}

// Places a reduced page; on the back of a duplex sheet it mirrors the placement to the other edge.
ImageOffsets ReducedOffsets(const DeviceState& s, int64_t wd, int64_t hd, ImageOffsets defaults) {
  const bool rotated = s.RotatedBands();
  int mode = rotated ? 1 : 0;
  // On even pages of modes 2 and 3 the mode is chosen from rotation and duplex mode.
  if ((s.duplexMode == 2 || s.duplexMode == 3) && s.dwSendPage % 2 == 0) {
    if (rotated && s.duplexMode == 3) {
      mode = 1;
    } else if (rotated && s.duplexMode == 2) {
      mode = 3;
    } else if (!rotated && s.duplexMode == 3) {
      mode = 2;
    } else {
      mode = 0;
    }
  }
  // A landscape page swaps the paper sides.
  if (s.Landscape()) std::swap(wd, hd);
  const PaperGeometry& g = s.geometry;
  int64_t x = defaults.x;
  int64_t y = defaults.y;
  switch (mode) {
    case 1:
      x = ClearBit0((hd - g.outYPhys) / 2 + g.outYPhys - RoundUp32(static_cast<uint32_t>(g.yPhys)) + 1);
      break;
    case 2:
      x = ClearBit0((wd - g.outXPhys) / 2 + g.outXPhys - RoundUp32(static_cast<uint32_t>(g.xPhys)) + 1);
      y = (hd - g.outYPhys) / 2 + g.outYPhys - g.yPhys;
      break;
    case 3:
      y = (wd - g.outXPhys) / 2 + g.outXPhys - g.xPhys;
      break;
    default:
      break;
  }
  // Any part the mode does not set keeps its default.
  return {static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

}  // namespace

ImageOffsets ComputeImageOffsets(const DeviceState& s) {
  const int64_t dpi = ResolutionOf(s.resolutionIndex).x;
  const bool paper91 = s.geometry.paperCode == 91;
  // Example: paper 91 at 600 dpi gives 60*400/254 = 94, then 95, and clearing bit 0 gives 94. The
  // y offset comes out at 118.
  if (s.pagesPerSheet == 1 && !s.ScaleBelow100()) {
    if (!paper91) return {0, 0};
    return {static_cast<int32_t>(ClearBit0((dpi / 10) * 400 / 254 + 1)),
            static_cast<int32_t>(ClearBit0((dpi / 10) * 500 / 254 + 1))};
  }
  // At 600 dpi the defaults come to 90 and 80 (paper 91: 94 and 118).
  const ImageOffsets defaults{static_cast<int32_t>(ClearBit0(dpi * (paper91 ? 40 : 38) / 254 + 1)),
                              static_cast<int32_t>(ClearBit0(dpi * (paper91 ? 50 : 34) / 254 + 1))};
  // Example: 21000 at 600 dpi gives 4960 dots.
  const int64_t wd = dpi * s.geometry.paperWidth / 2540;
  const int64_t hd = dpi * s.geometry.paperHeight / 2540;
  ImageOffsets o{0, 0};
  if (s.pagesPerSheet != 1) o = NupOffsets(s, wd, hd);
  if (s.ScaleBelow100()) o = ReducedOffsets(s, wd, hd, defaults);
  if (o.x < 0) o.x = defaults.x;
  if (o.y < 0) o.y = defaults.y;
  return o;
}

uint32_t CustomPaperDots(int32_t size, int32_t dpi) {
  // Example: 29000 becomes 28900, and at 600 dpi gives 2890*600*100/25400 = 6826 dots.
  if (size > 28900 && size <= 29700) size = 28900;
  if (size > 41000 && size <= 42000) size = 41000;
  return static_cast<uint32_t>(std::trunc(static_cast<double>(size / 10) * dpi * 100 / 25400));
}

uint16_t CoverageValue(const DeviceState& state, uint64_t dotNum) {
  // Example: 200000 dots give 200. At row 4 that becomes 50, and density 3 makes it 60. A paper
  // 21000 wide adds no factor, so the value is 60.
  double v = static_cast<double>(dotNum) / 1000;
  if (state.resolutionIndex == 4) v *= 0.25;
  // Density 2 without toner save leaves the value as it is.
  if (state.tonerSave || state.density < 2) {
    v *= 0.7;
  } else if (state.density > 2) {
    v *= 1.2;
  }
  if (state.geometry.paperWidth < 12500) {
    v *= 2.0;
  } else if (state.geometry.paperWidth < 17500) {
    v *= 1.5;
  }
  // The result is truncated toward zero.
  return static_cast<uint16_t>(static_cast<int64_t>(v));
}

}  // namespace marvo::driver
