/*
 * Reads the installed firmware deliverable whole into a buffer.
 */
#include "driver/firmware.h"

#include <fstream>
#include <iterator>

#include "common/install_layout.h"
#include "common/job_stream_format.h"

namespace marvo::driver {

std::optional<std::vector<uint8_t>> LoadFirmwareBlock() {
  const auto path = install::InstalledFiles(install::Deliverable::Firmware).front();
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  // A missing file fails through the error code, and empty files and those at or above
  // kFirmwareLimit are refused before any read.
  if (error || size == 0 || size >= jobstream::kFirmwareLimit) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> block(size);
  // A read that stops short also gives nothing.
  if (!in.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(size))) return std::nullopt;
  return block;
}

}  // namespace marvo::driver
