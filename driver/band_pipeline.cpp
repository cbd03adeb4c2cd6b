#include "driver/band_pipeline.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "driver/accumulator.h"
#include "driver/band_ops.h"
#include "driver/job_stream_writer.h"
#include "driver/transpose.h"

namespace marvo::driver {

namespace {

// Each band is turned or mirrored in place, so the bands themselves must come in the order that the
// effect gives the whole page: from its end when the effects reverse the band direction an odd
// number of times. Horizontal bands follow the page's turn by 180 degrees (rotate180, the back side;
// both cancel out). Rotated strips run across the landscape page, which the mirror reverses too.
// N-up pages are neither turned by rotate180 nor mirrored (their composed sheet is), so only their
// back side counts.
bool RunsBackwards(const DeviceState& s) {
  const bool oneUp = s.pagesPerSheet == 1;
  const bool turned = s.Has(kBackSideTurn) != (s.rotate180 && oneUp);
  return s.RotatedBands() ? turned != (s.mirror && oneUp) : turned;
}

void ClearBandSurface(DeviceState& s) { std::fill(s.bandBuffer.begin(), s.bandBuffer.end(), 0xFF); }

std::span<uint8_t> BandBytes(DeviceState& s, uint32_t lines) {
  const size_t bytes = std::min(s.bandBuffer.size(), size_t{s.stripeBytes} * lines);
  return std::span<uint8_t>(s.bandBuffer).first(bytes);
}

bool HandOn(DeviceState& s, const BandRecord& band) {
  if (s.pagesPerSheet != 1) return s.bandHooks.nupCollector && s.bandHooks.nupCollector(s, band);
  return HandOnPageBand(s, band);
}

bool FinishHorizontalBand(DeviceState& s, bool last) {
  const uint32_t lines = static_cast<uint32_t>(last ? s.lastBandSize : s.currentBandHeight);
  const std::span<uint8_t> bytes = BandBytes(s, lines);
  const BandRecord band{static_cast<uint32_t>(s.bandW), static_cast<uint32_t>(bytes.size() / std::max(1u, s.stripeBytes)),
                        s.stripeBytes, bytes};
  if (s.pagesPerSheet != 1 && s.bandHooks.nupBorders) s.bandHooks.nupBorders(s, band);
  if (s.pagesPerSheet == 1 && s.rotate180) Turn180(bytes);
  if (s.Has(kBackSideTurn)) Turn180(bytes);
  if (!s.negative) Invert(bytes);
  if (s.pagesPerSheet == 1 && s.mirror) MirrorLines(bytes, s.stripeBytes);
  return HandOn(s, band);
}

// The portrait lines a rotated strip is cut into per chunk: bytes per line and lines per chunk.
struct ChunkShape {
  uint32_t lineBytes;
  uint32_t lines;  // 0 when the strip cannot be cut
};

ChunkShape RotatedChunkShape(const DeviceState& s, uint32_t length) {
  const bool aligned = s.Landscape();  // landscape with rotated bands
  if ((s.pagesPerSheet == 2 && aligned) || s.pagesPerSheet > 3) {
    const uint32_t d = std::max(1u, (length + 7) / 8);
    return {d, kRotationBufferSize / d / 8 * 8};
  }
  const uint32_t d = std::max(1u, (length + 31) / 32 * 4);
  if (s.posterFactor > 1 || s.pagesPerSheet == 2) return {d, kRotationBufferSize / d / 8 * 8};
  if (kRotationBufferSize / d < s.chunkLines) return {d, 0};
  return {d, s.chunkLines};
}

bool FinishRotatedBand(DeviceState& s, bool last) {
  const uint32_t a = static_cast<uint32_t>(last ? s.lastBandSize : s.currentBandWidth);
  const uint32_t b = static_cast<uint32_t>(s.ScaleAbove100() ? s.geometry.outYPhys : s.bandH);
  const std::span<uint8_t> strip(s.bandBuffer);
  const uint32_t rows = s.stripeBytes == 0 ? 0 : static_cast<uint32_t>(strip.size() / s.stripeBytes);
  if (s.pagesPerSheet != 1 && s.bandHooks.nupBorders) s.bandHooks.nupBorders(s, {a, rows, s.stripeBytes, strip});

  const ChunkShape chunk = RotatedChunkShape(s, b);
  const uint32_t n = chunk.lines;
  const uint32_t d = chunk.lineBytes;
  if (n == 0 || (n < a && n % 8 != 0) || a == 0 || a > s.stripeBytes * 8) return false;
  // Every chunk goes on as a band of its own.
  const uint32_t chunks = (a + n - 1) / n;
  s.bandCount += static_cast<int32_t>(chunks - 1);
  s.bandIndex += static_cast<int32_t>(chunks - 1);

  const bool turned = s.pagesPerSheet == 1 && s.rotate180;
  const bool mirrored = s.pagesPerSheet == 1 && s.mirror;
  if (turned) Turn180(strip);
  if (mirrored) MirrorLines(strip, s.stripeBytes);
  // A turn or a mirror moves a short strip's columns to the right-hand end of the surface.
  const uint32_t col0 = turned != mirrored ? s.stripeBytes * 8 - a : 0;
  const StripView view{strip, s.stripeBytes, rows, col0, a};
  const bool counterClockwise = s.Has(kBackSideTurn);

  if (s.rotationBuffer.size() < kRotationBufferSize) {
    try {
      s.rotationBuffer.assign(kRotationBufferSize, 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  for (uint32_t first = 0; first < a; first += n) {
    const uint32_t count = std::min(n, a - first);
    const std::span<uint8_t> out = std::span<uint8_t>(s.rotationBuffer).first(size_t{d} * count);
    if (d * 8 > b) {
      for (uint32_t line = 0; line < count; ++line) std::memset(out.data() + line * d + b / 8, 0xFF, d - b / 8);
    }
    TransposeStrip(view, counterClockwise, first, count, b, out, d);
    if (!s.negative) Invert(out);
    if (!HandOn(s, {b, count, d, out})) return false;
  }
  return true;
}

bool FinishPage(DeviceState& s) {
  if (s.pagesPerSheet != 1) return s.bandHooks.nupPageEnd && s.bandHooks.nupPageEnd(s);
  return EndPhysicalPage(s);
}

BandOrigin Advance(DeviceState& s) {
  const Extent e = BandedExtent(s);
  const int32_t x0 = s.posterBaseX;
  const int32_t y0 = s.posterBaseY;
  int32_t x = s.bandOriginX;
  int32_t y = s.bandOriginY;
  if (!RunsBackwards(s)) {
    if (s.RotatedBands()) {
      x += s.bandW;
      if (x0 + e.w < x + s.bandW) s.currentBandWidth = x0 + e.w - x;
    } else {
      y += s.bandH;
      if (y0 + e.h < y + s.bandH) s.currentBandHeight = y0 + e.h - y;
    }
  } else if (s.RotatedBands()) {
    x -= s.bandW;
    if (x < x0) {
      s.currentBandWidth = s.bandOriginX - x0;
      x = x0;
    }
  } else {
    y -= s.bandH;
    if (y < y0) {
      s.currentBandHeight = s.bandOriginY - y0;
      y = y0;
    }
  }
  return {x, y};
}

void SetOrigin(DeviceState& s, BandOrigin origin) {
  s.bandOriginX = origin.x;
  s.bandOriginY = origin.y;
}

}  // namespace

Extent BandedExtent(const DeviceState& s) {
  const bool whole = s.posterFactor > 1 || s.ScaleAbove100();
  return {whole ? s.geometry.outXPhys : s.geometry.xPhys, whole ? s.geometry.outYPhys : s.geometry.yPhys};
}

bool HandOnPageBand(DeviceState& s, const BandRecord& band) {
  if (s.recorderOn) return s.bandHooks.pageRecorder && s.bandHooks.pageRecorder(s, band);
  return AccumulateBand(s, band);
}

bool EndPhysicalPage(DeviceState& s) {
  if (s.recorderOn) return s.bandHooks.closeRecordedPage && s.bandHooks.closeRecordedPage(s);
  return WritePageTrailer(s);
}

BandOrigin StartBanding(DeviceState& s) {
  const Extent e = BandedExtent(s);
  const int32_t total = s.RotatedBands() ? e.w : e.h;
  const int32_t size = s.RotatedBands() ? s.bandW : s.bandH;
  s.bandCount = size > 0 ? (total + size - 1) / size : 0;
  s.lastBandSize = size > 0 && total % size != 0 ? total % size : size;
  ClearBandSurface(s);

  s.posterBaseX = 0;
  s.posterBaseY = 0;
  if (const int32_t f = static_cast<int32_t>(s.posterFactor); f > 1) {
    const int32_t k = (static_cast<int32_t>(s.epPageCount) - 1) % (f * f);
    s.posterBaseX = (k % f) * s.geometry.outXPhys;
    s.posterBaseY = (k / f) * s.geometry.outYPhys;
  }
  BandOrigin origin{s.posterBaseX, s.posterBaseY};
  if (RunsBackwards(s)) {
    if (!s.RotatedBands() && s.bandH < e.h) origin.y = e.h + s.posterBaseY - s.bandH;
    if (s.RotatedBands() && s.bandW < e.w) origin.x = e.w + s.posterBaseX - s.bandW;
  }
  s.currentBandWidth = s.bandW;
  s.currentBandHeight = s.bandH;
  s.bandIndex = 1;
  SetOrigin(s, origin);
  return origin;
}

bool NextBand(DeviceState& s, BandOrigin& next) {
  if (s.bandIndex == 0) {
    // No band of this page has been drawn yet.
    next = StartBanding(s);
    return true;
  }
  const bool last = s.bandIndex >= s.bandCount;
  bool ok = true;
  if (s.bandHooks.textWatermark) s.bandHooks.textWatermark(s);
  if (s.bandHooks.bitmapWatermark) s.bandHooks.bitmapWatermark(s);
  ok = s.RotatedBands() ? FinishRotatedBand(s, last) : FinishHorizontalBand(s, last);

  if (s.bandIndex >= s.bandCount) {
    ok = FinishPage(s) && ok;
    s.bandIndex = 0;
    next = kPageComplete;
    SetOrigin(s, next);
    if (s.posterFactor > 1 && s.bandHooks.nextPosterSheet) {
      bool started = false;
      ok = s.bandHooks.nextPosterSheet(s, started) && ok;
      if (started) next = StartBanding(s);
    }
    return ok;
  }
  next = Advance(s);
  SetOrigin(s, next);
  ClearBandSurface(s);
  ++s.bandIndex;
  return ok;
}

}  // namespace marvo::driver
