#include "driver/firmware.h"

#include <fstream>
#include <iterator>

#include "driver/job_stream_format.h"
#include "platform/known_folders.h"

namespace marvo::driver {

std::optional<std::vector<uint8_t>> LoadFirmwareBlock() {
  const auto path = platform::KnownFolder(platform::Folder::System) / "Marvofw.bin";
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error || size == 0 || size >= jobstream::kFirmwareLimit) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> block(size);
  if (!in.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(size))) return std::nullopt;
  return block;
}

}  // namespace marvo::driver
