// Reads arbitrary bytes as the bitmap watermark's BMP file. When the headers are taken, every line
// of bits they describe must lie inside the file: the last byte of each is read, for the sanitizer
// to see.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "driver/watermark_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> file(data, data + size);
  marvo::driver::BitmapImage image;
  if (!marvo::driver::ReadBitmap(file, &image)) return 0;
  volatile uint8_t sink = 0;
  for (LONG line = 0; line < image.size.cy; ++line) sink = sink ^ image.bits[size_t(line) * image.stride + image.stride - 1];
  if (image.format != BMF_24BPP && image.format != BMF_32BPP && image.palette.empty()) __builtin_trap();
  return 0;
}
