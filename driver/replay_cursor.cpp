/*
 * Hands out the recorded per-page counts one per call, in replay order. NextSingle walks counts_
 * forwards or backwards and wraps at the ends; NextManualDuplex steps forward_ by two in the
 * direction upward_, so one side of every sheet comes before the other. The cursors and
 * copiesLeft_ carry the position between calls, so each replayed page takes one call, in order.
 */
#include "driver/replay_cursor.h"

#include <utility>

namespace marvo::driver {

ReplayCursor::ReplayCursor(std::vector<uint64_t> counts, ReplayOrder order)
    : counts_(std::move(counts)),
      order_(order),
      backward_(static_cast<int64_t>(counts_.size())),
      copiesLeft_(order.copies) {
  // Starting past the end makes the first manual-duplex call turn to the last page.
  if (order_.manualDuplex && order_.reverse) forward_ = backward_;
}

uint64_t ReplayCursor::Next() {
  if (counts_.empty()) return 0;
  return order_.manualDuplex ? NextManualDuplex() : NextSingle();
}

uint64_t ReplayCursor::NextSingle() {
  const auto n = static_cast<int64_t>(counts_.size());
  if (order_.reverse) {
    if (backward_ == n || backward_ < 0) backward_ = n - 1;
    return counts_[backward_--];
  }
  if (forward_ == n) forward_ = 0;
  return counts_[forward_++];
}

uint64_t ReplayCursor::NextManualDuplex() {
  const auto n = static_cast<int64_t>(counts_.size());
  int64_t& c = forward_;
  const bool outside = c >= n || c < 0;
  if (order_.collate && !order_.reverse) {
    if (copiesLeft_ > 0) {
      upward_ = true;
      // A copy ends on the last even index: with n = 5 the count goes down at index 4, with n = 4
      // at index 2.
      if (c == (n % 2 == 0 ? n - 2 : n - 1)) --copiesLeft_;
      if (c >= n) c = 0;
    } else {
      upward_ = false;
      if (outside) c = n - 1;
    }
  } else if (order_.collate) {
    if (copiesLeft_ > 0) {
      upward_ = false;
      if (c == 1) --copiesLeft_;
      if (c <= 0 || c >= n) c = n - 1;
    } else {
      upward_ = true;
      if (c <= 0 || c >= n) c = 0;
    }
  } else if (c >= n) {
    upward_ = false;
    c = n - 1;
  } else if (c <= 0) {
    upward_ = true;
    c = 0;
  }
  // A single page can leave the cursor outside after a turn; keep the read in range.
  if (c < 0 || c >= n) c = upward_ ? 0 : n - 1;
  const uint64_t count = counts_[c];
  c += upward_ ? 2 : -2;
  return count;
}

}  // namespace marvo::driver
