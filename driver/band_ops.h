#pragma once
// Whole-band raster operations: 1-bit lines, most significant bit the leftmost pixel.
#include <cstdint>
#include <span>

namespace marvo::driver {

// Turns a band by 180 degrees: its bytes as one string of bits, reversed. Line padding moves to the
// start of the lines.
void Turn180(std::span<uint8_t> band);

// Mirrors every line of `lineBytes` bytes left to right, padding included.
void MirrorLines(std::span<uint8_t> band, uint32_t lineBytes);

// Inverts every bit, a 32-bit word at a time, then the remaining bytes.
void Invert(std::span<uint8_t> band);

// The number of 1-bits.
uint64_t CountDots(std::span<const uint8_t> bytes);

}  // namespace marvo::driver
