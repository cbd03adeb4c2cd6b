#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace marvo::driver {

// JBIG-encodes one page of `height` lines of `lineBytes` bytes (1 = black) as a single-layer,
// single-plane image with stripes of 512 lines, into `out`. The result is the stripe data only:
// the 20-byte image header is left out, as its fields travel in the data start record. Returns the
// encoded length, or 0 when the encoding failed or would not fit `out`. Our own encoder does the
// work; MARVO_JBIG_ENCODER=jbigkit in the environment hands it to JBIG-KIT's (the same bytes).
size_t EncodePage(std::span<uint8_t> lines, uint32_t lineBytes, uint32_t height, std::span<uint8_t> out);

// The same into a buffer that grows as the encoder writes, so that only the bytes produced are
// touched. False (and `out` empty) when the encoding failed, memory ran out or the data would
// exceed `limit` bytes.
bool EncodePage(std::span<uint8_t> lines, uint32_t lineBytes, uint32_t height, size_t limit,
                std::vector<uint8_t>& out);

// The lines of a complete page, handed over for encoding.
struct CollectedPage {
  std::vector<uint8_t> lines;  // lineBytes x height
  uint32_t lineBytes = 0;
  uint32_t height = 0;
};

// Encodes a collected page into at most twice its size. Pure work on the page and `out`, so it may
// run on any thread.
bool EncodePage(CollectedPage& page, std::vector<uint8_t>& out);

}  // namespace marvo::driver
