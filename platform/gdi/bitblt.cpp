// Bit-block transfer with raster operations onto 1-bit bitmaps, 32 pixels at a time.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/gdi/engine.h"
#include "platform/gdi/pixels.h"

namespace marvo::gdi {
namespace {

using detail::Fetch32;
using detail::LineOf;

// A raster operation reads the source when flipping the source bit of the minterm index changes
// the result, which is why bit k is compared with bit k+2 (the index bit worth 2 is the source).
// For SRCCOPY 0xCC = 11001100, bit 0 (0) differs from bit 2 (1), so the source is used.
bool UsesSource(uint8_t rop) { return (((rop >> 2) ^ rop) & 0x33) != 0; }
// The same test for the pattern, whose index bit is worth 4. For 0xCC, the low four bits 1100
// match the high four bits 1100, so no pattern is needed.
bool UsesPattern(uint8_t rop) { return (((rop >> 4) ^ rop) & 0x0F) != 0; }

// Works on 32 pixels at once. Each set bit k of the rop ORs in the minterm where p, s and d are
// taken as they are or inverted, according to bits 4, 2 and 1 of k. For 0xCC the minterms are k =
// 2, 3, 6 and 7, all with s true, so the result is s.
uint32_t ApplyRop3(uint8_t rop, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t r = 0;
  for (int k = 0; k < 8; ++k) {
    if ((rop >> k) & 1) r |= ((k & 4) ? p : ~p) & ((k & 2) ? s : ~s) & ((k & 1) ? d : ~d);
  }
  return r;
}

// The source as 1-bit words lined up with target pixels. A plain 1-bit source is read as it is;
// any other (a palette on a 1-bit source, grey or colour) is turned into black and white line by
// line, each pixel to the nearer of the two.
class SourceBits {
 public:
  SourceBits(const SURFOBJ* src, const XLATEOBJ* xlate) : src_(src), levels_(src, xlate) {
    // A 1-bit source with a translation table is not read as it is, because the table can map its
    // indices to other colours; it goes through the levels instead.
    direct_ = src->iBitmapFormat == BMF_1BPP && !(xlate && (xlate->flXlate & XO_TABLE));
    lineBytes_ = direct_ ? std::abs(src->lDelta) : (src->sizlBitmap.cx + 7) / 8;
    if (!direct_) converted_.resize(static_cast<size_t>(lineBytes_) + 4);
  }
  bool Supported() const { return levels_.Supported(); }

  // Must be called for each row before Word. A converted line is rebuilt from column 0, so Word
  // takes absolute source columns either way.
  void SelectLine(LONG y) {
    if (direct_) {
      line_ = LineOf(src_, y);
      return;
    }
    // Bits are only ORed in below, so without this zeroing the previous line's white pixels would
    // remain.
    std::fill(converted_.begin(), converted_.end(), 0);
    const LONG width = src_->sizlBitmap.cx;
    std::vector<uint8_t>& levels = scratch_;
    levels.resize(width);
    levels_.Line(y, 0, width, levels.data());
    for (LONG x = 0; x < width; ++x) {
      // The threshold splits the levels at the midpoint: 127 gives a 0 bit and 128 gives a 1 bit,
      // with the most significant bit as the leftmost pixel.
      if (levels[x] >= 128) converted_[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
    }
    line_ = converted_.data();
  }
  uint32_t Word(int64_t x) const { return Fetch32(line_, lineBytes_, x); }

 private:
  const SURFOBJ* src_;
  detail::SourceLevels levels_;
  bool direct_ = true;
  int64_t lineBytes_ = 0;
  const BYTE* line_ = nullptr;
  std::vector<BYTE> converted_;
  std::vector<uint8_t> scratch_;
};

// The brush as 1-bit words at target positions: a solid index, or a pattern tiled from the
// brush origin.
class PatternBits {
 public:
  // A solid brush takes bit 0 of its index as its colour, so index 1 gives all ones and index 0 or
  // 2 gives zeros. A missing origin leaves the tiling at (0, 0).
  PatternBits(const BRUSHOBJ* brush, const POINTL* origin) {
    if (origin) origin_ = *origin;
    pattern_ = brush->iSolidColor == BRUSH_PATTERN ? BrushPattern(brush) : nullptr;
    solid_ = (brush->iSolidColor & 1) ? 0xFFFFFFFFu : 0;
  }
  bool Valid(const BRUSHOBJ* brush) const {
    return brush->iSolidColor != BRUSH_PATTERN || (pattern_ && detail::IsDrawable1Bit(pattern_));
  }
  // Builds the word most significant bit first from 32 consecutive pattern pixels, wrapping at the
  // pattern width. The double modulo keeps negative offsets in range: an offset of -3 in an 8-wide
  // pattern gives (-3 % 8 + 8) % 8 = 5.
  uint32_t Word(int64_t x, int64_t y) const {
    if (!pattern_) return solid_;
    const int64_t w = pattern_->sizlBitmap.cx, h = pattern_->sizlBitmap.cy;
    const int64_t py = ((y - origin_.y) % h + h) % h;
    const BYTE* line = LineOf(pattern_, static_cast<LONG>(py));
    int64_t px = ((x - origin_.x) % w + w) % w;
    uint32_t word = 0;
    for (int i = 0; i < 32; ++i) {
      word = (word << 1) | ((line[px >> 3] >> (7 - (px & 7))) & 1);
      if (++px == w) px = 0;
    }
    return word;
  }

