#pragma once
// Turning a landscape strip (a vertical strip of a landscape page) into portrait lines.
#include <cstdint>
#include <span>

namespace marvo::driver {

// Columns [col0, col0 + width) of a 1-bit bitmap of `rows` lines of `stride` bytes.
struct StripView {
  std::span<const uint8_t> bits;
  uint32_t stride;
  uint32_t rows;
  uint32_t col0;
  uint32_t width;
};

// Writes `count` portrait lines, starting at line `first`, of `length` pixels each, `outStride`
// bytes apart. Clockwise, portrait line x is strip column x read from the bottom row up (row
// length - 1 first); counter-clockwise, line x is column width - 1 - x read from the top down.
// Rows the strip does not have read as white (1). Only the first (length + 7) / 8 bytes of each
// line are written.
void TransposeStrip(const StripView& strip, bool counterClockwise, uint32_t first, uint32_t count, uint32_t length,
                    std::span<uint8_t> out, uint32_t outStride);

}  // namespace marvo::driver
