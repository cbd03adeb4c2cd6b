/*
 * Runs the application escapes on the device state: Escape dispatches by code, and each handler
 * returns 0 on failure, setting the last error for malformed input or an unknown code.
 */
#include "driver/escapes.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/last_error.h"
#include "base/le.h"
#include "driver/job_stream_writer.h"

namespace marvo::driver {

namespace {

// The input must be exactly one 32-bit escape code; 1 means Escape handles that code.
uint32_t QuerySupport(std::span<const uint8_t> in) {
  if (in.size() != 4) return 0;
  switch (le::U32(in, 0)) {
    case kEscapeQuerySupport:
    case kEscapeSetCopyCount:
    case kEscapePassThrough:
    case kEscapeWatermarkContext: return 1;
    default: return 0;
  }
}

uint32_t SetCopyCount(DeviceState& s, std::span<const uint8_t> in, std::span<uint8_t> out) {
  if (in.size() < 4) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const uint32_t n = le::U32(in, 0);
  if (n == 0) return 0;
  // A request for 5000 copies is stored as 999, and the stored count is echoed to `out`, cut to
  // its size.
  s.copies = std::min(n, kMaxCopies);
  std::array<uint8_t, 4> copies{};
  le::PutU32(copies, 0, s.copies);
  std::memcpy(out.data(), copies.data(), std::min(out.size(), copies.size()));
  return 1;
}

uint32_t PassThrough(DeviceState& s, std::span<const uint8_t> in) {
  if (in.size() <= 2) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const uint16_t count = le::U16(in, 0);
  // The first two bytes count the data after them: 5 input bytes with a count of 3 send bytes 2..4
  // and return 3.
  if (count == 0 || in.size() - 2 < count) {
    SetLastError(ERROR_INVALID_DATA);
    return 0;
  }
  return WritePassThrough(s, in.subspan(2, count)) ? count : 0;
}

}  // namespace

uint32_t Escape(DeviceState& s, uint32_t code, std::span<const uint8_t> in, std::span<uint8_t> out,
                bool cancelled) {
  switch (code) {
    case kEscapeQuerySupport: return QuerySupport(in);
    case kEscapeSetCopyCount: return SetCopyCount(s, in, out);
    case kEscapePassThrough: return cancelled ? 0 : PassThrough(s, in);
    case kEscapeWatermarkContext:
      // The two 32-bit words form one 64-bit value, the first word in the low half.
      if (in.size() >= 8) s.applicationDC = le::U32(in, 0) | uint64_t{le::U32(in, 4)} << 32;
      return 0;
    default:
      SetLastError(ERROR_INVALID_FUNCTION);
      return 0;
  }
}

}  // namespace marvo::driver
