#pragma once
// Finds the next control frame in a piece of job data: 0x0B, the frame's length L (4..18), the
// command, parameters and a checksum byte that makes the L bytes sum to 0 modulo 256. Inside band
// data (after a data start frame) only the data end frame counts, because raster bytes can look
// like frames. A frame cut by the end of the buffer is not recognised.
#include <cstddef>
#include <cstdint>
#include <span>

namespace marvo::lm {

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
