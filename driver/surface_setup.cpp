/*
 * Sizes the bands from a memory budget and builds the engine objects that drawing goes through.
 * SetBandSizes runs once per state: it picks horizontal or rotated bands, sets band width, height
 * and chunk lines, then turns the geometry for landscape. EnableBandSurface makes the band bitmap,
 * retrying with half the budget, then the rotation buffer, watermark bitmap and device surface;
 * any failure after the bitmap runs DisableBandSurface, which deletes what exists.
 */
#include "driver/surface_setup.h"

#include <algorithm>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <utility>

#include "driver/process_state.h"

namespace marvo::driver {

namespace {

constexpr uint64_t kChunkBytes = kRotationBufferSize;

// Bytes of a 1-bit line padded to whole 32-bit words: 100 pixels give 131 / 32 = 4 words, 16
// bytes.
uint32_t LineBytes(int64_t pixels) { return static_cast<uint32_t>((pixels + 31) / 32 * 4); }

bool A5LongEdge(const DeviceState& s) { return s.settings.priv.feedEdge == 1 && s.settings.dm.dmPaperSize == 11; }

void SetHorizontalBands(DeviceState& s, uint64_t budget, int32_t w, int32_t h) {
  s.stripeBytes = LineBytes(w);
  // The budget is split into u chunk buffers, at least one, and the band height is cut to a
  // multiple of u so each chunk takes lines / u of them.
  const uint64_t u = std::max<uint64_t>(1, budget / kChunkBytes);
  const uint64_t lines = budget / s.stripeBytes / u * u;
  s.bandH = static_cast<int32_t>(std::min<uint64_t>(lines, INT32_MAX));
  s.chunkLines = static_cast<uint32_t>(lines / u);
  s.bandW = w;
  s.noBanding = 0;
  // A page shorter than one band is drawn in one pass: banding goes off and a chunk holds as many
  // lines as one chunk buffer.
  if (h < s.bandH) {
    s.bandH = h;
    s.chunkLines = static_cast<uint32_t>(kChunkBytes / s.stripeBytes);
    s.noBanding = 1;
  }
}

void SetRotatedBands(DeviceState& s, uint64_t budget, int32_t w, int32_t h) {
  const uint64_t width = static_cast<uint64_t>(std::max(1, w));
  s.bandH = w;
  // Rotated bands are w lines tall; when the h columns fit in what the budget holds, rounded down
  // to 32, the page is one band h wide rounded up to 32.
  if (static_cast<uint64_t>(h) < budget / width * 8 / 32 * 32) {
    s.chunkLines = static_cast<uint32_t>(kChunkBytes / LineBytes(w) / 8 * 8);
    s.noBanding = 1;
    s.bandW = static_cast<int32_t>(RoundUp32(static_cast<uint32_t>(h)));
    return;
  }
  // p becomes the smallest power of two whose chunk buffers exceed the budget: a budget of three
  // buffers gives p = 4.
  uint64_t p = 1;
  while (budget >= p * kChunkBytes) p *= 2;
  const uint64_t columns = p * kChunkBytes / width * 8;
  s.bandW = static_cast<int32_t>(p < 5 ? columns / 32 * 32 : columns / (p * 8) * p * 8);
  s.chunkLines = static_cast<uint32_t>(static_cast<uint64_t>(s.bandW) / p);
  s.noBanding = 0;
}

void TurnGeometryToLandscape(DeviceState& s) {
  PaperGeometry& g = s.geometry;
  std::swap(g.xPhys, g.yPhys);
  std::swap(g.offsetX, g.offsetY);
  std::swap(g.paperPixelsX, g.paperPixelsY);
  std::swap(g.outXPhys, g.outYPhys);
}

void SetWholeSheet(DeviceState& s) {
  PaperGeometry& g = s.geometry;
  switch (s.pagesPerSheet) {
    case 2:
      if (s.Landscape()) {
        g.outYPhys = 2 * g.yPhys;
        g.outXPhys = g.xPhys;
      } else {
        g.outYPhys = g.yPhys;
        g.outXPhys = 2 * g.xPhys;
      }
      break;
    case 4:
    case 9: {
      const int32_t n = s.pagesPerSheet == 4 ? 2 : 3;
      g.outXPhys = n * g.xPhys;
      g.outYPhys = n * g.yPhys;
      break;
    }
    default: break;
  }
}

void DeleteSurface(HSURF& surface) {
  if (surface) EngDeleteSurface(surface);
  surface = nullptr;
}

}  // namespace

uint64_t PhysicalMemory() {
  // Read once: the job stream queue asks for every page.
  static const uint64_t bytes = [] {
    // MemTotal is in kB: "MemTotal: 8000000 kB" gives 8192000000 bytes, and MemoryBudget takes a
    // thirty-second of that, 256000000.
    std::ifstream in("/proc/meminfo");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string name;
      uint64_t kilobytes = 0;
      if (fields >> name >> kilobytes && name == "MemTotal:") return kilobytes * 1024;
    }
    return uint64_t{0};
  }();
  return bytes;
}

