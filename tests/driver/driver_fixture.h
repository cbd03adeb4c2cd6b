#pragma once
// Shared pieces of the driver tests: a printer that records every write apart, device states for
// common pages, a 1-bit test image, and a page run through the band pipeline.
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <vector>

#include "driver/band_pipeline.h"
#include "driver/device_state.h"

namespace marvo::test {

// Keeps every write as its own byte string; can be told to fail or cut short one write.
struct RecordingPrinter {
  std::vector<std::vector<uint8_t>> writes;
  std::optional<size_t> failAt;   // index of the write that fails
  std::optional<size_t> shortAt;  // index of the write that takes one byte less
  size_t calls = 0;

  driver::PrinterWrite Sink() {
    return [this](std::span<const uint8_t> data, uint32_t& written) {
      const size_t index = calls++;
      if (failAt && *failAt == index) {
        written = 0;
        return false;
      }
      written = static_cast<uint32_t>(data.size());
      if (shortAt && *shortAt == index && written > 0) --written;
      writes.emplace_back(data.begin(), data.begin() + written);
      return true;
    };
  }
  std::vector<uint8_t> All() const {
    std::vector<uint8_t> all;
    for (const auto& w : writes) all.insert(all.end(), w.begin(), w.end());
    return all;
  }
};

// A 1-bit image, 1 = black, lines padded to whole bytes.
struct Bitmap {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t stride = 0;
  std::vector<uint8_t> bits;

  Bitmap() = default;
  Bitmap(uint32_t w, uint32_t h, uint32_t lineBytes = 0)
      : width(w), height(h), stride(lineBytes ? lineBytes : (w + 7) / 8), bits(size_t{stride} * h, 0) {}
  bool Get(uint32_t x, uint32_t y) const { return (bits[size_t{y} * stride + x / 8] >> (7 - x % 8)) & 1; }
  void Set(uint32_t x, uint32_t y, bool black) {
    uint8_t& b = bits[size_t{y} * stride + x / 8];
    const auto mask = static_cast<uint8_t>(0x80 >> (x % 8));
    b = black ? (b | mask) : (b & ~mask);
  }
};

// Random black pixels with the given density, reproducible from the seed.
inline Bitmap RandomBitmap(uint32_t w, uint32_t h, double density, unsigned seed) {
  Bitmap b(w, h);
  std::mt19937 rng(seed);
  std::bernoulli_distribution black(density);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) b.Set(x, y, black(rng));
  }
  return b;
}

inline uint64_t CountBlack(const Bitmap& b) {
  uint64_t black = 0;
  for (uint32_t y = 0; y < b.height; ++y) {
    for (uint32_t x = 0; x < b.width; ++x) black += b.Get(x, y);
  }
  return black;
}

// A4 at 600 dpi, portrait, one page per sheet, horizontal bands of `bandH` lines.
inline driver::DeviceState A4State(RecordingPrinter& printer, int32_t bandH = 1024) {
  driver::DeviceState s;
  s.write = printer.Sink();
  s.resolutionIndex = 3;
  s.geometry.paperCode = 9;
  s.geometry.printerPaperCode = 1;
  s.geometry.paperWidth = 21000;
  s.geometry.paperHeight = 29700;
  s.geometry.outXPhys = s.geometry.xPhys = 4768;
  s.geometry.outYPhys = s.geometry.yPhys = 6880;
  s.geometry.paperPixelsX = 4960;
  s.geometry.paperPixelsY = 7015;
  s.mediaCode = 0;
  s.sourceCode = 15;
  s.bandW = 4768;
  s.bandH = bandH;
  s.stripeBytes = 596;
  s.bandBuffer.assign(size_t{s.stripeBytes} * bandH, 0xFF);
  return s;
}

// A small page (w x h, printable = whole sheet) with horizontal bands, for pipeline tests.
inline driver::DeviceState SmallPortraitState(RecordingPrinter& printer, int32_t w, int32_t h, int32_t bandH) {
  driver::DeviceState s = A4State(printer, bandH);
  s.geometry.outXPhys = s.geometry.xPhys = w;
  s.geometry.outYPhys = s.geometry.yPhys = h;
  s.bandW = w;
  s.stripeBytes = driver::RoundUp32(static_cast<uint32_t>(w)) / 8;
  s.bandBuffer.assign(size_t{s.stripeBytes} * bandH, 0xFF);
  return s;
}

// A landscape page of w x h (as drawn) in rotated bands: vertical strips `bandW` wide, cut into
// chunks of `chunkLines` portrait lines.
inline driver::DeviceState SmallLandscapeState(RecordingPrinter& printer, int32_t w, int32_t h, int32_t bandW,
                                               uint32_t chunkLines) {
  driver::DeviceState s = A4State(printer);
  s.orientationBits = driver::kLandscape | driver::kRotatedBands;
  s.geometry.outXPhys = s.geometry.xPhys = w;
  s.geometry.outYPhys = s.geometry.yPhys = h;
  s.bandW = bandW;
  s.bandH = h;
  s.chunkLines = chunkLines;
  s.stripeBytes = driver::RoundUp32(static_cast<uint32_t>(bandW)) / 8;
  s.bandBuffer.assign(size_t{s.stripeBytes} * h, 0xFF);
  return s;
}

// Draws `page` (1 = black, in drawing orientation) band by band through the band pipeline, as the
// engine would: each band's part of the page goes onto the band surface (1 = white). Returns
// whether every band step succeeded.
inline bool RenderPage(driver::DeviceState& s, const Bitmap& page) {
  driver::BandOrigin origin = driver::StartBanding(s);
  bool ok = true;
  while (!(origin == driver::kPageComplete)) {
    std::fill(s.bandBuffer.begin(), s.bandBuffer.end(), 0xFF);
    // The engine draws only within the band's current size.
    const auto rows = static_cast<uint32_t>(s.currentBandHeight);
    for (uint32_t y = 0; y < rows; ++y) {
      for (uint32_t x = 0; x < static_cast<uint32_t>(s.currentBandWidth); ++x) {
        const int64_t px = int64_t{origin.x} + x;
        const int64_t py = int64_t{origin.y} + y;
        if (px >= page.width || py >= page.height || !page.Get(static_cast<uint32_t>(px), static_cast<uint32_t>(py))) continue;
        s.bandBuffer[size_t{y} * s.stripeBytes + x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
      }
    }
    ok = driver::NextBand(s, origin) && ok;
  }
  return ok;
}

}  // namespace marvo::test
