#include "tools/despooler/piece.h"

#include "common/job_stream_format.h"

namespace marvo::despooler {
namespace {
using jobstream::kFrameStart;
constexpr size_t kMinFrame = jobstream::kMinFrameLength;
constexpr size_t kMaxFrame = jobstream::kMaxFrameLength;
}  // namespace

size_t UncutLength(std::span<const uint8_t> data, bool last) {
  if (last) return data.size();
  size_t end = data.size();
  // Each cut may put another candidate across the new end, so look again until none does.
  for (bool cut = true; cut && end > 0;) {
    cut = false;
    const size_t from = end > kMaxFrame - 1 ? end - (kMaxFrame - 1) : 0;
    for (size_t i = from; i < end; ++i) {
      if (data[i] != kFrameStart) continue;
      // The length byte is past the end: any length would cut the frame.
      const bool cutFrame = i + 1 >= end || (data[i + 1] >= kMinFrame && data[i + 1] <= kMaxFrame &&
                                             i + data[i + 1] > end);
      if (cutFrame) {
        end = i;
        cut = true;
        break;
      }
    }
  }
  return end > 0 ? end : data.size();
}

}  // namespace marvo::despooler
