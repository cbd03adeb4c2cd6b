#include "lm/monitor/frame_scan.h"

#include <numeric>

namespace marvo::lm {

FrameScan FrameScanner::Scan(std::span<const uint8_t> buffer) {
  size_t i = 0;
  while (i < buffer.size()) {
    if (buffer[i] != 0x0B) {
      ++i;
      continue;
    }
    if (i + 1 >= buffer.size()) break;
    const size_t length = buffer[i + 1];
    if (length < 4 || length > 18) {
      ++i;  // the length byte may itself start a frame
      continue;
    }
    if (i + length > buffer.size()) break;
    const auto frame = buffer.subspan(i, length);
    const unsigned sum = std::accumulate(frame.begin(), frame.end(), 0u);
    const uint8_t command = frame[2];
    if (sum % 256 != 0 || (inData_ && !(command == cmd::kDataEnd && length == 4))) {
      i += length;
      continue;
    }
    inData_ = command == cmd::kDataStart;
    FrameScan found{i + length, command, false};
    if (command == cmd::kJobStart && length > 4) found.abortByUel = (frame[4] & 0x10) != 0;
    return found;
  }
  return {buffer.size(), 0, false};
}

}  // namespace marvo::lm
