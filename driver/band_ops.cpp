/*
 * Applies in-place raster operations to 1-bit bands: reversal by 180 degrees, per-line mirroring,
 * inversion and counting of set bits. Mirroring and turning share one helper that reverses a byte
 * span and then each byte's bits through a lookup table.
 */
#include "driver/band_ops.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "driver/bit_tables.h"

namespace marvo::driver {

namespace {

void ReverseBits(std::span<uint8_t> bytes) {
  // Reversing the byte order and then each byte's bits reverses the whole bit string: a final 0x01
  // becomes a leading 0x80.
  std::reverse(bytes.begin(), bytes.end());
  for (uint8_t& b : bytes) b = kBitReverse[b];
}

}  // namespace

void Turn180(std::span<uint8_t> band) { ReverseBits(band); }

void MirrorLines(std::span<uint8_t> band, uint32_t lineBytes) {
  if (lineBytes == 0) return;
  // Only whole lines are mirrored; a trailing partial line is left as it is.
  for (size_t at = 0; at + lineBytes <= band.size(); at += lineBytes) ReverseBits(band.subspan(at, lineBytes));
}

void Invert(std::span<uint8_t> band) {
  size_t i = 0;
  // memcpy is used instead of casting, so unaligned bands are handled.
  for (; i + 4 <= band.size(); i += 4) {
    uint32_t word;
    std::memcpy(&word, band.data() + i, 4);
    word = ~word;
    std::memcpy(band.data() + i, &word, 4);
  }
  for (; i < band.size(); ++i) band[i] = static_cast<uint8_t>(~band[i]);
}

uint64_t CountDots(std::span<const uint8_t> bytes) {
  // A whole page is counted on the driver's thread between two pages: eight bytes at a time.
  uint64_t dots = 0;
  size_t i = 0;
  // popcount is applied to 8-byte words; the remaining bytes use the table.
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    dots += static_cast<uint64_t>(std::popcount(word));
  }
  for (; i < bytes.size(); ++i) dots += kBitCount[bytes[i]];
  return dots;
}

}  // namespace marvo::driver
