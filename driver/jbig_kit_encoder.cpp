// JBIG-KIT's encoder with the band compression's options, its output gathered without the image
// header.
#include <algorithm>
#include <cstring>
#include <new>

extern "C" {
#include <jbig.h>
}

#include "driver/jbig_encoders.h"
#include "common/job_stream_format.h"

namespace marvo::driver {

namespace {

constexpr size_t kImageHeaderSize = 20;

// Where the encoder's output goes, the image header dropped. Nothing may be thrown back through
// the encoder's C frames, so failures are noted and the rest of the output ignored.
struct Output {
  std::vector<uint8_t>& buffer;
  size_t limit;
  size_t skip = kImageHeaderSize;
  bool failed = false;
};

void CollectOutput(unsigned char* start, size_t len, void* context) {
  auto& out = *static_cast<Output*>(context);
  const size_t dropped = std::min(out.skip, len);
  out.skip -= dropped;
  start += dropped;
  len -= dropped;
  if (len == 0 || out.failed) return;
  if (len > out.limit - out.buffer.size()) {
    out.failed = true;
    return;
  }
  try {
    out.buffer.insert(out.buffer.end(), start, start + len);
  } catch (const std::bad_alloc&) {
    out.failed = true;
  }
}

}  // namespace

bool EncodeJbigWithJbigKit(const JbigPage& page, size_t limit, std::vector<uint8_t>& out) {
  out.clear();
  const size_t lineBytes = (size_t{page.width} + 7) / 8;
  if (!page.bits || page.width == 0 || page.height == 0 || page.stride < lineBytes) return false;
  // JBIG-KIT reads lines of exactly the width's bytes and takes the bits beyond the width for
  // pixels; other strides are packed for it and those bits cleared.
  std::vector<uint8_t> packed;
  unsigned char* planes[1] = {const_cast<uint8_t*>(page.bits)};
  const auto lastMask = static_cast<uint8_t>(0xFF << (lineBytes * 8 - page.width));
  if (page.stride != lineBytes || lastMask != 0xFF) {
    try {
      packed.resize(lineBytes * page.height);
    } catch (const std::bad_alloc&) {
      return false;
    }
    for (size_t y = 0; y < page.height; ++y) {
      uint8_t* line = packed.data() + y * lineBytes;
      std::memcpy(line, page.bits + y * page.stride, lineBytes);
      line[lineBytes - 1] &= lastMask;
    }
    planes[0] = packed.data();
  }
  Output collected{out, limit};
  jbg_enc_state encoder;
  jbg_enc_init(&encoder, page.width, page.height, 1, planes, CollectOutput, &collected);
  jbg_enc_layers(&encoder, 0);
  jbg_enc_lrange(&encoder, -1, -1);
  jbg_enc_options(&encoder, 0, JBG_LRLTWO | JBG_TPBON, jobstream::kStripeHeight, 0, -1);
  jbg_enc_out(&encoder);
  jbg_enc_free(&encoder);
  if (!collected.failed && !out.empty()) return true;
  out = {};
  return false;
}

}  // namespace marvo::driver
