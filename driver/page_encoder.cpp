#include "driver/page_encoder.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <jbig.h>
}

#include "driver/job_stream_format.h"

namespace marvo::driver {

namespace {

constexpr size_t kImageHeaderSize = 20;

// Collects the encoder's output into the output area, dropping the image header.
struct OutputArea {
  std::span<uint8_t> out;
  size_t skip = kImageHeaderSize;
  size_t length = 0;
  bool overflow = false;
};

void CollectOutput(unsigned char* start, size_t len, void* context) {
  auto& area = *static_cast<OutputArea*>(context);
  const size_t dropped = std::min(area.skip, len);
  area.skip -= dropped;
  start += dropped;
  len -= dropped;
  if (len == 0 || area.overflow) return;
  if (len > area.out.size() - area.length) {
    area.overflow = true;
    return;
  }
  std::memcpy(area.out.data() + area.length, start, len);
  area.length += len;
}

}  // namespace

size_t EncodePage(std::span<uint8_t> lines, uint32_t lineBytes, uint32_t height, std::span<uint8_t> out) {
  if (lineBytes == 0 || height == 0 || lines.size() < static_cast<size_t>(lineBytes) * height) return 0;
  OutputArea area{out};
  unsigned char* planes[1] = {lines.data()};
  jbg_enc_state encoder;
  jbg_enc_init(&encoder, lineBytes * 8ul, height, 1, planes, CollectOutput, &area);
  jbg_enc_layers(&encoder, 0);
  jbg_enc_lrange(&encoder, -1, -1);
  jbg_enc_options(&encoder, 0, JBG_LRLTWO | JBG_TPBON, jobstream::kStripeHeight, 0, -1);
  jbg_enc_out(&encoder);
  jbg_enc_free(&encoder);
  return area.overflow ? 0 : area.length;
}

}  // namespace marvo::driver
