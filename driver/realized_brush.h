#pragma once
// The rendering library's own realized brushes: an 8 x 8 pattern or hatch turned into a tile of
// 32 x 32 (or 96 x 96) pixels that suits the printer's resolution, grey colours screened in.
#include <cstdint>

#include "driver/device_state.h"
#include "platform/gdi/ddi.h"

namespace marvo::driver {

inline constexpr uint32_t kRealizedBrushType = 2;
inline constexpr LONG kRealizedSize = 32;
inline constexpr LONG kLargeRealizedSize = 96;  // grey patterns at 1200 dpi
// The record takes this much beyond the copy of the caller's pattern bits.
inline constexpr ULONG kRealizedBrushBytes = 8048;

// Held in the memory the engine allocates for the brush (BRUSHOBJ_pvAllocRbrush). Realized bits:
// 1 bit per pixel, 1 = white, rows of whole 32-bit words, the most significant bit the leftmost
// pixel. The caller's pattern rows follow the record.
struct RealizedBrush {
  uint32_t type;  // kRealizedBrushType
  SIZEL patternSize;
  ULONG patternFormat;
  USHORT patternFlags;
  LONG patternDelta;
  ULONG hatch;
  LONG width;   // 32 or 96
  LONG height;
  uint32_t bits[kLargeRealizedSize * kLargeRealizedSize / 32];

  LONG WordsPerRow() const { return (width + 31) / 32; }
  const uint32_t* Row(LONG y) const { return bits + static_cast<size_t>(y) * WordsPerRow(); }
  uint8_t* PatternCopy() { return reinterpret_cast<uint8_t*>(this + 1); }
};
static_assert(sizeof(RealizedBrush) <= kRealizedBrushBytes);

// The class of an 8 x 8 pattern, from its rows as two little-endian words (rows 0-3, rows 4-7):
// 0, 1 and 2 for the hatch-like patterns that have fine replacements at 1200 dpi, 255 to 258 for
// the light dot patterns that are screened lighter, 7 for any other.
uint32_t PatternClass(uint32_t rows0to3, uint32_t rows4to7);

// Realizes the brush into a record allocated through the brush object. False (the engine then
// uses its own brush handling) for anything but an 8 x 8 1-bit pattern without a mask, when the
// device refuses brush realization, or when memory runs out.
bool RealizeBrush(const DeviceState& state, BRUSHOBJ* brush, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                  ULONG hatch);

// The realized brush of a pattern brush, realizing it now if needed; null when it cannot be.
const RealizedBrush* RealizedBrushOf(BRUSHOBJ* brush);

}  // namespace marvo::driver
