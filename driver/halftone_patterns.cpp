#include "driver/halftone_patterns.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace marvo::driver {

namespace {

// A screen of two cells across (each `cell` pixels square) and two down. The dot of each cell
// grows from the middle of its top edge; the rows that the printer has always been sent are kept
// as they are, the others follow the distance from the dot's centre.
template <int N>
struct Screen {
  std::array<uint8_t, N * N> stored{};
  std::array<uint8_t, N * N> thresholds{};

  explicit Screen(std::span<const uint8_t> knownRows) {
    constexpr int cell = N / 2;
    const double cx = (cell - 1) / 2.0;
    const double reach = std::hypot(cell / 2.0, cx + 1);
    for (int y = 0; y < cell; ++y) {
      for (int x = 0; x < N; ++x) {
        const size_t at = static_cast<size_t>(y) * N + x;
        if (at < knownRows.size()) {
          stored[at] = knownRows[at];
          continue;
        }
        const double dy = std::min(y, cell - y);
        const double d = std::hypot(dy, x % cell - cx) / reach;
        // The right-hand cell runs one step lighter, so the two cells take turns as the grey darkens.
        const int value = static_cast<int>(std::lround(1 + 249 * std::min(d, 1.0))) + (x >= cell ? -1 : 0);
        stored[at] = static_cast<uint8_t>(std::clamp(value, 1, 254));
      }
    }
    for (int y = cell; y < N; ++y) {
      for (int x = 0; x < N; ++x) stored[static_cast<size_t>(y) * N + x] = stored[static_cast<size_t>(y - cell) * N + (x + cell) % N];
    }
    for (size_t i = 0; i < stored.size(); ++i) thresholds[i] = static_cast<uint8_t>(256 - stored[i]);
  }
};

constexpr std::array<uint8_t, 32> kRows16 = {250, 174, 23,  2,  5,  30,  186, 251, 249, 171, 21,
                                              1,   4,   28,  183, 251, 201, 135, 91, 38,  45, 104,
                                              142, 207, 199, 134, 89,  36,  43, 100, 141, 209};
constexpr std::array<uint8_t, 28> kRow28 = {254, 250, 232, 90, 33, 4,   1,   2,   6,   36,  93,  234, 251, 254,
                                             254, 250, 231, 88, 31, 4,   1,   1,   6,   35,  93,  234, 251, 254};

Screen<16>& Screen16() {
  static Screen<16> screen(kRows16);
  return screen;
}
Screen<28>& Screen28() {
  static Screen<28> screen(kRow28);
  return screen;
}

}  // namespace

std::span<const uint8_t> StoredScreen16() { return Screen16().stored; }
std::span<const uint8_t> StoredScreen28() { return Screen28().stored; }
uint8_t* Thresholds16() { return Screen16().thresholds.data(); }
uint8_t* Thresholds28() { return Screen28().thresholds.data(); }

}  // namespace marvo::driver
