#pragma once
// The spooler's conversion of settings records between device-mode versions.
#include <cstdint>
#include <optional>
#include <span>

namespace marvo::pi {

inline constexpr uint32_t CDM_CONVERT = 1;         // into the caller's format (out's header)
inline constexpr uint32_t CDM_CONVERT351 = 2;      // into the oldest format: 188 public + 32 private bytes
inline constexpr uint32_t CDM_DRIVER_DEFAULT = 4;  // the driver's default record

// The oldest format's whole size and the current one's.
inline constexpr int32_t kOldestRecordSize = 220;

// `size` is the byte count of `out` on entry and the record's size on return (also when the buffer
// is too small: then the size that is needed). False, with the last error set, on failure; an
// unknown mode fails without setting it.
bool ConvertDevMode(const char16_t* printerName, std::optional<std::span<const uint8_t>> in, uint8_t* out,
                    int32_t* size, uint32_t mode);

}  // namespace marvo::pi
