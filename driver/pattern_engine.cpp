/*
 * Fills rectangles of 1-bit surfaces with a realized brush. OperationOf maps twelve ROP4 codes to
 * a combination of pattern and destination. PatternBlt clips the request to the surface and the
 * clip, then walks each row in aligned 32-pixel words. Each word is read big-endian, so the
 * leftmost pixel is bit 31, combined with the brush word for that position, and written back only
 * under the span mask. Rectangles of complex clips are cached in the device state by a nonzero
 * iUniq.
 */
#include "driver/pattern_engine.h"

#include <algorithm>
#include <optional>

namespace marvo::driver {

namespace {

enum class PatternOp { P, NotP, DorP, DorNotP, DandP, DandNotP, DxorP, NotDxorP, NotDandP, PorNotD, PandNotD, NotDorP };

// In ternary raster-operation codes P is 0xF0 and D is 0xAA, so each listed byte is a function of
// those two only. The high and low bytes must be equal.
std::optional<PatternOp> OperationOf(ROP4 rop) {
  switch (rop) {
    case 0xF0F0: return PatternOp::P;
    case 0x0F0F: return PatternOp::NotP;
    case 0xFAFA: return PatternOp::DorP;
    case 0xAFAF: return PatternOp::DorNotP;
    case 0xA0A0: return PatternOp::DandP;
    case 0x0A0A: return PatternOp::DandNotP;
    case 0x5A5A: return PatternOp::DxorP;
    case 0xA5A5: return PatternOp::NotDxorP;
    case 0x5F5F: return PatternOp::NotDandP;
    case 0xF5F5: return PatternOp::PorNotD;
    case 0x5050: return PatternOp::PandNotD;
    case 0x0505: return PatternOp::NotDorP;
    default: return std::nullopt;
  }
}

uint32_t Apply(PatternOp op, uint32_t p, uint32_t d) {
  switch (op) {
    case PatternOp::P: return p;
    case PatternOp::NotP: return ~p;
    case PatternOp::DorP: return d | p;
    case PatternOp::DorNotP: return d | ~p;
    case PatternOp::DandP: return d & p;
    case PatternOp::DandNotP: return d & ~p;
    case PatternOp::DxorP: return d ^ p;
    case PatternOp::NotDxorP: return ~(d ^ p);
    case PatternOp::NotDandP: return ~(d & p);
    case PatternOp::PorNotD: return p | ~d;
    case PatternOp::PandNotD: return p & ~d;
    case PatternOp::NotDorP: return ~(d | p);
  }
  return d;
}

// Byte 0 lands in the top bits, so the leftmost pixel becomes bit 31.
uint32_t LoadBE32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
void StoreBE32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// The 32 pattern pixels from pixel `at` of a pattern row on, wrapping around the row.
uint32_t PatternWord(const uint32_t* row, LONG words, LONG at) {
  // Example: width 96 (3 words) and at 70 give q 2 and r 6, joining row[2] << 6 with row[0] >> 26.
  // The r == 0 case avoids a 32-bit shift.
  const LONG q = at / 32, r = at % 32;
  if (r == 0) return row[q];
  return (row[q] << r) | (row[(q + 1) % words] >> (32 - r));
}

// Mask of the pixels [from, to) within the 32-pixel word that starts at `wordStart`.
uint32_t SpanMask(LONG wordStart, LONG from, LONG to) {
  // Example: wordStart 32, from 35 and to 50 give a 3 and b 18, which sets pixels 3..17 of the
  // word.
  const LONG a = std::max<LONG>(0, from - wordStart), b = std::min<LONG>(32, to - wordStart);
  if (a >= b) return 0;
  // The special cases avoid shifting by 32.
  const uint32_t left = a == 0 ? ~0u : ~0u >> a;
  const uint32_t right = b == 32 ? ~0u : ~(~0u >> b);
  return left & right;
}

const std::vector<RECTL>& ComplexClipRects(DeviceState& s, CLIPOBJ* clip, std::vector<RECTL>& once) {
  // A zero iUniq never matches, so such clips are enumerated on every call.
  if (clip->iUniq != 0 && clip->iUniq == s.clipRectCache.uniq) return s.clipRectCache.rects;
  // Only a nonzero iUniq fills the cache; otherwise the caller's temporary vector holds the
  // rectangles.
  std::vector<RECTL>& rects = clip->iUniq != 0 ? s.clipRectCache.rects : once;
  rects.clear();
  CLIPOBJ_cEnumStart(clip, 0, CT_RECTANGLES, CD_ANY, 0);
  ENUMRECTS batch{};
  bool more = true;
  while (more) {
    // The last batch also carries rectangles, so each batch is added before the loop tests for
    // more. The count is clamped to the batch array.
    more = CLIPOBJ_bEnum(clip, sizeof batch, reinterpret_cast<ULONG*>(&batch)) != 0;
    rects.insert(rects.end(), batch.arcl, batch.arcl + std::min<ULONG>(batch.c, std::size(batch.arcl)));
  }
  s.clipRectCache.uniq = clip->iUniq;
  return rects;
}

RECTL Intersect(const RECTL& a, const RECTL& b) {
  // The result may be empty or inverted, and callers test for that.
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

}  // namespace

bool IsPatternOperation(ROP4 rop) { return OperationOf(rop).has_value(); }

std::vector<RECTL> ClipRectangles(DeviceState& s, CLIPOBJ* clip, const RECTL& rect) {
  std::vector<RECTL> out;
  const auto add = [&](const RECTL& r) {
    const RECTL i = Intersect(r, rect);
    if (i.left < i.right && i.top < i.bottom) out.push_back(i);
  };
  // Without a clip or with a trivial one, only the rectangle itself is drawn.
  if (!clip || clip->iDComplexity == DC_TRIVIAL) {
    add(rect);
  } else if (clip->iDComplexity == DC_RECT) {
    add(clip->rclBounds);
  } else {
    std::vector<RECTL> once;
    for (const RECTL& r : ComplexClipRects(s, clip, once)) add(r);
  }
  return out;
}

bool PatternBlt(DeviceState& s, SURFOBJ* target, CLIPOBJ* clip, const RECTL& rect, const RealizedBrush& brush,
                POINTL origin, ROP4 rop) {
  const std::optional<PatternOp> op = OperationOf(rop);
  // Needs a 1-bit target with bits and a brush of positive size.
  if (!op || !target || !target->pvScan0 || target->iBitmapFormat != BMF_1BPP || brush.width <= 0 ||
      brush.height <= 0) {
    return false;
  }
  // Never outside the target's own pixels, whatever the caller's rectangle says.
  const RECTL inside = Intersect(rect, {0, 0, target->sizlBitmap.cx, target->sizlBitmap.cy});
  const LONG words = brush.WordsPerRow();
  for (const RECTL& r : ClipRectangles(s, clip, inside)) {
    for (LONG y = r.top; y < r.bottom; ++y) {
      // Picks the brush row so that origin.y lines up with target row 0.
      const uint32_t* row = brush.Row((y + origin.y) % brush.height);
      auto* line = static_cast<uint8_t*>(target->pvScan0) + static_cast<ptrdiff_t>(y) * target->lDelta;
      // Starts at the aligned word that holds r.left: 35 starts at 32.
      for (LONG wordStart = r.left / 32 * 32; wordStart < r.right; wordStart += 32) {
        const uint32_t mask = SpanMask(wordStart, r.left, r.right);
        uint8_t* at = line + wordStart / 8;
        // The line's last word may be cut short when its bytes are not a whole number of words.
        const LONG lineBytes = target->lDelta < 0 ? -target->lDelta : target->lDelta;
        // Example: a 10-byte line with wordStart 64 starts at byte 8, so only 2 bytes are copied.
        const LONG bytes = std::min<LONG>(4, lineBytes - wordStart / 8);
        uint8_t word[4] = {0, 0, 0, 0};
        std::copy_n(at, bytes, word);
        const uint32_t d = LoadBE32(word);
        // The pattern is read from the word's start, so its bit 31 lines up with target pixel
        // wordStart.
        const uint32_t p = PatternWord(row, words, (origin.x + wordStart) % brush.width);
        // Pixels outside the span keep their destination value.
        StoreBE32(word, (Apply(*op, p, d) & mask) | (d & ~mask));
        std::copy_n(word, bytes, at);
      }
    }
  }
  // Advances the surface's iUniq to mark it as changed.
  target->iUniq++;
  return true;
}

}  // namespace marvo::driver
