#pragma once
// The one way the engine's path, line and text services put pixels on a 1-bit bitmap: a painter
// marks the pixels a shape covers in a 1-bit mask, strip by strip, and the marked pixels take
// the mix of brush and destination through the bit-block transfer (so clips, pattern and
// half-tone brushes and raster operations work the same for every shape).
#include <cairo.h>

#include <functional>

#include "platform/gdi/engine.h"

namespace marvo::gdi::detail {

// The ternary raster operation of a mix's foreground binary operation; false for a mix that
// is none (the low byte not 1..16).
bool Rop3OfMix(MIX mix, uint8_t* rop3);

// Marks the pixels of the shape that fall in `strip` (page pixels) in `mask` (1 = covered; the
// mask's pixel (0, 0) is the strip's top-left).
// False when it could not (out of memory).
using MaskPainter = std::function<bool(const RECTL& strip, const Bitmap& mask)>;

// The part of the surface a drawing can reach: the surface cut by the clip's bounds.
RECTL DrawableArea(const SURFOBJ* so, const CLIPOBJ* clip);

// Draws the shape, limited to `bounds`, the surface and the clip. With an engine hatch brush and
// R2_NOP as the mix's background operation, only the hatch's lines are drawn (a transparent
// background). False with the last error set on bad arguments or when memory runs out.
bool DrawCoverage(SURFOBJ* so, CLIPOBJ* clip, const RECTL& bounds, BRUSHOBJ* brush, const POINTL* brushOrigin,
                  MIX mix, const MaskPainter& paint);

// Marks what `draw` fills or strokes on a Cairo context whose user space is device pixels with
// pixel (x, y) centred at (x, y): the painter for Cairo shapes. Antialiasing is off; a pixel is
// covered when its centre is inside the shape, its top and left edges included.
bool PaintWithCairo(const RECTL& strip, const Bitmap& mask, const std::function<void(cairo_t*)>& draw);

inline void MarkPixel(const Bitmap& mask, LONG x, LONG y) {
  if (x < 0 || y < 0 || x >= mask.Width() || y >= mask.Height()) return;
  mask.Line(y)[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
}

}  // namespace marvo::gdi::detail
