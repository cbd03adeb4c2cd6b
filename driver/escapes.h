#pragma once
// The escapes an application can send to the device.
#include <cstdint>
#include <span>

#include "driver/device_state.h"

namespace marvo::driver {

inline constexpr uint32_t kEscapeQuerySupport = 8;
inline constexpr uint32_t kEscapeSetCopyCount = 17;
inline constexpr uint32_t kEscapePassThrough = 19;
inline constexpr uint32_t kEscapeWatermarkContext = 6001;
inline constexpr uint32_t kMaxCopies = 999;

// The escape's result; failures are 0 with the last error set. `cancelled` says whether the job
// was cancelled (pass-through then writes nothing).
uint32_t Escape(DeviceState& state, uint32_t code, std::span<const uint8_t> in, std::span<uint8_t> out,
                bool cancelled);

}  // namespace marvo::driver
