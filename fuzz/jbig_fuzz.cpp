// Encodes an arbitrary bitmap with our JBIG encoder and with JBIG-KIT's and stops the run when the
// two disagree: on the bytes, or on whether the stream fits its limit.
//
// Input: width (2 bytes, little-endian, 1..1024), height (2 bytes, 1..1100: up to three stripes,
// cut so that the page has at most 2^17 pixels and runs stay quick), padding bytes after each line
// (1 byte, 0..3), a limit selector (1 byte), then the pixels, repeated as needed to fill the page
// (white when there are none).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "driver/jbig_encoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kHeader = 6;
  if (size < kHeader) return 0;
  const uint32_t width = 1 + (data[0] | data[1] << 8) % 1024;
  const uint32_t height = std::min<uint32_t>(1 + (data[2] | data[3] << 8) % 1100, (1u << 17) / width);
  const size_t stride = (width + 7) / 8 + data[4] % 4;
  const uint8_t limitSelector = data[5];
  const uint8_t* pixels = data + kHeader;
  const size_t pixelBytes = size - kHeader;

  std::vector<uint8_t> bits(stride * height, 0);
  if (pixelBytes > 0) {
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = pixels[i % pixelBytes];
  }
  const marvo::driver::JbigPage page{bits.data(), stride, width, height};
  // Mostly room for any stream; now and then a limit the stream may or may not fit.
  const size_t limit = limitSelector < 192 ? bits.size() * 2 + 1024 : bits.size() * (limitSelector - 191) / 64;

  std::vector<uint8_t> ours, theirs;
  const bool oursFits = marvo::driver::EncodeJbig(page, limit, ours);
  const bool theirsFit = marvo::driver::EncodeJbigWithJbigKit(page, limit, theirs);
  if (oursFits != theirsFit || ours != theirs) {
    std::fprintf(stderr, "JBIG encoders differ on a %u x %u page (stride %zu, limit %zu): %zu bytes against %zu\n",
                 width, height, stride, limit, ours.size(), theirs.size());
    std::abort();
  }
  return 0;
}
