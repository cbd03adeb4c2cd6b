// Text on 1-bit bitmaps: the opaque rectangle, then the glyph images of an engine text run in
// the foreground brush.
#include "platform/gdi/coverage.h"
#include "platform/gdi/font.h"
#include "platform/gdi/pixels.h"

namespace marvo::gdi {
namespace {

// Checks the arguments, fills the opaque rectangle with the opaque brush (PATCOPY) when both are
// given, then draws the glyphs as a coverage mask in the foreground brush with mix.
bool TextOut(SURFOBJ* so, STROBJ* text, CLIPOBJ* clip, RECTL* opaqueRect, BRUSHOBJ* fore, BRUSHOBJ* opaque,
             POINTL* brushOrigin, MIX mix) {
  std::shared_ptr<const GlyphLayout> layout;
  POINTL offset{};
  // FindTextRun supplies the run's layout and its offset; a STROBJ it does not know fails the call
  // as an invalid parameter.
  if (!detail::IsDrawable1Bit(so) || !fore || !FindTextRun(text, &layout, &offset)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (opaqueRect && opaque &&
      !EngBitBlt(so, nullptr, nullptr, clip, nullptr, opaqueRect, nullptr, nullptr, opaque, brushOrigin,
                 ROP4_PATCOPY)) {
    // A failed background fill stops the call before any text is drawn.
    return false;
  }
  const RECTL& ink = layout->ink;
  const RECTL bounds{ink.left + offset.x, ink.top + offset.y, ink.right + offset.x, ink.bottom + offset.y};
  // For each strip, each glyph's position is shifted by the run offset and made relative to the
  // strip before pixels are marked.
  return detail::DrawCoverage(so, clip, bounds, fore, brushOrigin, mix, [&](const RECTL& strip, const Bitmap& mask) {
    for (const GlyphImage& g : layout->glyphs) {
      const LONG left = g.at.x + offset.x - strip.left, top = g.at.y + offset.y - strip.top;
      // Clips glyph rows to the mask: with top -3, height 10 and a mask 5 lines high, rows 3
      // through 7 are drawn (to = min(10, 5+3)).
      const LONG from = std::max<LONG>(0, -top), to = std::min<LONG>(g.height, mask.Height() - top);
      for (LONG row = from; row < to; ++row) {
        const BYTE* bits = g.bits.data() + static_cast<size_t>(row) * g.pitch;
        for (LONG x = 0; x < g.width; ++x) {
          // Glyph bits are packed most significant bit first: x = 10 reads byte 1, bit 5.
          if ((bits[x >> 3] >> (7 - (x & 7))) & 1) detail::MarkPixel(mask, left + x, top + row);
        }
      }
    }
    return true;
  });
}

}  // namespace
}  // namespace marvo::gdi

extern "C" {

BOOL EngTextOut(SURFOBJ* so, STROBJ* text, FONTOBJ*, CLIPOBJ* clip, RECTL*, RECTL* opaqueRect, BRUSHOBJ* fore,
                BRUSHOBJ* opaque, POINTL* brushOrigin, MIX mix) {
  return marvo::gdi::TextOut(so, text, clip, opaqueRect, fore, opaque, brushOrigin, mix) ? 1 : 0;
}

}  // extern "C"
