#pragma once
// Whole-file reads and writes for the front ends, which read records from files and must never
// leave a half-written output behind. Failures throw std::runtime_error with a message that names
// the file and the reason, ready to show to the user.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace marvo {

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& file);
// Writes the file whole or not at all: the bytes go to a temporary file beside it, which replaces
// the file only once it is complete. An existing file keeps its permissions; a new one gets the
// usual mode (0666 less the umask).
void WriteFileAtomically(const std::filesystem::path& file, std::span<const uint8_t> bytes);
// Whether the data reaches the disk before the file is replaced. Records a user keeps want it; live
// status files rewritten many times a second do not, and never show a torn file either way.
enum class Durability { Synced, Unsynced };
// The same without exceptions, for callers that report failures as error codes: the reason on
// failure, nothing on success.
std::optional<std::string> TryWriteFileAtomically(const std::filesystem::path& file, std::span<const uint8_t> bytes,
                                                  Durability durability = Durability::Synced);

}  // namespace marvo
