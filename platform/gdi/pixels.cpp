#include "platform/gdi/pixels.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/gdi/halftone.h"

namespace marvo::gdi::detail {
namespace {

// Grey level of a 24- or 32-bit pixel, its bytes blue, green, red.
uint8_t ColourLevel(const BYTE* p) { return GreyOf((uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0]); }

// Packs 8 pixels' 0/1 results into a byte, the first pixel in the top bit. Pixel k goes to byte
// k of a 64-bit word; the multiplication moves its bit to bit 63 - k, and no two of the partial
// products overlap, so there are no carries.
inline BYTE Pack8(const uint8_t* white) {
  uint64_t v = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, white, sizeof v);
  } else {
    for (int k = 0; k < 8; ++k) v |= uint64_t{white[k]} << (8 * k);
  }
  return static_cast<BYTE>((v * 0x8040201008040201ull) >> 56);
}

// Writes `bytes` whole bytes of output from the pixels levels[0 .. 8 * bytes). The comparisons
// of a byte's 8 pixels compile to vector instructions (a fixed count the compiler unrolls).
void PackBytes(BYTE* out, LONG bytes, const uint8_t* levels, const uint8_t* thresholds) {
  for (LONG b = 0; b < bytes; ++b) {
    uint8_t white[8];
    for (int i = 0; i < 8; ++i) white[i] = levels[8 * b + i] >= thresholds[8 * b + i];
    out[b] = Pack8(white);
  }
}

}  // namespace

void WriteThresholded(BYTE* line, LONG from, LONG to, const uint8_t* levels, const uint8_t* thresholds) {
  // Pixels of the partly covered bytes at either end one by one, the whole bytes between at once.
  const auto setPixel = [&](LONG x) {
    const BYTE mask = static_cast<BYTE>(0x80 >> (x & 7));
    BYTE& byte = line[x >> 3];
    byte = levels[x - from] >= thresholds[x - from] ? (byte | mask) : (byte & ~mask);
  };
  LONG x = from;
  for (; x < to && (x & 7); ++x) setPixel(x);
  const LONG bytes = (to - x) / 8;
  PackBytes(line + (x >> 3), bytes, levels + (x - from), thresholds + (x - from));
  for (x += 8 * bytes; x < to; ++x) setPixel(x);
}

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
  bool identity = true;
  for (int i = 0; i < 256; ++i) identity = identity && palette_[i] == i;
  inPlace_ = f == BMF_8BPP && identity;
}

uint8_t SourceLevels::At(LONG x, LONG y) const {
  const BYTE* line = LineOf(src_, y);
  switch (src_->iBitmapFormat) {
    case BMF_1BPP: return palette_[(line[x >> 3] >> (7 - (x & 7))) & 1];
    case BMF_4BPP: return palette_[(line[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF];
    case BMF_8BPP: return palette_[line[x]];
    case BMF_24BPP: return ColourLevel(line + static_cast<ptrdiff_t>(x) * 3);
    case BMF_32BPP: return ColourLevel(line + static_cast<ptrdiff_t>(x) * 4);
    default: return 255;
  }
}

void SourceLevels::Line(LONG y, LONG x, LONG count, uint8_t* out) const {
  // The common formats in loops of their own, without a format switch per pixel.
  const BYTE* line = LineOf(src_, y);
  switch (src_->iBitmapFormat) {
    case BMF_8BPP:
      if (inPlace_) {
        std::copy_n(line + x, count, out);
      } else {
        for (LONG i = 0; i < count; ++i) out[i] = palette_[line[x + i]];
      }
      return;
    case BMF_24BPP:
    case BMF_32BPP: {
      const ptrdiff_t bytes = src_->iBitmapFormat == BMF_24BPP ? 3 : 4;
      const BYTE* p = line + x * bytes;
      for (LONG i = 0; i < count; ++i, p += bytes) out[i] = ColourLevel(p);
      return;
    }
    default:
      for (LONG i = 0; i < count; ++i) out[i] = At(x + i, y);
  }
}

}  // namespace marvo::gdi::detail
