/*
 * Builds two 256-entry tables at compile time, indexed by a byte value: the byte with its bits in
 * reverse order, and its number of set bits.
 */
#pragma once
// 256-entry tables of per-byte bit facts for the raster operations.
#include <array>
#include <cstdint>

namespace marvo::driver {

constexpr std::array<uint8_t, 256> MakeBitReverseTable() {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) {
    uint8_t r = 0;
    // Bit b of i moves to bit 7 - b, so 0x01 becomes 0x80 and 0x06 becomes 0x60.
    for (int b = 0; b < 8; ++b) r |= static_cast<uint8_t>(((i >> b) & 1) << (7 - b));
    t[i] = r;
  }
  return t;
}

constexpr std::array<uint8_t, 256> MakeBitCountTable() {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) {
    for (int b = 0; b < 8; ++b) t[i] = static_cast<uint8_t>(t[i] + ((i >> b) & 1));
  }
  return t;
}

inline constexpr std::array<uint8_t, 256> kBitReverse = MakeBitReverseTable();
inline constexpr std::array<uint8_t, 256> kBitCount = MakeBitCountTable();

}  // namespace marvo::driver
