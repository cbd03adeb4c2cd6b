/*
 * Half-tones grey or colour sources onto the band. MapToSource first cuts the destination to the
 * part the source bitmap covers. HalftoneCopy then has the engine stretch that part straight onto
 * the target, while HalftoneStrips renders it a strip at a time into a temporary bitmap sized by
 * StripHeight and transfers each strip.
 */
#include "driver/halftone_blt.h"

#include <algorithm>

#include "driver/brush_origin.h"

namespace marvo::driver {

namespace {

constexpr LONG kStripBytes = 1048576;

// Frees the temporary bitmap of the strips however the transfer ends.
class TempBitmap {
 public:
  TempBitmap(SIZEL size, HDEV device) {
    // Rows are padded to whole 32-bit words: a width of 100 pixels gives 16 bytes a row.
    handle_ = EngCreateBitmap(size, (size.cx + 31) / 32 * 4, BMF_1BPP, BMF_TOPDOWN, nullptr);
    if (!handle_) return;
    // On any failure so_ stays null, which callers check through Obj, and the destructor frees
    // only what was made.
    if (device && !EngAssociateSurface(handle_, device, 0)) return;
    so_ = EngLockSurface(handle_);
  }
  ~TempBitmap() {
    if (so_) EngUnlockSurface(so_);
    if (handle_) EngDeleteSurface(handle_);
  }
  TempBitmap(const TempBitmap&) = delete;
  TempBitmap& operator=(const TempBitmap&) = delete;
  SURFOBJ* Obj() const { return so_; }

 private:
  HSURF handle_ = nullptr;
  SURFOBJ* so_ = nullptr;
};

}  // namespace

MappedRects MapToSource(const RECTL& dst, POINTL srcPoint, SIZEL srcSize) {
  MappedRects m{dst, {srcPoint.x, srcPoint.y, srcPoint.x + (dst.right - dst.left),
                      srcPoint.y + (dst.bottom - dst.top)}};
  // Source pixels left of or above the bitmap do not exist either: the destination starts later.
  if (m.src.left < 0) {
    m.dst.left -= m.src.left;
    m.src.left = 0;
  }
  if (m.src.top < 0) {
    m.dst.top -= m.src.top;
    m.src.top = 0;
  }
  // For example, dst {10,10,110,60} from (-5,0) on an 80-pixel-wide source maps to src
  // {-5,0,95,50}. The left cut gives dst.left 15 and src.left 0, and the right cut gives dst.right
  // 95 and src.right 80.
  if (m.src.right > srcSize.cx) {
    m.dst.right -= m.src.right - srcSize.cx;
    m.src.right = srcSize.cx;
  }
  if (m.src.bottom > srcSize.cy) {
    m.dst.bottom -= m.src.bottom - srcSize.cy;
    m.src.bottom = srcSize.cy;
  }
  return m;
}

LONG StripHeight(LONG width, LONG height) {
  const LONG lineBytes = std::max<LONG>(1, (width + 31) / 32 * 4);
  // Rows are rounded up to a multiple of 8: width 5000 gives 628-byte lines and 1669 rows, rounded
  // to 1672. Rows are zero only when one line exceeds the budget, and eight are used then.
  LONG rows = (kStripBytes / lineBytes + 7) / 8 * 8;
  if (rows == 0) rows = 8;
  return std::min(rows, height);
}

bool HalftoneCopy(DeviceState& s, SURFOBJ* target, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, const RECTL& dst,
                  POINTL srcPoint) {
  MappedRects m = MapToSource(dst, srcPoint, src->sizlBitmap);
  if (m.Empty()) return true;
  POINTL origin = BandBrushOrigin(s, nullptr);
  // The destination and source rectangles are the same size, so the stretch copies without
  // scaling.
  return EngStretchBlt(target, src, nullptr, clip, xlate, nullptr, &origin, &m.dst, &m.src, nullptr, HALFTONE) != 0;
}

bool HalftoneStrips(DeviceState& s, SURFOBJ* target, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                    const RECTL& dst, POINTL srcPoint, const POINTL* maskPoint, BRUSHOBJ* brush, POINTL brushOrigin,
                    ROP4 rop) {
  const MappedRects m = MapToSource(dst, srcPoint, src->sizlBitmap);
  if (m.Empty()) return true;
  const LONG width = m.dst.right - m.dst.left, height = m.dst.bottom - m.dst.top;
  const LONG rows = StripHeight(width, height);
  TempBitmap strip({width, rows}, s.engineDevice);
  if (!strip.Obj()) return false;
  // The screen of the temporary bitmap lines up with the page where its strip lands.
  const POINTL screen = BandBrushOrigin(s, nullptr);
  // The mask, when there is one, lies where the caller put it relative to the shrunk destination.
  const POINTL maskAt = maskPoint ? POINTL{maskPoint->x + (m.dst.left - dst.left), maskPoint->y + (m.dst.top - dst.top)}
                                  : POINTL{0, 0};
  // Every strip has `rows` rows except possibly the last: height 2000 with 1672-row strips gives
  // 1672, then 328.
  for (LONG top = 0; top < height; top += rows) {
    const LONG n = std::min(rows, height - top);
    RECTL into{0, 0, width, n};
    RECTL from{m.src.left, m.src.top + top, m.src.right, m.src.top + top + n};
    // Strip pixel (0,0) lands at (m.dst.left, m.dst.top + top) on the page, so the origin is moved
    // back by that much.
    POINTL stripScreen{screen.x - m.dst.left, screen.y - (m.dst.top + top)};
    // There is no clip here, so the strip receives every row of its source; clipping applies only
    // when the strip goes onto the target.
    if (!EngStretchBlt(strip.Obj(), src, nullptr, nullptr, xlate, nullptr, &stripScreen, &into, &from, nullptr,
                       HALFTONE)) {
      return false;
    }
    RECTL onto{m.dst.left, m.dst.top + top, m.dst.right, m.dst.top + top + n};
    POINTL stripStart{0, 0};
    POINTL stripMask{maskAt.x, maskAt.y + top};
    if (!EngBitBlt(target, strip.Obj(), mask, clip, nullptr, &onto, &stripStart, mask ? &stripMask : nullptr, brush,
                   &brushOrigin, rop)) {
      return false;
    }
  }
  return true;
}

}  // namespace marvo::driver
