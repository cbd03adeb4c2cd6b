#pragma once
// The two JBIG encoders of the band compression. Both write the same stream for the same page: a
// single resolution layer of one bit plane, the two-line template, typical prediction, no adaptive
// template moves, stripes of 512 lines, each stripe's coded data closed by FF 02 and every 0xFF
// data byte followed by 0x00; the 20-byte image header is not written (its fields travel in the
// data start record). Our own encoder is the one pages go through; JBIG-KIT's is kept to check it
// against and to compare speed.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace marvo::driver {

// A page as the encoders read it: `height` lines of `stride` bytes, the leftmost pixel in the most
// significant bit, 1 = black. Bits beyond `width` in a line's last byte are not part of the page.
struct JbigPage {
  const uint8_t* bits = nullptr;
  size_t stride = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};

// Each encodes `page` into `out` and returns true, or returns false with `out` empty when the page
// has no pixels, its stride is shorter than its width, the stream would exceed `limit` bytes or
// memory ran out. Pure work on the page and `out`: any thread may call them at any time.
bool EncodeJbig(const JbigPage& page, size_t limit, std::vector<uint8_t>& out);
bool EncodeJbigWithJbigKit(const JbigPage& page, size_t limit, std::vector<uint8_t>& out);

}  // namespace marvo::driver
