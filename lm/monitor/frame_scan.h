#pragma once
// Finds the next control frame in a piece of job data: 0x0B, the frame's length L (4..18), the
// command, parameters and a checksum byte that makes the L bytes sum to 0 modulo 256. Inside band
// data (after a data start frame) only the data end frame counts, because raster bytes can look
// like frames. A frame cut by the end of the buffer is not recognised.
#include <cstddef>
#include <cstdint>
#include <span>

namespace marvo::lm {

namespace cmd {
constexpr uint8_t kHeaderEnd = 0x40;
constexpr uint8_t kDataStart = 0x44;
constexpr uint8_t kDataEnd = 0x47;
constexpr uint8_t kPageSpec = 0x4D;  // PAGE_SPEC_CMD
constexpr uint8_t kManualDuplexPause = 0xB0;
constexpr uint8_t kStatusQueryPause = 0xB1;
constexpr uint8_t kJobStart = 0xBA;
constexpr uint8_t kJobEnd = 0xBE;
constexpr uint8_t kCancel = 0x16;
constexpr uint8_t kContinue = 0x1B;
}  // namespace cmd

struct FrameScan {
  size_t pieceLength = 0;  // bytes to send: up to and including the frame, or the whole buffer
  uint8_t command = 0;     // the frame's command, 0 when none was found
  bool abortByUel = false; // for a job start frame: bit 4 of its byte 4
};

class FrameScanner {
 public:
  FrameScan Scan(std::span<const uint8_t> buffer);
  void Reset() { inData_ = false; }
  bool InData() const { return inData_; }

 private:
  bool inData_ = false;
};

}  // namespace marvo::lm
