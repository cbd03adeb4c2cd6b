/*
 * Moves brush and pattern origins from band coordinates onto the page by adding the band origin,
 * then folds them into one repeat cell.
 */
#include "driver/brush_origin.h"

namespace marvo::driver {

namespace {

POINTL OnPage(const DeviceState& s, const POINTL* given) {
  POINTL p = given ? *given : POINTL{0, 0};
  return {p.x + s.bandOriginX, p.y + s.bandOriginY};
}

// p mod d in 0 .. d - 1, also for negative p.
LONG Wrap(LONG p, LONG d) {
  // A size of zero or less yields 0 instead of dividing by zero.
  if (d <= 0) return 0;
  const LONG r = p % d;
  return r < 0 ? r + d : r;
}

}  // namespace

POINTL BandBrushOrigin(const DeviceState& s, const POINTL* given) {
  if (s.noBanding) return given ? *given : POINTL{0, 0};
  const POINTL p = OnPage(s, given);
  // C++ % keeps the sign of v, so v = 20 with d = 8 gives -4, and v = -3 gives 3.
  const auto cell = [](LONG v, LONG d) { return d > 0 ? -(v % d) : 0; };
  return {cell(p.x, s.brushOriginModX), cell(p.y, s.brushOriginModY)};
}

POINTL PatternOrigin(const DeviceState& s, const POINTL* given, LONG patternWidth, LONG patternHeight) {
  const POINTL p = s.noBanding ? (given ? *given : POINTL{0, 0}) : OnPage(s, given);
  return {Wrap(p.x, patternWidth), Wrap(p.y, patternHeight)};
}

}  // namespace marvo::driver
