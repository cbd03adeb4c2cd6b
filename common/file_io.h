#pragma once
// Whole-file reads and writes for the front ends, which read records from files and must never
// leave a half-written output behind. Failures throw std::runtime_error with a message that names
// the file and the reason, ready to show to the user.
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace marvo {

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& file);
// Writes the file whole or not at all: the bytes go to a temporary file beside it, which replaces
// the file only once it is complete.
void WriteFileAtomically(const std::filesystem::path& file, std::span<const uint8_t> bytes);

}  // namespace marvo
