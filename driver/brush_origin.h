#pragma once
// Brush and half-tone origins on a band. The engine gives them in page coordinates; the band
// bitmap starts at the band origin, so the origins move with it to keep patterns and screens
// lined up across bands.
#include "driver/device_state.h"

namespace marvo::driver {

// The origin for the engine's own drawing: the band origin (plus the caller's origin when given),
// each coordinate taken as -(p mod dither cell). Without banding the caller's origin as it is.
POINTL BandBrushOrigin(const DeviceState& state, const POINTL* given);

// The origin for the pattern engine: the same point taken modulo the pattern's size.
POINTL PatternOrigin(const DeviceState& state, const POINTL* given, LONG patternWidth, LONG patternHeight);

}  // namespace marvo::driver
