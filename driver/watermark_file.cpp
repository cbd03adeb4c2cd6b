#include "driver/watermark_file.h"

#include <exception>

#include "base/file_io.h"
#include "base/le.h"

namespace marvo::driver {

std::vector<uint8_t> LoadBitmapWatermark(const std::filesystem::path& file) {
  std::vector<uint8_t> bytes;
  try {
    bytes = ReadFileBytes(file);
  } catch (const std::exception&) {
    return {};
  }
  const bool valid = bytes.size() >= 6 && bytes[0] == 'B' && bytes[1] == 'M' && le::U32(bytes, 2) == bytes.size();
  return valid ? bytes : std::vector<uint8_t>{};
}

}  // namespace marvo::driver
