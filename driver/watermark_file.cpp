/*
 * Reads a BMP watermark file whole and describes its picture in a BitmapImage that points into the
 * loaded bytes. LoadBitmapWatermark checks only the "BM" signature and the file-size field.
 * ReadBitmap then checks the header layout, the depth and that every row of bits lies inside the
 * file. The image's `bits` stays usable only while the vector given to ReadBitmap lives unchanged.
 */
#include "driver/watermark_file.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "base/file_io.h"
#include "base/le.h"

namespace marvo::driver {

namespace {

// Any other depth, 16 among them, gives 0, which ReadBitmap takes as a refusal.
ULONG FormatOf(uint16_t bitCount) {
  switch (bitCount) {
    case 1: return BMF_1BPP;
    case 4: return BMF_4BPP;
    case 8: return BMF_8BPP;
    case 24: return BMF_24BPP;
    case 32: return BMF_32BPP;
    default: return 0;
  }
}

}  // namespace

std::vector<uint8_t> LoadBitmapWatermark(const std::filesystem::path& file) {
  std::vector<uint8_t> bytes;
  try {
    bytes = ReadFileBytes(file);
  } catch (const std::exception&) {
    // A read that throws ends the same way as an invalid file: an empty vector.
    return {};
  }
  // The size check needs at least 6 bytes, since the 32-bit size field sits at offset 2; a
  // truncated or padded file fails it.
  const bool valid = bytes.size() >= 6 && bytes[0] == 'B' && bytes[1] == 'M' && le::U32(bytes, 2) == bytes.size();
  return valid ? bytes : std::vector<uint8_t>{};
}

bool ReadBitmap(const std::vector<uint8_t>& file, BitmapImage* image) {
  constexpr size_t kFileHeader = 14;
  constexpr uint32_t kCoreHeader = 12, kInfoHeader = 40;
  // 26 bytes cover the file header and the smallest (core) header, so the reads up to offset 25
  // below stay in bounds.
  if (file.size() < kFileHeader + kCoreHeader) return false;
  const uint32_t bitsAt = le::U32(file, 10), headerSize = le::U32(file, 14);
  uint16_t bitCount = 0;
  size_t paletteEntry = 4;
  uint32_t colours = 0;
  int64_t height = 0;
  // A core header has 16-bit width and height, 3-byte palette entries, and no compression or
  // colour-count field.
  if (headerSize == kCoreHeader) {
    image->size.cx = le::U16(file, 18);
    height = le::U16(file, 20);
    bitCount = le::U16(file, 24);
    paletteEntry = 3;
  } else {
    if (headerSize < kInfoHeader || file.size() < kFileHeader + kInfoHeader) return false;
    image->size.cx = static_cast<LONG>(le::U32(file, 18));
    // The height is signed: negative means the rows run top-down.
    height = static_cast<int32_t>(le::U32(file, 22));
    bitCount = le::U16(file, 28);
    if (le::U32(file, 30) != 0) return false;  // only uncompressed bits
    colours = le::U32(file, 46);
  }
  image->bottomUp = height > 0;
  image->size.cy = static_cast<LONG>(std::min<int64_t>(std::llabs(height), INT32_MAX));
  image->format = FormatOf(bitCount);
  if (!image->format || image->size.cx <= 0 || image->size.cy <= 0 || image->size.cx > (1 << 20)) return false;
  // Rows are padded to whole 32-bit words: width 10 at 1 bpp gives (10 + 31) / 32 * 4 = 4 bytes,
  // and width 100 at 24 bpp gives 300.
  image->stride = static_cast<LONG>((int64_t{image->size.cx} * bitCount + 31) / 32 * 4);
  // Dividing the remaining bytes by the stride avoids multiplying stride by height; the stride is
  // at least 4 here.
  if (bitsAt > file.size() || (file.size() - bitsAt) / image->stride < static_cast<uint64_t>(image->size.cy)) {
    return false;
  }
  image->bits = file.data() + bitsAt;
  if (bitCount <= 8) {
    // A count of 0, or one above what the depth allows, means the full table: 16 entries at 4 bpp.
    const uint32_t entries = colours == 0 || colours > (1u << bitCount) ? 1u << bitCount : colours;
    const size_t at = kFileHeader + headerSize;
    if (at + entries * paletteEntry > file.size()) return false;
    for (uint32_t i = 0; i < entries; ++i) {
      const uint8_t* e = file.data() + at + i * paletteEntry;
      // File entries are stored blue, green, red.
      image->palette.push_back(ULONG{e[2]} << 16 | ULONG{e[1]} << 8 | e[0]);
    }
    // Zero-filled up to 2^bitCount, so every index the bits can hold has an entry.
    image->palette.resize(size_t{1} << bitCount, 0);
  }
  return true;
}

}  // namespace marvo::driver
