// Gradients, alpha blends, transparent and parallelogram transfers onto 1-bit bitmaps. Each one
// works out a grey level for every pixel it touches and which pixels those are, then half-tones
// the levels through the device's screen (the stretch service) and copies the result onto the
// touched pixels only (the bit-block transfer with a mask), so clips and the screen's phase
// behave as everywhere else.
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "platform/gdi/engine.h"
#include "platform/gdi/halftone.h"
#include "platform/gdi/pixels.h"

namespace marvo::gdi {
namespace {

using detail::SourceLevels;

// Sets the last error and returns false.
bool Fail(uint32_t error) {
  SetLastError(error);
  return false;
}

// Swaps corners so that left <= right and top <= bottom.
RECTL Ordered(const RECTL& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

// Reads one 1-bit pixel, with the most significant bit as the leftmost.
bool Pixel1(const SURFOBJ* so, LONG x, LONG y) { return (detail::LineOf(so, y)[x >> 3] >> (7 - (x & 7))) & 1; }

// The level of each pixel of `area` the shape touches; nullopt leaves the pixel as it is.
using LevelAt = std::function<std::optional<uint8_t>(LONG x, LONG y)>;

// Every level is computed into scratch bitmaps before anything is written, so a level callback
// that reads `dst` sees the original pixels. The callback receives page coordinates; scratch
// coordinates are offset by area's top-left.
bool ScreenOnto(SURFOBJ* dst, CLIPOBJ* clip, RECTL area, const POINTL* ditherOrigin, const LevelAt& level) {
  if (!detail::IsDrawable1Bit(dst)) return Fail(ERROR_INVALID_PARAMETER);
  area = Intersect(area, {0, 0, dst->sizlBitmap.cx, dst->sizlBitmap.cy});
  // A non-trivial clip only narrows the scratch size here; the exact clip is applied by the final
  // bit-block transfer.
  if (clip && clip->iDComplexity != DC_TRIVIAL) area = Intersect(area, clip->rclBounds);
  if (IsEmpty(area)) return true;
  const SIZEL size{area.right - area.left, area.bottom - area.top};
  Bitmap levels(size, BMF_8BPP), touched(size, BMF_1BPP), screened(size, BMF_1BPP);
  if (!levels.Valid() || !touched.Valid() || !screened.Valid()) return false;
  for (LONG y = 0; y < size.cy; ++y) {
    BYTE* line = levels.Line(y);
    BYTE* mask = touched.Line(y);
    for (LONG x = 0; x < size.cx; ++x) {
      if (const auto l = level(area.left + x, area.top + y)) {
        line[x] = *l;
        mask[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
      }
    }
  }
  const POINTL origin = ditherOrigin ? *ditherOrigin : POINTL{0, 0};
  // Keeps the screen's phase tied to page coordinates. With the dither origin at (0, 0) and
  // area.left 100, scratch column 0 is screened as page column 100.
  POINTL screenOrigin{origin.x - area.left, origin.y - area.top};
  RECTL whole{0, 0, size.cx, size.cy};
  if (!EngStretchBlt(screened.Obj(), levels.Obj(), nullptr, nullptr, nullptr, nullptr, &screenOrigin, &whole, &whole,
                     nullptr, HALFTONE)) {
    return false;
  }
  // Scratch bitmaps start at area's top-left, so both the source point and the mask point are (0,
  // 0).
  POINTL zero{0, 0};
  // Where touched, the screened pixel (source copy); elsewhere the destination stays.
  return EngBitBlt(dst, screened.Obj(), touched.Obj(), clip, nullptr, &area, &zero, &zero, nullptr, nullptr, 0xAACC);
}

// ---- Gradients ----

uint8_t VertexLevel(double r, double g, double b) {
  // Vertex colours carry 16 bits per channel; dividing by 256 brings them to 8 bits, so 0xFF00
  // gives 255. The channels are packed as 0x00RRGGBB for GreyOf.
  const auto c = [](double v) { return static_cast<uint32_t>(std::clamp(v / 256.0, 0.0, 255.0)); };
  return GreyOf((c(r) << 16) | (c(g) << 8) | c(b));
}

// Every pixel of the rectangle is touched. t is measured at pixel centres along one axis: from 0
// to 10, pixel 4 gets t = 4.5 / 10 = 0.45. Zero span uses a's colour, and t is clamped so the
// colour stays between the two vertices.
bool GradientRect(SURFOBJ* so, CLIPOBJ* clip, const TRIVERTEX& a, const TRIVERTEX& b, const RECTL& extents,
                  const POINTL* origin, bool horizontal) {
  const RECTL r = Ordered({a.x, a.y, b.x, b.y});
  const double from = horizontal ? a.x : a.y, span = horizontal ? double(b.x) - a.x : double(b.y) - a.y;
  return ScreenOnto(so, clip, Intersect(r, extents), origin, [&](LONG x, LONG y) -> std::optional<uint8_t> {
    const double t = span == 0 ? 0 : std::clamp(((horizontal ? x : y) + 0.5 - from) / span, 0.0, 1.0);
    return VertexLevel(a.Red + t * (b.Red - a.Red), a.Green + t * (b.Green - a.Green), a.Blue + t * (b.Blue - a.Blue));
  });
}

bool GradientTriangle(SURFOBJ* so, CLIPOBJ* clip, const TRIVERTEX& a, const TRIVERTEX& b, const TRIVERTEX& c,
                      const RECTL& extents, const POINTL* origin) {
  const double det = double(b.x - a.x) * (c.y - a.y) - double(c.x - a.x) * (b.y - a.y);
  // A zero determinant means the three vertices are collinear; nothing is drawn and the call still
  // succeeds.
  if (det == 0) return true;
  const RECTL box{std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::max({a.x, b.x, c.x}) + 1,
                  std::max({a.y, b.y, c.y}) + 1};
  return ScreenOnto(so, clip, Intersect(box, extents), origin, [&](LONG x, LONG y) -> std::optional<uint8_t> {
    // Barycentric weights of the pixel against the three vertices.
    const double wb = ((x - a.x) * double(c.y - a.y) - (c.x - a.x) * double(y - a.y)) / det;
    // Pixels are tested at integer coordinates. For a=(0,0), b=(10,0), c=(0,10), det is 100, and
    // pixel (2,3) gets wb = 0.2, wc = 0.3 and wa = 0.5. A negative weight means the pixel lies
    // outside the triangle.
    const double wc = ((b.x - a.x) * double(y - a.y) - (x - a.x) * double(b.y - a.y)) / det;
    const double wa = 1 - wb - wc;
    if (wa < 0 || wb < 0 || wc < 0) return std::nullopt;
    return VertexLevel(wa * a.Red + wb * b.Red + wc * c.Red, wa * a.Green + wb * b.Green + wc * c.Green,
                       wa * a.Blue + wb * b.Blue + wc * c.Blue);
  });
}

bool GradientFill(SURFOBJ* so, CLIPOBJ* clip, const TRIVERTEX* v, ULONG count, const void* mesh, ULONG meshCount,
                  const RECTL* extents, const POINTL* origin, ULONG mode) {
  // Modes above GRADIENT_FILL_TRIANGLE are rejected; any other non-triangle mode is treated as a
  // rectangle, horizontal only for GRADIENT_FILL_RECT_H.
  if (!v || !mesh || mode > GRADIENT_FILL_TRIANGLE) return Fail(ERROR_INVALID_PARAMETER);
  const RECTL limit = extents ? Ordered(*extents) : RECTL{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};
  for (ULONG i = 0; i < meshCount; ++i) {
    bool drawn;
    if (mode == GRADIENT_FILL_TRIANGLE) {
      const auto& t = static_cast<const GRADIENT_TRIANGLE*>(mesh)[i];
      // Indices are checked one element at a time. A bad index fails the call after earlier
      // elements have already been drawn.
      if (t.Vertex1 >= count || t.Vertex2 >= count || t.Vertex3 >= count) return Fail(ERROR_INVALID_PARAMETER);
      drawn = GradientTriangle(so, clip, v[t.Vertex1], v[t.Vertex2], v[t.Vertex3], limit, origin);
    } else {
      const auto& r = static_cast<const GRADIENT_RECT*>(mesh)[i];
      if (r.UpperLeft >= count || r.LowerRight >= count) return Fail(ERROR_INVALID_PARAMETER);
      drawn = GradientRect(so, clip, v[r.UpperLeft], v[r.LowerRight], limit, origin, mode == GRADIENT_FILL_RECT_H);
    }
    if (!drawn) return false;
  }
  return true;
}

// ---- Transfers from a source ----

// The source pixel a destination pixel of `dst` shows when `src` is stretched onto it.
struct NearestMap {
  // Nearest-pixel mapping with integer division. With dst 0..100 and src 0..50, column 99 maps to
  // 99 * 50 / 100 = 49. Callers rule out empty rectangles, so dw and dh are never zero.
  RECTL dst, src;
  POINTL At(LONG x, LONG y) const {
    const int64_t dw = dst.right - dst.left, dh = dst.bottom - dst.top;
    return {static_cast<LONG>(src.left + (int64_t{x - dst.left} * (src.right - src.left)) / dw),
            static_cast<LONG>(src.top + (int64_t{y - dst.top} * (src.bottom - src.top)) / dh)};
  }
};

bool Inside(const SURFOBJ* so, POINTL p) {
  return p.x >= 0 && p.y >= 0 && p.x < so->sizlBitmap.cx && p.y < so->sizlBitmap.cy;
}

// The raw value of a source pixel: the index of an indexed format, 0x00RRGGBB of 24 and 32 bits.
ULONG RawPixel(const SURFOBJ* so, LONG x, LONG y) {
  const BYTE* line = detail::LineOf(so, y);
  switch (so->iBitmapFormat) {
    case BMF_1BPP: return (line[x >> 3] >> (7 - (x & 7))) & 1;
    case BMF_4BPP: return (line[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    case BMF_8BPP: return line[x];
    case BMF_24BPP: return line[x * 3] | (line[x * 3 + 1] << 8) | (line[x * 3 + 2] << 16);
    case BMF_32BPP: return line[x * 4] | (line[x * 4 + 1] << 8) | (line[x * 4 + 2] << 16);
    default: return 0;
  }
}

bool ValidTransfer(SURFOBJ* dst, SURFOBJ* src, const RECTL* dstRect, const RECTL* srcRect) {
  if (!detail::IsDrawable1Bit(dst) || !src || !dstRect || !srcRect) return Fail(ERROR_INVALID_PARAMETER);
  return true;
}

bool AlphaBlend(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, const RECTL* dstRect,
                const RECTL* srcRect, const BLENDOBJ* blend) {
  if (!ValidTransfer(dst, src, dstRect, srcRect) || !blend) return Fail(ERROR_INVALID_PARAMETER);
  const SourceLevels levels(src, xlate);
  if (!levels.Supported()) return Fail(ERROR_NOT_SUPPORTED);
  const NearestMap map{Ordered(*dstRect), Ordered(*srcRect)};
  if (IsEmpty(map.dst) || IsEmpty(map.src)) return true;
  const BLENDFUNCTION& f = blend->BlendFunction;
  // Per-pixel alpha applies only to 32-bit sources with AC_SRC_ALPHA; otherwise only the constant
  // alpha blends.
  const bool perPixel = (f.AlphaFormat & AC_SRC_ALPHA) && src->iBitmapFormat == BMF_32BPP;
  return ScreenOnto(dst, clip, map.dst, nullptr, [&](LONG x, LONG y) -> std::optional<uint8_t> {
    const POINTL s = map.At(x, y);
    if (!Inside(src, s)) return std::nullopt;
    const double constant = f.SourceConstantAlpha / 255.0;
    // The destination is 1-bit, so the level under the source is either 0 or 255.
    const double under = Pixel1(dst, x, y) ? 255.0 : 0.0;
    const double over = levels.At(s.x, s.y);
    double result;
    if (perPixel) {
      // Premultiplied: the source already carries its alpha.
      const double alpha = detail::LineOf(src, s.y)[s.x * 4 + 3] / 255.0 * constant;
      result = over * constant + under * (1 - alpha);
    } else {
      // With a constant alpha of 128, a source level of 200 and a white destination: 200 * 128/255
      // + 255 * 127/255 ≈ 100.4 + 127, which rounds to 227.
      result = over * constant + under * (1 - constant);
    }
    return static_cast<uint8_t>(std::clamp(std::lround(result), 0L, 255L));
  });
}

bool TransparentBlt(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, const RECTL* dstRect,
                    const RECTL* srcRect, ULONG transparent) {
  if (!ValidTransfer(dst, src, dstRect, srcRect)) return false;
  const SourceLevels levels(src, xlate);
  if (!levels.Supported()) return Fail(ERROR_NOT_SUPPORTED);
  const NearestMap map{Ordered(*dstRect), Ordered(*srcRect)};
  if (IsEmpty(map.dst) || IsEmpty(map.src)) return true;
  return ScreenOnto(dst, clip, map.dst, nullptr, [&](LONG x, LONG y) -> std::optional<uint8_t> {
    const POINTL s = map.At(x, y);
    // The transparent colour is compared with the raw value before translation: an index for
    // indexed formats, 0x00RRGGBB otherwise. Matching pixels keep the destination.
    if (!Inside(src, s) || RawPixel(src, s.x, s.y) == transparent) return std::nullopt;
    return levels.At(s.x, s.y);
  });
}

bool PlgBlt(SURFOBJ* trg, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, const POINTL* origin,
            const POINTFIX* corners, const RECTL* srcRect) {
  if (!detail::IsDrawable1Bit(trg) || !src || !corners || !srcRect) return Fail(ERROR_INVALID_PARAMETER);
  // A mask is refused outright.
  if (mask) return Fail(ERROR_NOT_SUPPORTED);
  const SourceLevels levels(src, xlate);
  if (!levels.Supported()) return Fail(ERROR_NOT_SUPPORTED);
  const RECTL s = Ordered(*srcRect);
  if (IsEmpty(s)) return true;
  // Page position = p0 + u * (p1 - p0) + v * (p2 - p0) for u, v in [0, 1) across the source.
  const double x0 = corners[0].x / 16.0, y0 = corners[0].y / 16.0;
  const double ux = corners[1].x / 16.0 - x0, uy = corners[1].y / 16.0 - y0;
  const double vx = corners[2].x / 16.0 - x0, vy = corners[2].y / 16.0 - y0;
  const double det = ux * vy - vx * uy;
  if (det == 0) return true;
  const double xs[] = {x0, x0 + ux, x0 + vx, x0 + ux + vx}, ys[] = {y0, y0 + uy, y0 + vy, y0 + uy + vy};
  // The box spans all four corners of the parallelogram, rounded outward, with one pixel added so
  // the far edge is included.
  const RECTL box{static_cast<LONG>(std::floor(*std::min_element(xs, xs + 4))),
                  static_cast<LONG>(std::floor(*std::min_element(ys, ys + 4))),
                  static_cast<LONG>(std::ceil(*std::max_element(xs, xs + 4))) + 1,
                  static_cast<LONG>(std::ceil(*std::max_element(ys, ys + 4))) + 1};
  return ScreenOnto(trg, clip, box, origin, [&](LONG x, LONG y) -> std::optional<uint8_t> {
    // Pixel centres (x, y) are page positions; solve for (u, v).
    const double dx = x - x0, dy = y - y0;
    // Cramer's rule. For p0=(0,0), p1=(10,0), p2=(0,20), det is 200, and pixel (5,4) gives u =
    // 100/200 = 0.5 and v = 40/200 = 0.2. A 40-by-10 source at (0,0) then maps it to source pixel
    // (20, 2).
    const double u = (dx * vy - vx * dy) / det, v = (ux * dy - dx * uy) / det;
    if (u < 0 || v < 0 || u >= 1 || v >= 1) return std::nullopt;
    const POINTL p{s.left + static_cast<LONG>(u * (s.right - s.left)), s.top + static_cast<LONG>(v * (s.bottom - s.top))};
    if (!Inside(src, p)) return std::nullopt;
    return levels.At(p.x, p.y);
  });
}

}  // namespace
}  // namespace marvo::gdi

extern "C" {

// The translation object is not passed on; the vertex colours are used directly.
BOOL EngGradientFill(SURFOBJ* so, CLIPOBJ* clip, XLATEOBJ*, TRIVERTEX* vertices, ULONG vertexCount, void* mesh,
                     ULONG meshCount, RECTL* extents, POINTL* ditherOrigin, ULONG mode) {
  return marvo::gdi::GradientFill(so, clip, vertices, vertexCount, mesh, meshCount, extents, ditherOrigin, mode) ? 1
                                                                                                                 : 0;
}

BOOL EngAlphaBlend(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect, RECTL* srcRect,
                   BLENDOBJ* blend) {
  return marvo::gdi::AlphaBlend(dst, src, clip, xlate, dstRect, srcRect, blend) ? 1 : 0;
}

// The final flags argument is ignored.
BOOL EngTransparentBlt(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect, RECTL* srcRect,
                       ULONG transparentColour, ULONG) {
  return marvo::gdi::TransparentBlt(dst, src, clip, xlate, dstRect, srcRect, transparentColour) ? 1 : 0;
}

// The colour adjustment and the last two arguments are ignored. The brush origin serves as the
// dither origin.
BOOL EngPlgBlt(SURFOBJ* trg, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, COLORADJUSTMENT*,
               POINTL* brushOrigin, POINTFIX* corners, RECTL* srcRect, POINTL*, ULONG) {
  return marvo::gdi::PlgBlt(trg, src, mask, clip, xlate, brushOrigin, corners, srcRect) ? 1 : 0;
}

}  // extern "C"