uint64_t MemoryBudget(const DeviceState& s) {
  return s.Has(kLargeMemoryBudget) ? kLargeBudgetBytes : PhysicalMemory() / 32;
}

void SetBandSizes(DeviceState& s, uint64_t budget) {
  if (s.Has(kBandSizesSet)) return;
  const bool whole = s.ScaleAbove100() || s.posterFactor > 1;
  int32_t w = whole ? s.geometry.outXPhys : s.geometry.xPhys;
  int32_t h = whole ? s.geometry.outYPhys : s.geometry.yPhys;
  const bool landscape = s.settings.dm.dmOrientation == 2;
  const bool a5 = A5LongEdge(s);
  const bool twoUp = s.pagesPerSheet == 2;
  // Horizontal bands are for 1-up pages whose orientation matches A5 long-edge feed (portrait
  // without it, landscape with it), and for 2-up pages where the two differ.
  const bool horizontal = twoUp ? (landscape != a5) : (landscape == a5);
  if (twoUp != a5) std::swap(w, h);
  if (horizontal) {
    SetHorizontalBands(s, budget, w, h);
  } else {
    SetRotatedBands(s, budget, w, h);
  }
  // The geometry is turned only after the bands were sized from the unturned sizes, and
  // SetWholeSheet then multiplies the turned ones.
  if (landscape) TurnGeometryToLandscape(s);
  s.orientationBits = (landscape ? kLandscape : kPortrait) | (horizontal ? kHorizontalBands : kRotatedBands);
  // Line bytes follow the final band width: 4960 pixels give 620 bytes, and 100 lines a 62000-byte
  // buffer.
  s.stripeBytes = LineBytes(s.bandW);
  s.bandBufferSize = s.stripeBytes * static_cast<uint32_t>(s.bandH);
  s.bandOriginX = s.bandOriginY = 0;
  SetWholeSheet(s);
  s.stateBits |= kBandSizesSet;
}

HBITMAP MakeBandBitmap(DeviceState& s, uint64_t) {
  try {
    s.bandBuffer.assign(s.bandBufferSize, 0xFF);
  } catch (const std::bad_alloc&) {
    s.bandBuffer = {};
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return EngCreateBitmap({s.bandW, s.bandH}, static_cast<LONG>(s.stripeBytes), BMF_1BPP, BMF_TOPDOWN,
                         s.bandBuffer.data());
}

HSURF EnableBandSurface(DeviceState& s, uint64_t budget, const BandBitmapMaker& make) {
  SetBandSizes(s, budget);
  // A later device of an N-up document keeps the line count of the document's sheet buffer.
  if (s.pagesPerSheet != 1 && Process().nupChunkLines != 0) s.chunkLines = Process().nupChunkLines;
  for (;;) {
    s.bandBitmap = make(s, budget);
    if (s.bandBitmap) break;
    // Only the maker sees the smaller budget, since SetBandSizes already ran; 4 MiB is tried, then
    // 2 MiB, 1 MiB and 512 KiB before giving up.
    if (budget <= kSmallestRetriedBudget) return nullptr;
    budget /= 2;
  }
  const auto fail = [&] {
    DisableBandSurface(s);
    return nullptr;
  };
  if (s.RotatedBands()) {
    try {
      s.rotationBuffer.assign(kRotationBufferSize, 0);
    } catch (const std::bad_alloc&) {
      return fail();
    }
  }
  s.lockedBandSurface = EngLockSurface(s.bandBitmap);
  if (!s.lockedBandSurface || !EngAssociateSurface(s.bandBitmap, s.engineDevice, 0)) return fail();
  if (s.Has(kTextWatermarkActive) || s.BitmapWatermarkActive()) {
    s.watermarkBitmap = EngCreateBitmap({s.bandW, s.bandH}, static_cast<LONG>(s.stripeBytes), BMF_1BPP,
                                        BMF_TOPDOWN, nullptr);
    if (!s.watermarkBitmap || !EngAssociateSurface(s.watermarkBitmap, s.engineDevice, 0)) return fail();
    s.watermarkSurface = EngLockSurface(s.watermarkBitmap);
  }
  // The state's address is the device handle, which the engine passes back with the surface to the
  // hooks.
  s.deviceSurface = EngCreateDeviceSurface(static_cast<DHSURF>(&s), {s.bandW, s.bandH}, BMF_1BPP);
  if (!s.deviceSurface) return fail();
  if (s.ScaleAbove100() || s.posterFactor > 1) s.noBanding = 0;
  if (!s.noBanding && !EngMarkBandingSurface(s.deviceSurface)) return fail();
  if (!EngAssociateSurface(s.deviceSurface, s.engineDevice, kSurfaceHooks)) return fail();
  return s.deviceSurface;
}

void DisableBandSurface(DeviceState& s) {
  if (s.lockedBandSurface) EngUnlockSurface(s.lockedBandSurface);
  if (s.watermarkSurface) EngUnlockSurface(s.watermarkSurface);
  s.lockedBandSurface = s.watermarkSurface = nullptr;
  DeleteSurface(s.bandBitmap);
  DeleteSurface(s.deviceSurface);
  DeleteSurface(s.watermarkBitmap);
}

}  // namespace marvo::driver
