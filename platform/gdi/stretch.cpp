// Stretching any readable source onto a 1-bit bitmap. Each target pixel takes the grey level of
// the source area it covers: the average in half-tone mode (then the device's screen decides
// black or white), the darkest or lightest pixel in the black-on-white and white-on-black modes,
// the nearest pixel in colour-on-colour mode (those three then cut at mid-grey).
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/gdi/engine.h"
#include "platform/gdi/engine_state.h"
#include "platform/gdi/halftone.h"
#include "platform/gdi/pixels.h"

namespace marvo::gdi {
namespace {

// The source span [from, to) each target column (or row) covers, mirrored when the two extents
// run in opposite directions; empty spans (outside the source) leave the target pixel alone.
struct Span {
  LONG from;
  LONG to;
  LONG nearest;
};

std::vector<Span> MapAxis(LONG dstFrom, LONG dstTo, LONG dstLo, int64_t dstCount, LONG srcLo, int64_t srcCount,
                          bool flip, LONG srcLimit) {
  std::vector<Span> spans(static_cast<size_t>(std::max(0, dstTo - dstFrom)));
  // At one source pixel per target pixel, pixel i's span is just source pixel i: no divisions.
  const bool oneToOne = srcCount == dstCount;
  for (LONG d = dstFrom; d < dstTo; ++d) {
    int64_t i = d - dstLo;
    if (flip) i = dstCount - 1 - i;
    int64_t from = oneToOne ? srcLo + i : srcLo + i * srcCount / dstCount;
    int64_t to = oneToOne ? from + 1 : srcLo + (i + 1) * srcCount / dstCount;
    if (to <= from) to = from + 1;
    int64_t nearest = oneToOne ? from : srcLo + (2 * i + 1) * srcCount / (2 * dstCount);
    from = std::clamp<int64_t>(from, 0, srcLimit);
    to = std::clamp<int64_t>(to, 0, srcLimit);
    if (nearest < from || nearest >= to) nearest = from;
    spans[d - dstFrom] = {static_cast<LONG>(from), static_cast<LONG>(to), static_cast<LONG>(nearest)};
  }
  return spans;
}

// Per source column, the sum (half-tone), minimum (black on white), maximum (white on black) or
// nearest row's level (colour on colour) over the rows of a span.
void CombineRows(const detail::SourceLevels& levels, ULONG mode, const Span& rows, std::vector<uint32_t>& columns,
                 std::vector<uint8_t>& line) {
  const LONG width = static_cast<LONG>(columns.size());
  if (mode == COLORONCOLOR) {
    levels.Line(rows.nearest, 0, width, line.data());
    std::copy(line.begin(), line.end(), columns.begin());
    return;
  }
  std::fill(columns.begin(), columns.end(), mode == BLACKONWHITE ? 255u : 0u);
  for (LONG sy = rows.from; sy < rows.to; ++sy) {
    levels.Line(sy, 0, width, line.data());
    // One loop per mode, rather than a test of the mode per pixel.
    if (mode == HALFTONE) {
      for (LONG sx = 0; sx < width; ++sx) columns[sx] += line[sx];
    } else if (mode == BLACKONWHITE) {
      for (LONG sx = 0; sx < width; ++sx) columns[sx] = std::min<uint32_t>(columns[sx], line[sx]);
    } else {
      for (LONG sx = 0; sx < width; ++sx) columns[sx] = std::max<uint32_t>(columns[sx], line[sx]);
    }
  }
}

// The level of a target pixel from the combined columns of its source span.
uint8_t CombineColumns(ULONG mode, const std::vector<uint32_t>& columns, const Span& cs, LONG rowCount) {
  switch (mode) {
    case HALFTONE: {
      uint64_t sum = 0;
      for (LONG sx = cs.from; sx < cs.to; ++sx) sum += columns[sx];
      return static_cast<uint8_t>(sum / (static_cast<uint64_t>(cs.to - cs.from) * rowCount));
    }
    case COLORONCOLOR: return static_cast<uint8_t>(columns[cs.nearest]);
    case BLACKONWHITE: return static_cast<uint8_t>(*std::min_element(columns.begin() + cs.from, columns.begin() + cs.to));
    default: return static_cast<uint8_t>(*std::max_element(columns.begin() + cs.from, columns.begin() + cs.to));
  }
}

bool Fail(uint32_t error) {
  SetLastError(error);
  return false;
}

bool StretchBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                const POINTL* brushOrigin, const RECTL* dstRect, const RECTL* srcRect, ULONG mode) {
  if (!detail::IsDrawable1Bit(dst) || !src || !dstRect || !srcRect) return Fail(ERROR_INVALID_PARAMETER);
  if (mask) return Fail(ERROR_NOT_SUPPORTED);
  if (mode < BLACKONWHITE || mode > HALFTONE) return Fail(ERROR_INVALID_PARAMETER);
  const detail::SourceLevels levels(src, xlate);
  if (!levels.Supported()) return Fail(ERROR_NOT_SUPPORTED);

  const int64_t dW = int64_t{dstRect->right} - dstRect->left, dH = int64_t{dstRect->bottom} - dstRect->top;
  const int64_t sW = int64_t{srcRect->right} - srcRect->left, sH = int64_t{srcRect->bottom} - srcRect->top;
  if (dW == 0 || dH == 0 || sW == 0 || sH == 0) return true;
  const bool flipX = (dW < 0) != (sW < 0), flipY = (dH < 0) != (sH < 0);
  const RECTL d{std::min(dstRect->left, dstRect->right), std::min(dstRect->top, dstRect->bottom),
                std::max(dstRect->left, dstRect->right), std::max(dstRect->top, dstRect->bottom)};
  const LONG srcLeft = std::min(srcRect->left, srcRect->right), srcTop = std::min(srcRect->top, srcRect->bottom);
  const RECTL area = Intersect(d, {0, 0, dst->sizlBitmap.cx, dst->sizlBitmap.cy});
  const std::vector<RECTL> rects = ClipRects(clip, area);
  if (rects.empty()) return true;

  const std::vector<Span> cols =
      MapAxis(area.left, area.right, d.left, int64_t{d.right} - d.left, srcLeft, std::abs(sW), flipX, src->sizlBitmap.cx);
  const std::vector<Span> rows =
      MapAxis(area.top, area.bottom, d.top, int64_t{d.bottom} - d.top, srcTop, std::abs(sH), flipY, src->sizlBitmap.cy);
  const Screen& screen = detail::ScreenFor(dst);
  const POINTL origin = brushOrigin ? *brushOrigin : POINTL{0, 0};

  // Target columns whose source span is empty lie outside the source and stay as they are; the
  // mapping is monotonic, so they are at the ends.
  LONG validFrom = area.left, validTo = area.right;
  while (validFrom < validTo && cols[validFrom - area.left].from >= cols[validFrom - area.left].to) ++validFrom;
  while (validTo > validFrom && cols[validTo - 1 - area.left].from >= cols[validTo - 1 - area.left].to) --validTo;
  const bool oneToOne = !flipX && std::abs(sW) == int64_t{d.right} - d.left;

  // Half-toning compares each level with the screen's threshold at its pixel; the other modes cut
  // at mid-grey, a screen of one threshold.
  static const Screen midGrey{1, 1, {128}};
  ScreenRows thresholds(mode == HALFTONE ? screen : midGrey, origin, area.left, area.right);

  const LONG srcWidth = src->sizlBitmap.cx;
  std::vector<uint32_t> columns(srcWidth);
  std::vector<uint8_t> line(srcWidth);
  std::vector<uint8_t> targetLevels(area.right - area.left);
  // The current line's level of target pixel x is lineLevels[x - levelsLeft]: the source line
  // itself where it can be read in place, else targetLevels.
  const uint8_t* lineLevels = targetLevels.data();
  LONG levelsLeft = area.left;
  Span lastRow{-1, -1, -1};

  for (LONG y = area.top; y < area.bottom; ++y) {
    const Span& rs = rows[y - area.top];
    if (rs.from >= rs.to) continue;
    if (rs.from != lastRow.from || rs.to != lastRow.to) {
      lastRow = rs;
      lineLevels = targetLevels.data();
      levelsLeft = area.left;
      if (oneToOne && rs.to - rs.from == 1 && validFrom < validTo) {
        // Each target pixel is one source pixel: read the levels straight in.
        const LONG srcX = cols[validFrom - area.left].from;
        if (const uint8_t* inPlace = levels.InPlace(rs.from, srcX)) {
          lineLevels = inPlace;
          levelsLeft = validFrom;
        } else {
          levels.Line(rs.from, srcX, validTo - validFrom, targetLevels.data() + (validFrom - area.left));
        }
      } else {
        CombineRows(levels, mode, rs, columns, line);
        for (LONG x = validFrom; x < validTo; ++x) {
          const Span& cs = cols[x - area.left];
          targetLevels[x - area.left] = CombineColumns(mode, columns, cs, rs.to - rs.from);
        }
      }
    }
    BYTE* out = detail::LineOf(dst, y);
    const uint8_t* rowThresholds = nullptr;
    for (const RECTL& r : rects) {
      if (y < r.top || y >= r.bottom) continue;
      const LONG from = std::max(r.left, validFrom), to = std::min(r.right, validTo);
      if (from >= to) continue;
      if (!rowThresholds) rowThresholds = thresholds.Row(y);
      detail::WriteThresholded(out, from, to, lineLevels + (from - levelsLeft), rowThresholds + (from - area.left));
    }
  }
  dst->iUniq++;
  return true;
}

}  // namespace
}  // namespace marvo::gdi

extern "C" BOOL EngStretchBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                              COLORADJUSTMENT*, POINTL* brushOrigin, RECTL* dstRect, RECTL* srcRect, POINTL*,
                              ULONG mode) {
  return marvo::gdi::StretchBlt(dst, src, mask, clip, xlate, brushOrigin, dstRect, srcRect, mode) ? 1 : 0;
}
