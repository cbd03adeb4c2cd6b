#pragma once
// The rendering library's pattern fills: a realized brush combined with the destination by one of
// the twelve raster operations of pattern and destination, 32 pixels at a time.
#include <vector>

#include "driver/device_state.h"
#include "driver/realized_brush.h"

namespace marvo::driver {

// Whether the pattern engine draws this raster operation (both halves the same function of
// pattern and destination that depends on the pattern).
bool IsPatternOperation(ROP4 rop);

// The rectangles to draw in: `rect` itself without a clip or with a trivial one, the clip's
// bounds for a rectangular clip, its rectangles for a complex one (cached in the state by the
// clip's unique number); each cut to `rect`, empty ones dropped.
std::vector<RECTL> ClipRectangles(DeviceState& state, CLIPOBJ* clip, const RECTL& rect);

// Fills `rect` of the 1-bit target through the clip with the brush at `origin` (the pattern
// pixel that lands on target pixel (0, 0)). False, drawing nothing, for a raster operation the
// engine does not know or a target it cannot draw on.
bool PatternBlt(DeviceState& state, SURFOBJ* target, CLIPOBJ* clip, const RECTL& rect, const RealizedBrush& brush,
                POINTL origin, ROP4 rop);

}  // namespace marvo::driver
