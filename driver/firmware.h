#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace marvo::driver {

// The firmware block sent ahead of every job: the whole of "Marvofw.bin" in the system directory
// when it holds at least 1 and fewer than 49168 bytes. Nothing when the file is missing, empty,
// too large or unreadable.
std::optional<std::vector<uint8_t>> LoadFirmwareBlock();

}  // namespace marvo::driver
