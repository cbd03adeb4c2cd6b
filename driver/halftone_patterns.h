#pragma once
// The printer's own half-tone screens, given to the engine as threshold tables: 16 x 16 at
// 600 dpi and 28 x 28 at 1200 dpi. Each is a clustered-dot screen of four cells whose lower half
// repeats the upper half with its two cells exchanged.
#include <cstdint>
#include <span>

namespace marvo::driver {

// The stored screen bytes: the smallest byte is the first pixel to turn black.
std::span<const uint8_t> StoredScreen16();
std::span<const uint8_t> StoredScreen28();

// The thresholds the engine compares grey levels with: 256 minus each stored byte, modulo 256.
// Row-major, 16 x 16 or 28 x 28; they live as long as the library.
uint8_t* Thresholds16();
uint8_t* Thresholds28();

}  // namespace marvo::driver
