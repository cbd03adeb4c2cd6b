/*
 * Checks a page's dimensions and hands it to the JBIG encoder chosen for the process. The three
 * EncodePage forms differ only in where the result goes and what limit applies.
 */
#include "driver/page_encoder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "driver/jbig_encoders.h"

namespace marvo::driver {

namespace {

using Encoder = bool (*)(const JbigPage&, size_t, std::vector<uint8_t>&);

// Our encoder, or JBIG-KIT's when MARVO_JBIG_ENCODER=jbigkit asks for it (to compare the two);
// chosen once per process.
Encoder ChosenEncoder() {
  // The static is initialised once, thread-safely, so the environment is read a single time. An
  // unset, empty or "marvo" value selects EncodeJbig; an unknown name prints a warning and does
  // the same.
  static const Encoder chosen = [] {
    const char* name = std::getenv("MARVO_JBIG_ENCODER");
    if (!name || !*name || std::string_view(name) == "marvo") return &EncodeJbig;
    if (std::string_view(name) == "jbigkit") return &EncodeJbigWithJbigKit;
    std::fprintf(stderr, "MARVO_JBIG_ENCODER: no encoder \"%s\" (\"marvo\" or \"jbigkit\"); using marvo\n", name);
    return &EncodeJbig;
  }();
  return chosen;
}

bool Encode(std::span<uint8_t> lines, uint32_t lineBytes, uint32_t height, size_t limit, std::vector<uint8_t>& out) {
  // Rejects a zero line size, a line whose pixel count would overflow 32 bits, zero height, or a
  // span with fewer than `height` lines; `out` is emptied first.
  if (lineBytes == 0 || lineBytes > UINT32_MAX / 8 || height == 0 || lines.size() / lineBytes < height) {
    out = {};
    return false;
  }
  // The page's width in pixels is the whole line, padding included.
  return ChosenEncoder()(JbigPage{lines.data(), lineBytes, lineBytes * 8, height}, limit, out);
}

}  // namespace

size_t EncodePage(std::span<uint8_t> lines, uint32_t lineBytes, uint32_t height, std::span<uint8_t> out) {
  std::vector<uint8_t> data;
  // The limit is the output span's size, so the copy below fits it.
  if (!Encode(lines, lineBytes, height, out.size(), data)) return 0;
  std::memcpy(out.data(), data.data(), data.size());
  return data.size();
}

bool EncodePage(std::span<uint8_t> lines, uint32_t lineBytes, uint32_t height, size_t limit,
                std::vector<uint8_t>& out) {
  return Encode(lines, lineBytes, height, limit, out);
}

bool EncodePage(CollectedPage& page, std::vector<uint8_t>& out) {
  // The limit is twice the raw page's size in bytes.
  return EncodePage(page.lines, page.lineBytes, page.height, page.lines.size() * 2, out);
}

}  // namespace marvo::driver
