#include "driver/transpose.h"

#include <algorithm>

namespace marvo::driver {

namespace {

// Transposes an 8 x 8 bit block: rows[k] is row k (most significant bit = column 0); afterwards
// cols[i] is column i (most significant bit = row 0).
void Transpose8x8(const uint8_t rows[8], uint8_t cols[8]) {
  uint64_t x = 0;
  for (int k = 0; k < 8; ++k) x = (x << 8) | rows[k];
  uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
  x ^= t ^ (t << 7);
  t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
  x ^= t ^ (t << 14);
  t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
  x ^= t ^ (t << 28);
  for (int i = 0; i < 8; ++i) cols[i] = static_cast<uint8_t>(x >> (56 - 8 * i));
}

}  // namespace

void TransposeStrip(const StripView& strip, bool counterClockwise, uint32_t first, uint32_t count, uint32_t length,
                    std::span<uint8_t> out, uint32_t outStride) {
  if (count == 0 || length == 0) return;
  // The strip columns that make the requested lines.
  const uint32_t colBegin = strip.col0 + (counterClockwise ? strip.width - first - count : first);
  const uint32_t colEnd = colBegin + count;
  const uint32_t outBytes = (length + 7) / 8;
  const uint32_t rows = std::min(strip.rows, length);
  for (uint32_t byteX = colBegin / 8; byteX * 8 < colEnd; ++byteX) {
    for (uint32_t j = 0; j < outBytes; ++j) {
      uint8_t src[8];
      for (uint32_t k = 0; k < 8; ++k) {
        const uint32_t pixel = 8 * j + k;
        // Clockwise, output pixel p comes from row length - 1 - p; counter-clockwise from row p.
        const int64_t row = counterClockwise ? int64_t{pixel} : int64_t{length} - 1 - pixel;
        const bool present = pixel < length && row >= 0 && row < rows;
        src[k] = present ? strip.bits[static_cast<size_t>(row) * strip.stride + byteX] : 0xFF;
      }
      uint8_t cols[8];
      Transpose8x8(src, cols);
      for (uint32_t i = 0; i < 8; ++i) {
        const uint32_t col = byteX * 8 + i;
        if (col < colBegin || col >= colEnd) continue;
        const uint32_t inStrip = col - strip.col0;
        const uint32_t line = (counterClockwise ? strip.width - 1 - inStrip : inStrip) - first;
        out[static_cast<size_t>(line) * outStride + j] = cols[i];
      }
    }
  }
}

}  // namespace marvo::driver
