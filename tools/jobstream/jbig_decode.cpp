// Decoding a page's JBIG stripes with JBIG-KIT's decoder. The stream leaves out the 20-byte image
// header; it is rebuilt from the data start record: one plane, a single layer, the page's line
// width and height, its stripe height, no adaptive template movement, and the options the writer
// encodes with (two-line template, typical prediction).
#include <array>
#include <memory>

extern "C" {
#include <jbig.h>
}

#include "tools/jobstream/stream_reader.h"

namespace marvo::jobstream {

namespace {

void PutU32BigEndian(std::array<uint8_t, 20>& header, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) header[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

std::array<uint8_t, 20> ImageHeader(const Page& page) {
  std::array<uint8_t, 20> header{};
  header[2] = 1;  // planes
  PutU32BigEndian(header, 4, page.lineWidth);
  PutU32BigEndian(header, 8, page.height);
  PutU32BigEndian(header, 12, page.stripeHeight);
  header[19] = JBG_LRLTWO | JBG_TPBON;
  return header;
}

struct DecoderDeleter {
  void operator()(jbg_dec_state* d) const {
    jbg_dec_free(d);
    delete d;
  }
};

}  // namespace

bool DecodePageData(Page& page, std::span<const uint8_t> data, std::string& reason) {
  std::unique_ptr<jbg_dec_state, DecoderDeleter> decoder(new jbg_dec_state);
  jbg_dec_init(decoder.get());
  jbg_dec_maxsize(decoder.get(), kMaxRasterSide, kMaxRasterSide);
  auto header = ImageHeader(page);
  size_t used = 0;
  int result = jbg_dec_in(decoder.get(), header.data(), header.size(), &used);
  if (result == JBG_EAGAIN && !data.empty()) {
    // The decoder takes its input as writable, though it does not change it.
    std::vector<uint8_t> input(data.begin(), data.end());
    result = jbg_dec_in(decoder.get(), input.data(), input.size(), &used);
  }
  if (result == JBG_EAGAIN) {
    reason = "the JBIG data end before the image is complete";
    return false;
  }
  if (result != JBG_EOK && result != JBG_EOK_INTR) {
    reason = std::string("the JBIG data do not decode: ") + jbg_strerror(result);
    return false;
  }
  if (jbg_dec_getwidth(decoder.get()) != page.lineWidth || jbg_dec_getheight(decoder.get()) != page.height) {
    reason = "the JBIG data decode to an image of another size";
    return false;
  }
  const unsigned char* image = jbg_dec_getimage(decoder.get(), 0);
  page.bitmap.assign(image, image + jbg_dec_getsize(decoder.get()));
  return true;
}

}  // namespace marvo::jobstream
