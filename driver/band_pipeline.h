#pragma once
// The bands of a page: where each band lies on the page, and what happens to a band once the
// engine has drawn it (watermark, N-up borders, turns, inversion, mirror, rotation of landscape
// strips) before it goes to the N-up collector, the page recorder or the page accumulator.
#include <cstdint>

#include "driver/device_state.h"

namespace marvo::driver {

struct BandOrigin {
  int32_t x;
  int32_t y;
  bool operator==(const BandOrigin&) const = default;
};
inline constexpr BandOrigin kPageComplete{-1, -1};

// The area the bands of a page cover, in pixels of the drawing: the whole sheet for posters and
// enlargements, else the printable (logical) page.
struct Extent {
  int32_t w;
  int32_t h;
};
Extent BandedExtent(const DeviceState& state);

// Hands on a band of a physical page: to the page recorder when the page is recorded, else to the
// page accumulator.
bool HandOnPageBand(DeviceState& state, const BandRecord& band);

// Ends the physical page: closes the recorded page or writes the page trailer.
bool EndPhysicalPage(DeviceState& state);

// Starts the bands of a page: counts them, clears the band surface and returns the first origin.
BandOrigin StartBanding(DeviceState& state);

// Finishes the band just drawn and sets `next` to the origin of the next band, or kPageComplete
// after the last band (or to the first band of a poster's next sheet). False when a step failed:
// the band was dropped or the page could not be written.
bool NextBand(DeviceState& state, BandOrigin& next);

}  // namespace marvo::driver
