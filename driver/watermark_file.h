#pragma once
// The bitmap watermark's file, read once per document.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace marvo::driver {

// The whole BMP file, or nothing when it cannot be read in full, does not start with "BM" or its
// size field differs from its size: the document then prints without the watermark.
std::vector<uint8_t> LoadBitmapWatermark(const std::filesystem::path& file);

}  // namespace marvo::driver
