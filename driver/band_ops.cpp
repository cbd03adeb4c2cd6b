#include "driver/band_ops.h"

#include <algorithm>
#include <cstring>

#include "driver/bit_tables.h"

namespace marvo::driver {

namespace {

void ReverseBits(std::span<uint8_t> bytes) {
  std::reverse(bytes.begin(), bytes.end());
  for (uint8_t& b : bytes) b = kBitReverse[b];
}

}  // namespace

void Turn180(std::span<uint8_t> band) { ReverseBits(band); }

void MirrorLines(std::span<uint8_t> band, uint32_t lineBytes) {
  if (lineBytes == 0) return;
  for (size_t at = 0; at + lineBytes <= band.size(); at += lineBytes) ReverseBits(band.subspan(at, lineBytes));
}

void Invert(std::span<uint8_t> band) {
  size_t i = 0;
  for (; i + 4 <= band.size(); i += 4) {
    uint32_t word;
    std::memcpy(&word, band.data() + i, 4);
    word = ~word;
    std::memcpy(band.data() + i, &word, 4);
  }
  for (; i < band.size(); ++i) band[i] = static_cast<uint8_t>(~band[i]);
}

uint64_t CountDots(std::span<const uint8_t> bytes) {
  uint64_t dots = 0;
  for (uint8_t b : bytes) dots += kBitCount[b];
  return dots;
}

}  // namespace marvo::driver
