#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace marvo::driver {

// JBIG-encodes one page of `height` lines of `lineBytes` bytes (1 = black) as a single-layer,
// single-plane image with stripes of 512 lines, into `out`. The result is the stripe data only:
// the 20-byte image header is left out, as its fields travel in the data start record. Returns the
// encoded length, or 0 when the encoding failed or would not fit `out`.
size_t EncodePage(std::span<uint8_t> lines, uint32_t lineBytes, uint32_t height, std::span<uint8_t> out);

}  // namespace marvo::driver
