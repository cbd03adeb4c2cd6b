#pragma once
// The border around each logical page of an N-up sheet: solid or dashed, 8 pixels thick and
// 32 pixels inside the page's edges.
#include "driver/band_hooks.h"
#include "driver/device_state.h"

namespace marvo::driver {

inline constexpr uint32_t kBorderSolid = 1;
inline constexpr uint32_t kBorderDashed = 2;

// Draws the part of the page's border that lies on the band just drawn (on the band surface,
// 0 = black), when the state's border style asks for one.
void DrawNupBorders(DeviceState& state, const BandRecord& band);

}  // namespace marvo::driver
