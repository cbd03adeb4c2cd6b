#include "platform/gdi/coverage.h"

#include <algorithm>

#include "platform/gdi/engine_state.h"
#include "platform/gdi/pixels.h"

namespace marvo::gdi::detail {
namespace {

// Strips of at most this many mask bytes (the Cairo surface has one byte a pixel).
constexpr int64_t kStripBytes = 4 << 20;
// Moves shapes a little up and left so that edges that fall exactly on pixel centres include
// the top and left pixels and exclude the bottom and right ones.
constexpr double kEdgeBias = 1.0 / 64;

bool Fail(uint32_t error) {
  SetLastError(error);
  return false;
}

// Clears the mask where the hatch tiled from the brush origin has no line.
void KeepHatchLines(const Bitmap& mask, const RECTL& strip, ULONG style, const POINTL* brushOrigin) {
  const POINTL origin = brushOrigin ? *brushOrigin : POINTL{0, 0};
  for (LONG y = 0; y < mask.Height(); ++y) {
    BYTE* line = mask.Line(y);
    const LONG py = static_cast<LONG>(((int64_t{strip.top} + y - origin.y) % 8 + 8) % 8);
    for (LONG x = 0; x < mask.Width(); ++x) {
      const LONG px = static_cast<LONG>(((int64_t{strip.left} + x - origin.x) % 8 + 8) % 8);
      if (!HatchPixel(style, px, py)) line[x >> 3] &= static_cast<BYTE>(~(0x80 >> (x & 7)));
    }
  }
}

}  // namespace

bool Rop3OfMix(MIX mix, uint8_t* rop3) {
  const MIX rop2 = mix & 0xFF;
  if (rop2 < R2_BLACK || rop2 > R2_WHITE) return false;
  // The binary operation's truth table, bit (P << 1 | D); the ternary one ignores the source.
  const unsigned table = rop2 - 1;
  uint8_t r = 0;
  for (int k = 0; k < 8; ++k) {
    const int p = (k >> 2) & 1, d = k & 1;
    if ((table >> (p << 1 | d)) & 1) r |= static_cast<uint8_t>(1 << k);
  }
  *rop3 = r;
  return true;
}

RECTL DrawableArea(const SURFOBJ* so, const CLIPOBJ* clip) {
  const RECTL whole{0, 0, so->sizlBitmap.cx, so->sizlBitmap.cy};
  return clip && clip->iDComplexity != DC_TRIVIAL ? Intersect(whole, clip->rclBounds) : whole;
}

bool DrawCoverage(SURFOBJ* so, CLIPOBJ* clip, const RECTL& bounds, BRUSHOBJ* brush, const POINTL* brushOrigin,
                  MIX mix, const MaskPainter& paint) {
  uint8_t rop3 = 0;
  if (!IsDrawable1Bit(so) || !Rop3OfMix(mix, &rop3)) return Fail(ERROR_INVALID_PARAMETER);
  if (!brush && (((rop3 >> 4) ^ rop3) & 0x0F)) return Fail(ERROR_INVALID_PARAMETER);
  const RECTL area = Intersect(bounds, DrawableArea(so, clip));
  if (IsEmpty(area)) return true;
  ULONG hatch = 0;
  const bool transparentHatch = ((mix >> 8) & 0xFF) == R2_NOP && HatchStyleOf(brush, &hatch);
  const LONG width = area.right - area.left;
  const LONG rows = static_cast<LONG>(std::max<int64_t>(1, kStripBytes / width));
  for (LONG top = area.top; top < area.bottom; top += rows) {
    RECTL strip{area.left, top, area.right, std::min(area.bottom, top + rows)};
    Bitmap mask({width, strip.bottom - strip.top}, BMF_1BPP);
    if (!mask.Valid()) return false;
    if (!paint(strip, mask)) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    if (transparentHatch) KeepHatchLines(mask, strip, hatch, brushOrigin);
    POINTL maskPoint{0, 0};
    // Where the mask is 1 the mix's operation, elsewhere the destination (0xAA) stays.
    if (!EngBitBlt(so, nullptr, mask.Obj(), clip, nullptr, &strip, nullptr, &maskPoint, brush,
                   const_cast<POINTL*>(brushOrigin), (0xAAu << 8) | rop3)) {
      return false;
    }
  }
  return true;
}

bool PaintWithCairo(const RECTL& strip, const Bitmap& mask, const std::function<void(cairo_t*)>& draw) {
  const int w = strip.right - strip.left, h = strip.bottom - strip.top;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  // Cairo samples pixel (x, y) at (x + 0.5, y + 0.5): move device pixel centres there.
  cairo_translate(cr, 0.5 - strip.left - kEdgeBias, 0.5 - strip.top - kEdgeBias);
  draw(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const bool drawn = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  if (drawn) {
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
      const unsigned char* row = data + static_cast<ptrdiff_t>(y) * stride;
      for (int x = 0; x < w; ++x) {
        if (row[x] >= 128) MarkPixel(mask, x, y);
      }
    }
  }
  cairo_surface_destroy(surface);
  return drawn;
}

}  // namespace marvo::gdi::detail
