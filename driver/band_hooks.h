#pragma once
// What a finished band hands on, and the band steps that belong to the watermark, N-up and page
// recorder parts of the rendering library. The pipeline calls each hook at its fixed place in the
// band steps; a hook left empty is a step that does nothing (a receiver left empty refuses the band).
#include <cstdint>
#include <functional>
#include <span>

namespace marvo::driver {

struct DeviceState;

// A band handed on from the band steps: `lines` lines of `width` pixels, `lineBytes` apart,
// 1 = black unless the page is printed negative.
struct BandRecord {
  uint32_t width;
  uint32_t lines;
  uint32_t lineBytes;
  std::span<uint8_t> bits;
};

struct BandHooks {
  // Draw the page's text or bitmap watermark over the band surface, when this page carries one.
  std::function<void(DeviceState&)> textWatermark;
  std::function<void(DeviceState&)> bitmapWatermark;
  // Draw the N-up page borders over the band (before inversion).
  std::function<void(DeviceState&, const BandRecord&)> nupBorders;
  // Receivers of finished bands other than the page accumulator.
  std::function<bool(DeviceState&, const BandRecord&)> nupCollector;
  std::function<bool(DeviceState&, const BandRecord&)> pageRecorder;
  // After the last band of an N-up page: completes the sheet when the page filled it (composes it,
  // sends its lines and ends the physical page). False when that failed.
  std::function<bool(DeviceState&)> nupPageEnd;
  // Closes a page stored by the page recorder.
  std::function<bool(DeviceState&)> closeRecordedPage;
  // Poster printing, after the last band of a sheet: starts the poster's next sheet when the page
  // has one left (`started`). False when the sheet's page could not be started in full.
  std::function<bool(DeviceState&, bool& started)> nextPosterSheet;
};

}  // namespace marvo::driver