 private:
  POINTL origin_{0, 0};
  const SURFOBJ* pattern_ = nullptr;
  uint32_t solid_ = 0;
};

// Sets the thread's last error and returns false, so callers can fail in one statement.
bool Fail(uint32_t error) {
  SetLastError(error);
  return false;
}

// Narrows `r` so that the surface read at `at` for r's top-left stays inside `so`.
RECTL KeepInside(RECTL r, const RECTL& whole, const POINTL& at, const SURFOBJ* so) {
  // Target column x reads the surface at at.x + (x - whole.left), which is in [0, cx) exactly when
  // x is in [-dx, cx - dx). For whole.left 10, at.x 0 and a 50-wide surface, that gives 10 to 60.
  // The sums are 64-bit and clamped back to LONG.
  const int64_t dx = int64_t{at.x} - whole.left, dy = int64_t{at.y} - whole.top;
  const auto clamp = [](int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return Intersect(r, {clamp(-dx), clamp(-dy), clamp(so->sizlBitmap.cx - dx), clamp(so->sizlBitmap.cy - dy)});
}

bool BitBlt(SURFOBJ* trg, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, const RECTL* trgRect,
            const POINTL* srcPoint, const POINTL* maskPoint, BRUSHOBJ* brush, const POINTL* brushOrigin, ROP4 rop4) {
  if (!detail::IsDrawable1Bit(trg) || !trgRect) return Fail(ERROR_INVALID_PARAMETER);
  // The low byte is the rop where mask bits are 1 and the high byte is the rop where they are 0.
  // When the two are equal, the mask cannot change the result and is ignored.
  const uint8_t fg = rop4 & 0xFF, bg = (rop4 >> 8) & 0xFF;
  const bool useMask = mask && fg != bg;
  const bool needSource = UsesSource(fg) || (useMask && UsesSource(bg));
  const bool needPattern = UsesPattern(fg) || (useMask && UsesPattern(bg));
  if (needSource && (!src || !srcPoint)) return Fail(ERROR_INVALID_PARAMETER);
  if (needPattern && !brush) return Fail(ERROR_INVALID_PARAMETER);
  if (useMask && (!detail::IsDrawable1Bit(mask))) return Fail(ERROR_INVALID_PARAMETER);

  // Callers may give the corners in either order. Every source, mask and pattern offset below is
  // measured from this normalised top-left.
  const RECTL whole{std::min(trgRect->left, trgRect->right), std::min(trgRect->top, trgRect->bottom),
                    std::max(trgRect->left, trgRect->right), std::max(trgRect->top, trgRect->bottom)};
  RECTL area = Intersect(whole, {0, 0, trg->sizlBitmap.cx, trg->sizlBitmap.cy});
  std::optional<SourceBits> source;
  if (needSource) {
    source.emplace(src, xlate);
    if (!source->Supported()) return Fail(ERROR_NOT_SUPPORTED);
    area = KeepInside(area, whole, *srcPoint, src);
  }
  const POINTL maskAt = maskPoint ? *maskPoint : POINTL{0, 0};
  if (useMask) area = KeepInside(area, whole, maskAt, mask);
  std::optional<PatternBits> pattern;
  if (needPattern) {
    pattern.emplace(brush, brushOrigin);
    if (!pattern->Valid(brush)) return Fail(ERROR_INVALID_PARAMETER);
  }
  // An empty area succeeds without drawing and leaves iUniq unchanged.
  if (IsEmpty(area)) return true;

  const int64_t maskBytes = useMask ? std::abs(mask->lDelta) : 0;
  for (const RECTL& r : ClipRects(clip, area)) {
    for (LONG y = r.top; y < r.bottom; ++y) {
      BYTE* line = LineOf(trg, y);
      if (source) source->SelectLine(srcPoint->y + (y - whole.top));
      const BYTE* maskLine = useMask ? LineOf(mask, maskAt.y + (y - whole.top)) : nullptr;
      // Steps in target words aligned to 32 pixels. The span mask drops pixels outside the clip
      // rectangle: for left 40 and right 70, the word at 32 keeps 40 to 63 and the word at 64
      // keeps 64 to 69.
      for (int64_t x = r.left & ~31; x < r.right; x += 32) {
        const uint32_t span = detail::SpanMask(x, r.left, r.right);
        BYTE* at = line + x / 8;
        // A big-endian load puts the leftmost pixel in the top bit, matching the 1-bit line
        // layout.
        const uint32_t d = detail::LoadBE32(at);
        const uint32_t s = source ? source->Word(srcPoint->x + (x - whole.left)) : 0;
        const uint32_t p = pattern ? pattern->Word(x, y) : 0;
        uint32_t result = ApplyRop3(fg, p, s, d);
        if (useMask) {
          const uint32_t m = Fetch32(maskLine, maskBytes, maskAt.x + (x - whole.left));
          // Each pixel gets the foreground rop where the mask bit is 1 and the background rop
          // where it is 0.
          result = (result & m) | (ApplyRop3(bg, p, s, d) & ~m);
        }
        // Pixels outside the span are written back unchanged.
        detail::StoreBE32(at, (d & ~span) | (result & span));
      }
    }
  }
  // Bumps the surface's uniqueness stamp after any drawing.
  trg->iUniq++;
  return true;
}

}  // namespace
}  // namespace marvo::gdi

extern "C" {

BOOL EngBitBlt(SURFOBJ* trg, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* trgRect,
               POINTL* srcPoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) {
  return marvo::gdi::BitBlt(trg, src, mask, clip, xlate, trgRect, srcPoint, maskPoint, brush, brushOrigin, rop4) ? 1
                                                                                                                  : 0;
}

// A plain source copy: no mask, no brush, and rop SRCCOPY in both halves.
BOOL EngCopyBits(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect, POINTL* srcPoint) {
  return EngBitBlt(dst, src, nullptr, clip, xlate, dstRect, srcPoint, nullptr, nullptr, nullptr, ROP4_SRCCOPY);
}

}  // extern "C"
