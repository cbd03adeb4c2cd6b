#include "driver/halftone_patterns.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <vector>

namespace marvo::driver {

namespace {

// A screen of two cells across (each `cell` pixels square) and two down. The dot of each cell
// grows from the middle of its top edge; the rows that the printer has always been sent are kept
// as they are. The other pixels turn black in order of their distance from the dot's centre (the
// two cells taking turns), and take the levels that the known rows leave free, so that the share
// of black grows evenly with the grey: the tone is close to linear and the same for every screen.
template <int N>
struct Screen {
  std::array<uint8_t, N * N> stored{};
  std::array<uint8_t, N * N> thresholds{};

  explicit Screen(std::span<const uint8_t> knownRows) {
    constexpr int cell = N / 2;
    constexpr size_t half = static_cast<size_t>(cell) * N;  // the upper half; the lower repeats it
    // Even levels over 1..254 for each pixel of the upper half, darkest first.
    std::vector<int> levels(half);
    for (size_t i = 0; i < half; ++i) levels[i] = static_cast<int>(std::lround(1 + 253 * (i + 0.5) / half));
    // The known bytes take the free levels nearest them.
    for (size_t at = 0; at < knownRows.size(); ++at) {
      stored[at] = knownRows[at];
      const auto nearest = std::min_element(levels.begin(), levels.end(), [&](int a, int b) {
        return std::abs(a - knownRows[at]) < std::abs(b - knownRows[at]);
      });
      levels.erase(nearest);
    }
    // The remaining pixels in the order they turn black, each taking the next free level.
    const double cx = (cell - 1) / 2.0;
    std::vector<std::tuple<double, bool, size_t>> order;
    for (size_t at = knownRows.size(); at < half; ++at) {
      const int y = static_cast<int>(at / N), x = static_cast<int>(at % N);
      const double distance = std::hypot(std::min(y, cell - y), x % cell - cx);
      // The right-hand cell goes first at equal distance, so the two cells take turns.
      order.emplace_back(distance, x < cell, at);
    }
    std::sort(order.begin(), order.end());
    for (size_t i = 0; i < order.size(); ++i) stored[std::get<2>(order[i])] = static_cast<uint8_t>(levels[i]);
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
