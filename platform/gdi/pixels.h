#pragma once
// Reading and writing the pixels of engine surfaces: 1-bit lines as big-endian 32-bit words
// (the leftmost pixel in the top bit), 1-bit lines from grey levels cut at thresholds, and grey
// levels of sources of any supported format.
#include <array>

#include "platform/gdi/ddi.h"

namespace marvo::gdi::detail {

inline uint32_t LoadBE32(const BYTE* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
inline void StoreBE32(BYTE* p, uint32_t v) {
  p[0] = static_cast<BYTE>(v >> 24);
  p[1] = static_cast<BYTE>(v >> 16);
  p[2] = static_cast<BYTE>(v >> 8);
  p[3] = static_cast<BYTE>(v);
}

// The 32 pixels of a 1-bit line that start at pixel x; pixels outside the line's bytes read as 0.
inline uint32_t Fetch32(const BYTE* line, int64_t lineBytes, int64_t x) {
  const int64_t first = x >= 0 ? x / 8 : -((-x + 7) / 8);
  const int shift = static_cast<int>(x - first * 8);
  uint64_t v = 0;
  for (int i = 0; i < 5; ++i) {
    const int64_t at = first + i;
    v = (v << 8) | (at >= 0 && at < lineBytes ? line[at] : 0);
  }
  return static_cast<uint32_t>(v >> (8 - shift));
}

// Mask of the pixels [from, to) of the 32-pixel word that starts at pixel `wordStart`.
inline uint32_t SpanMask(int64_t wordStart, int64_t from, int64_t to) {
  const int64_t a = from > wordStart ? from - wordStart : 0;
  const int64_t b = to < wordStart + 32 ? to - wordStart : 32;
  if (a >= b) return 0;
  const uint32_t left = a == 0 ? 0xFFFFFFFFu : 0xFFFFFFFFu >> a;
  const uint32_t right = b == 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> b);
  return left & right;
}

inline BYTE* LineOf(const SURFOBJ* so, LONG y) {
  return static_cast<BYTE*>(so->pvScan0) + static_cast<ptrdiff_t>(y) * so->lDelta;
}

// Sets the pixels [from, to) of a 1-bit line: white (1) where levels[i] >= thresholds[i], black
// where below, for pixel from + i. The pixels outside the span keep their bits.
void WriteThresholded(BYTE* line, LONG from, LONG to, const uint8_t* levels, const uint8_t* thresholds);

// True for a surface whose bits the engine can draw on (a 1-bit bitmap).
inline bool IsDrawable1Bit(const SURFOBJ* so) {
  return so && so->iType == STYPE_BITMAP && so->iBitmapFormat == BMF_1BPP && so->pvScan0;
}

// Grey levels (0 black .. 255 white) of a source surface's pixels, through the colour
// translation's palette when it has one.
class SourceLevels {
 public:
  SourceLevels(const SURFOBJ* src, const XLATEOBJ* xlate);
  // False for a format or surface the engine cannot read (no bits, 16-bit).
  bool Supported() const { return supported_; }
  uint8_t At(LONG x, LONG y) const;
  // Levels of `count` pixels of line y from x on.
  void Line(LONG y, LONG x, LONG count, uint8_t* out) const;
  // The levels of line y from x on where they can be read in place (an 8-bit source whose
  // indices are its grey levels), else null: then Line copies them.
  const uint8_t* InPlace(LONG y, LONG x) const { return inPlace_ ? LineOf(src_, y) + x : nullptr; }

 private:
  const SURFOBJ* src_;
  bool supported_ = false;
  bool inPlace_ = false;
  std::array<uint8_t, 256> palette_{};  // level of each index, for indexed formats
};

}  // namespace marvo::gdi::detail
