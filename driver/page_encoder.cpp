#include "driver/page_encoder.h"

#include <algorithm>
#include <cstring>
#include <new>

extern "C" {
#include <jbig.h>
}

#include "common/job_stream_format.h"

namespace marvo::driver {

namespace {

constexpr size_t kImageHeaderSize = 20;

// Where the encoder's output goes, the image header dropped: a fixed area, or a growing buffer up
// to a limit. Nothing may be thrown back through the encoder's C frames, so failures are noted.
struct Output {
  std::span<uint8_t> area;      // the fixed area, when `buffer` is null
  std::vector<uint8_t>* buffer = nullptr;
  size_t limit = 0;
  size_t skip = kImageHeaderSize;
  size_t length = 0;
  bool failed = false;
};

void CollectOutput(unsigned char* start, size_t len, void* context) {
  auto& out = *static_cast<Output*>(context);
  const size_t dropped = std::min(out.skip, len);
  out.skip -= dropped;
  start += dropped;
  len -= dropped;
  if (len == 0 || out.failed) return;
  const size_t room = (out.buffer ? out.limit : out.area.size()) - out.length;
  if (len > room) {
    out.failed = true;
    return;
  }
  if (out.buffer) {
    try {
      out.buffer->insert(out.buffer->end(), start, start + len);
    } catch (const std::bad_alloc&) {
      out.failed = true;
      return;
    }
  } else {
    std::memcpy(out.area.data() + out.length, start, len);
  }
  out.length += len;
}

bool Encode(std::span<uint8_t> lines, uint32_t lineBytes, uint32_t height, Output& out) {
  if (lineBytes == 0 || height == 0 || lines.size() < static_cast<size_t>(lineBytes) * height) return false;
  unsigned char* planes[1] = {lines.data()};
  jbg_enc_state encoder;
  jbg_enc_init(&encoder, lineBytes * 8ul, height, 1, planes, CollectOutput, &out);
  jbg_enc_layers(&encoder, 0);
  jbg_enc_lrange(&encoder, -1, -1);
  jbg_enc_options(&encoder, 0, JBG_LRLTWO | JBG_TPBON, jobstream::kStripeHeight, 0, -1);
  jbg_enc_out(&encoder);
  jbg_enc_free(&encoder);
  return !out.failed;
}

}  // namespace

size_t EncodePage(std::span<uint8_t> lines, uint32_t lineBytes, uint32_t height, std::span<uint8_t> out) {
  Output area{out};
  return Encode(lines, lineBytes, height, area) ? area.length : 0;
}

bool EncodePage(std::span<uint8_t> lines, uint32_t lineBytes, uint32_t height, size_t limit,
                std::vector<uint8_t>& out) {
  out.clear();
  Output growing{{}, &out, limit};
  if (Encode(lines, lineBytes, height, growing) && !out.empty()) return true;
  out = {};
  return false;
}

bool EncodePage(CollectedPage& page, std::vector<uint8_t>& out) {
  return EncodePage(page.lines, page.lineBytes, page.height, page.lines.size() * 2, out);
}

}  // namespace marvo::driver
