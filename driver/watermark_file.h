#pragma once
// The bitmap watermark's file, read once per document.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/gdi/engine.h"

namespace marvo::driver {

// The whole BMP file, or nothing when it cannot be read in full, does not start with "BM" or its
// size field differs from its size: the document then prints without the watermark.
std::vector<uint8_t> LoadBitmapWatermark(const std::filesystem::path& file);

// A loaded bitmap file's picture, pointing into the file's bytes.
struct BitmapImage {
  SIZEL size{};
  bool bottomUp = true;
  ULONG format = 0;
  LONG stride = 0;
  const uint8_t* bits = nullptr;
  std::vector<ULONG> palette;  // 0x00RRGGBB per index
};
// Reads the headers of a loaded bitmap file; false for a layout the engine cannot draw
// (compressed, 16-bit, or bits that would run past the end of the file).
bool ReadBitmap(const std::vector<uint8_t>& file, BitmapImage* image);

}  // namespace marvo::driver
