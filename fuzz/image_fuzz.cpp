// Reads arbitrary bytes as a PNG, PBM or PGM document to print: the size checks must refuse what
// is too large or too short before anything is allocated, and a decoded image must be whole.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "tools/inputs/image_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace marvo::inputs;
  const std::span<const uint8_t> bytes(data, size);
  std::string error;
  const Image image = size > 0 && data[0] == 0x89 ? DecodePng(bytes, &error) : DecodeNetpbm(bytes, &error);
  if (!image && error.empty()) __builtin_trap();  // a refusal always says why
  return 0;
}
