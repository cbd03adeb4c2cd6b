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

namespace {
// Memory for laid-out screen rows. A very wide span keeps fewer rows than the screen has; rows
// then share slots and are laid out again when their turn comes.
constexpr size_t kScreenRowsBytes = size_t{4} << 20;
}  // namespace

ScreenRows::ScreenRows(const Screen& screen, POINTL origin, LONG left, LONG right)
    : screen_(screen), origin_(origin), left_(left), width_(static_cast<size_t>(std::max<LONG>(0, right - left))) {
  const size_t slots = std::clamp<size_t>(kScreenRowsBytes / std::max<size_t>(width_, 1), 1, screen.height);
  rows_.resize(slots * width_);
  slotRow_.assign(slots, -1);
}

const uint8_t* ScreenRows::Row(LONG y) {
  int64_t cy = (int64_t{y} - origin_.y) % screen_.height;
  if (cy < 0) cy += screen_.height;
  const size_t slot = static_cast<size_t>(cy) % slotRow_.size();
  uint8_t* row = rows_.data() + slot * width_;
  if (slotRow_[slot] != cy) {
    // The screen row repeated from the cell column under `left`, in runs without wrap-around.
    const uint8_t* thresholds = screen_.thresholds.data() + cy * screen_.width;
    int64_t cx = (int64_t{left_} - origin_.x) % screen_.width;
    if (cx < 0) cx += screen_.width;
    for (size_t i = 0; i < width_;) {
      const size_t run = std::min<size_t>(width_ - i, static_cast<size_t>(screen_.width - cx));
      std::copy_n(thresholds + cx, run, row + i);
      i += run;
      cx = 0;
    }
    slotRow_[slot] = static_cast<int>(cy);
  }
  return row;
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
