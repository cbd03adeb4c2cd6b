/*
 * Reads, writes and fills pixels of 1-bit engine bitmaps, where the high bit of each byte is the
 * leftmost pixel and 0 is black, and measures the share of black in a rectangle.
 */
#pragma once
// Small helpers for tests on 1-bit engine bitmaps.
#include <random>

#include "platform/gdi/engine.h"

namespace marvo::test {

// For x=10 this reads byte 1 shifted right by 7 - 2 = 5.
inline int Pixel(const gdi::Bitmap& b, LONG x, LONG y) { return (b.Line(y)[x >> 3] >> (7 - (x & 7))) & 1; }

inline void SetPixel(const gdi::Bitmap& b, LONG x, LONG y, int v) {
  BYTE& byte = b.Line(y)[x >> 3];
  const BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
  byte = v ? (byte | bit) : (byte & ~bit);
}

inline void FillRandom(const gdi::Bitmap& b, unsigned seed) {
  // The same seed gives the same pixels, so two bitmaps filled with one seed start out equal.
  std::mt19937 random(seed);
  for (LONG y = 0; y < b.Height(); ++y) {
    for (LONG x = 0; x < b.Width(); ++x) SetPixel(b, x, y, random() & 1);
  }
}

inline void Fill(const gdi::Bitmap& b, BYTE value) {
  // Each row is filled over lDelta bytes, including any padding past the last pixel.
  for (LONG y = 0; y < b.Height(); ++y) std::fill(b.Line(y), b.Line(y) + b.Obj()->lDelta, value);
}

// Share of black pixels in a rectangle.
inline double BlackShare(const gdi::Bitmap& b, const RECTL& r) {
  int black = 0;
  for (LONG y = r.top; y < r.bottom; ++y) {
    for (LONG x = r.left; x < r.right; ++x) black += Pixel(b, x, y) == 0;
  }
  return static_cast<double>(black) / ((r.right - r.left) * (r.bottom - r.top));
}

}  // namespace marvo::test
