#include "driver/nup_borders.h"

#include <algorithm>

#include "driver/band_pipeline.h"

namespace marvo::driver {

namespace {

constexpr int64_t kMargin = 32;     // pixels between the page's edge and its border
constexpr int64_t kThickness = 8;   // of each edge
constexpr int64_t kDash = 32;       // length of a dash and of a gap

// The band's place on its page, in page pixels.
struct BandArea {
  int64_t x;
  int64_t y;
  int64_t cols;
  int64_t rows;
};

class Frame {
 public:
  Frame(const BandRecord& band, BandArea area) : band_(band), area_(area) {}

  // Paints the page pixels of [x0, x1) x [y0, y1) that lie on the band, black or white as `black`
  // says for each pixel.
  template <class Black>
  void Paint(int64_t x0, int64_t x1, int64_t y0, int64_t y1, Black black) const {
    for (int64_t y = std::max(y0, area_.y); y < std::min(y1, area_.y + area_.rows); ++y) {
      uint8_t* line = band_.bits.data() + (y - area_.y) * band_.lineBytes;
      for (int64_t x = std::max(x0, area_.x); x < std::min(x1, area_.x + area_.cols); ++x) {
        const int64_t col = x - area_.x;
        const auto bit = static_cast<uint8_t>(0x80 >> (col % 8));
        // On the band surface 0 is black.
        line[col / 8] = black(x, y) ? static_cast<uint8_t>(line[col / 8] & ~bit) : static_cast<uint8_t>(line[col / 8] | bit);
      }
    }
  }

 private:
  const BandRecord& band_;
  BandArea area_;
};

}  // namespace

void DrawNupBorders(DeviceState& s, const BandRecord& band) {
  if (s.borderStyle != kBorderSolid && s.borderStyle != kBorderDashed) return;
  const bool dashed = s.borderStyle == kBorderDashed;
  const Extent page = BandedExtent(s);
  // Horizontal bands are full-width strips of the page; rotated bands are full-height columns.
  const BandArea area = s.RotatedBands()
                            ? BandArea{s.bandOriginX - s.posterBaseX, 0, band.width, band.lines}
                            : BandArea{0, s.bandOriginY - s.posterBaseY, band.width, band.lines};
  if (band.lineBytes == 0 || area.rows * band.lineBytes > static_cast<int64_t>(band.bits.size())) return;
  const Frame frame(band, area);
  const int64_t w = RoundUp32(static_cast<uint32_t>(std::max(0, page.w)));
  const int64_t h = page.h;

  // Top and bottom edges: dashes of 32 pixels from the left, starting black.
  const auto edge = [&](int64_t x, int64_t) { return !dashed || ((x - kMargin) / kDash) % 2 == 0; };
  frame.Paint(kMargin, w - kMargin, kMargin, kMargin + kThickness, edge);
  frame.Paint(kMargin, w - kMargin, h - kMargin - kThickness, h - kMargin, edge);
  // Side edges, down to just inside the bottom edge; dashed, they change colour at lines 63, 95,
  // 127 and so on.
  const auto side = [&](int64_t, int64_t y) { return !dashed || y < 63 || ((y - 63) / kDash) % 2 == 1; };
  frame.Paint(kMargin, kMargin + kThickness, kMargin, h - kMargin - 5, side);
  frame.Paint(w - kMargin - kThickness, w - kMargin, kMargin, h - kMargin - 5, side);
}

}  // namespace marvo::driver
