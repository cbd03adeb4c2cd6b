#include "platform/gdi/halftone.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace marvo::gdi {

Screen ClusteredScreen(int n) {
  Screen s{n, n, std::vector<uint8_t>(static_cast<size_t>(n) * n)};
  // Order the cell's pixels by a round spot function: the pixel nearest the centre turns black
  // first. Ties are broken by position so the order is stable.
  std::vector<int> order(static_cast<size_t>(n) * n);
  std::iota(order.begin(), order.end(), 0);
  const double c = (n - 1) / 2.0;
  auto spot = [&](int i) {
    const double dx = i % n - c, dy = i / n - c;
    return dx * dx + dy * dy;
  };
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return spot(a) < spot(b); });
  const int cells = n * n;
  for (int rank = 0; rank < cells; ++rank) {
    // The first pixel in the order gets the highest threshold (black for all but white).
    s.thresholds[order[rank]] = static_cast<uint8_t>(255 - (rank * 255) / cells);
  }
  return s;
}

Screen ScreenFromCaps(const GDIINFO& caps) {
  if (caps.ulHTPatternSize == HT_PATSIZE_USER && caps.pHTPatA && caps.cxHTPat > 0 && caps.cyHTPat > 0 &&
      caps.cxHTPat <= 256 && caps.cyHTPat <= 256) {
    Screen s{static_cast<int>(caps.cxHTPat), static_cast<int>(caps.cyHTPat), {}};
    s.thresholds.assign(caps.pHTPatA, caps.pHTPatA + static_cast<size_t>(s.width) * s.height);
    return s;
  }
  // Size codes 0..15 come in pairs (plain and modified) of 2, 4, ... 16 pixels.
  const ULONG code = std::min<ULONG>(caps.ulHTPatternSize, 15);
  return ClusteredScreen(2 + 2 * static_cast<int>(code / 2));
}

}  // namespace marvo::gdi
