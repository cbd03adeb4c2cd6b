/*
 * Scans job data for the next control frame whose length and checksum hold, and keeps across calls
 * whether the scan is inside band data. Each call returns the bytes to send before the next call:
 * up to the end of the frame found, or the whole buffer when none is found.
 */
#include "lm/monitor/frame_scan.h"

#include <numeric>

#include "common/job_stream_format.h"

namespace marvo::lm {
namespace js = jobstream;

FrameScan FrameScanner::Scan(std::span<const uint8_t> buffer) {
  size_t i = 0;
  while (i < buffer.size()) {
    if (buffer[i] != js::kFrameStart) {
      ++i;
      continue;
    }
    if (i + 1 >= buffer.size()) break;
    const size_t length = buffer[i + 1];
    if (length < js::kMinFrameLength || length > js::kMaxFrameLength) {
      ++i;  // the length byte may itself start a frame
      continue;
    }
    // A frame that would run past the end stops the scan, and the whole buffer is returned as one
    // piece.
    if (i + length > buffer.size()) break;
    const auto frame = buffer.subspan(i, length);
    const unsigned sum = std::accumulate(frame.begin(), frame.end(), 0u);
    const uint8_t command = frame[2];
    // While inside band data, a frame with a good checksum is skipped whole unless it is a data
    // end frame of the right length.
    if (sum % 256 != 0 || (inData_ && !(command == js::kDataEnd && length == js::FrameLength(js::kDataEnd)))) {
      i += length;
      continue;
    }
    // A data start frame enters band data, and any other frame accepted here leaves it.
    inData_ = command == js::kDataStart;
    FrameScan found{i + length, command, false};
    if (command == js::kJobStart && length > 4) found.abortByUel = (frame[4] & js::kJobStartAbortByUel) != 0;
    return found;
  }
  return {buffer.size(), 0, false};
}

}  // namespace marvo::lm
