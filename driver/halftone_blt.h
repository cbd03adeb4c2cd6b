#pragma once
// Grey and colour images onto the 1-bit band: half-toned through the printer's screen instead of
// cut at mid-grey, lined up with the page so that the screen runs on across bands.
#include "driver/device_state.h"

namespace marvo::driver {

struct MappedRects {
  RECTL dst;
  RECTL src;
  bool Empty() const { return dst.left >= dst.right || dst.top >= dst.bottom; }
};

// The source rectangle a destination rectangle covers from `srcPoint`, cut to the source bitmap;
// the destination shrinks with it.
MappedRects MapToSource(const RECTL& dst, POINTL srcPoint, SIZEL srcSize);

// Copies the source onto the target half-toned (copy bits, and source copies of bit-block transfer).
bool HalftoneCopy(DeviceState& state, SURFOBJ* target, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate,
                  const RECTL& dst, POINTL srcPoint);

// Any other raster operation with a grey or colour source: the source is half-toned strip by strip
// into a temporary 1-bit bitmap, which the engine then transfers with the caller's clip, mask,
// brush and raster operation. False when a temporary bitmap cannot be made or a step fails.
bool HalftoneStrips(DeviceState& state, SURFOBJ* target, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                    const RECTL& dst, POINTL srcPoint, const POINTL* maskPoint, BRUSHOBJ* brush, POINTL brushOrigin,
                    ROP4 rop);

// Rows of a strip: about 1 MiB of 1-bit lines of the destination's width, a multiple of 8, at
// most the destination's height.
LONG StripHeight(LONG width, LONG height);

}  // namespace marvo::driver
