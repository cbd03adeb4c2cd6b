#include "platform/gdi/pixels.h"

#include "platform/gdi/halftone.h"

namespace marvo::gdi::detail {

SourceLevels::SourceLevels(const SURFOBJ* src, const XLATEOBJ* xlate) : src_(src) {
  if (!src || src->iType != STYPE_BITMAP || !src->pvScan0) return;
  const ULONG f = src->iBitmapFormat;
  supported_ = f == BMF_1BPP || f == BMF_4BPP || f == BMF_8BPP || f == BMF_24BPP || f == BMF_32BPP;
  // Default meanings of indices: 1-bit 0 black / 1 white, 4-bit an even grey ramp, 8-bit grey.
  const int entries = f == BMF_1BPP ? 2 : f == BMF_4BPP ? 16 : 256;
  for (int i = 0; i < entries; ++i) palette_[i] = static_cast<uint8_t>(i * 255 / (entries - 1));
  if (xlate && (xlate->flXlate & XO_TABLE) && xlate->pulXlate) {
    for (ULONG i = 0; i < xlate->cEntries && i < static_cast<ULONG>(entries); ++i) {
      palette_[i] = GreyOf(xlate->pulXlate[i]);
    }
  }
}

uint8_t SourceLevels::At(LONG x, LONG y) const {
  const BYTE* line = LineOf(src_, y);
  switch (src_->iBitmapFormat) {
    case BMF_1BPP: return palette_[(line[x >> 3] >> (7 - (x & 7))) & 1];
    case BMF_4BPP: return palette_[(line[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF];
    case BMF_8BPP: return palette_[line[x]];
    case BMF_24BPP: {
      const BYTE* p = line + static_cast<ptrdiff_t>(x) * 3;
      return GreyOf((uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0]);
    }
    case BMF_32BPP: {
      const BYTE* p = line + static_cast<ptrdiff_t>(x) * 4;
      return GreyOf((uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0]);
    }
    default: return 255;
  }
}

void SourceLevels::Line(LONG y, LONG x, LONG count, uint8_t* out) const {
  if (src_->iBitmapFormat == BMF_8BPP) {
    const BYTE* line = LineOf(src_, y) + x;
    for (LONG i = 0; i < count; ++i) out[i] = palette_[line[i]];
    return;
  }
  for (LONG i = 0; i < count; ++i) out[i] = At(x + i, y);
}

}  // namespace marvo::gdi::detail
