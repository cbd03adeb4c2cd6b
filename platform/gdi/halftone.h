#pragma once
// Half-tone screens: threshold tables tiled over the page. A pixel of grey level g (0 black,
// 255 white) is black where g is below the threshold at its position.
#include <cstdint>
#include <vector>

#include "platform/gdi/ddi.h"

namespace marvo::gdi {

struct Screen {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> thresholds;  // height rows of width

  // Threshold at page position (x, y) for a screen whose cell starts at `origin`.
  uint8_t At(int64_t x, int64_t y, const POINTL& origin) const {
    int64_t cx = (x - origin.x) % width, cy = (y - origin.y) % height;
    if (cx < 0) cx += width;
    if (cy < 0) cy += height;
    return thresholds[static_cast<size_t>(cy) * width + cx];
  }
};

// A screen's threshold rows laid out along the page columns [left, right), for the screen cell
// starting at `origin`: Row(y)[x - left] is At(x, y, origin). Each screen row is laid out once
// and kept (as many as fit in 4 MiB), so half-toning a line compares it with one plain array.
class ScreenRows {
 public:
  ScreenRows(const Screen& screen, POINTL origin, LONG left, LONG right);
  const uint8_t* Row(LONG y);

 private:
  const Screen& screen_;
  POINTL origin_;
  LONG left_;
  size_t width_;
  std::vector<uint8_t> rows_;  // slots of width_ thresholds
  std::vector<int> slotRow_;   // the screen row each slot holds, -1 for none yet
};

// A clustered-dot screen of n x n pixels: dots grow from the cell's centre, thresholds spread
// evenly over 1..255 so that a flat grey g blackens close to (255 - g) / 255 of the cell.
Screen ClusteredScreen(int n);
// The screen a device's capabilities ask for: its own table (HT_PATSIZE_USER), else the
// clustered screen of the size code.
Screen ScreenFromCaps(const GDIINFO& caps);

// Grey level of a colour, 0x00RRGGBB.
inline uint8_t GreyOf(uint32_t rgb) {
  const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return static_cast<uint8_t>((77 * r + 151 * g + 28 * b) / 256);
}

}  // namespace marvo::gdi
