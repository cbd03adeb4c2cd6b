#include "driver/jbig_arith_coder.h"

#include <algorithm>
#include <cstdint>

namespace marvo::driver::jbig {

namespace {

constexpr uint8_t kEscape = 0xFF;
constexpr uint8_t kStuffing = 0x00;
constexpr uint8_t kStripeEnd = 0x02;  // SDNORM
constexpr size_t kFirstBufferSize = 4096;

}  // namespace

// A limit beyond any buffer's reach is cut, so that sizes computed from it cannot overflow.
CodeOutput::CodeOutput(std::vector<uint8_t>& buffer, size_t limit)
    : buffer_(buffer), limit_(std::min(limit, SIZE_MAX / 4)) {
  Reserve(8);
}

void CodeOutput::FinishStripe(uint32_t c) {
  if (failed_) return;
  // Zeros at the end are dropped: the decoder reads zeros past a stripe's data by itself.
  if (c >> 27) Carry();
  Reserve(length_ + 2);
  data_[length_++] = static_cast<uint8_t>(c >> 19);
  data_[length_++] = static_cast<uint8_t>(c >> 11);
  while (length_ > stripeStart_ && data_[length_ - 1] == 0) --length_;

  // Every 0xFF is followed by 0x00, and the marker closes the stripe.
  size_t escapes = static_cast<size_t>(std::count(data_ + stripeStart_, data_ + length_, kEscape));
  const size_t total = length_ + escapes + 2;
  if (total > limit_) return Fail();
  Reserve(total + 8);
  for (size_t from = length_, to = length_ + escapes; escapes > 0;) {
    const uint8_t byte = data_[--from];
    if (byte == kEscape) {
      data_[--to] = kStuffing;
      --escapes;
    }
    data_[--to] = byte;
  }
  length_ = total;
  data_[length_ - 2] = kEscape;
  data_[length_ - 1] = kStripeEnd;
  stripeStart_ = length_;
}

size_t CodeOutput::Close() {
  buffer_.resize(failed_ ? 0 : length_);
  return buffer_.size();
}

// Adds one to the stripe's bytes: the 0xFF bytes at the end turn to zeros and the byte before them
// grows. The arithmetic keeps the sum below one, so a carry never runs past the stripe's first byte.
void CodeOutput::Carry() {
  size_t at = length_;
  while (at > stripeStart_ && data_[at - 1] == 0xFF) data_[--at] = 0x00;
  if (at > stripeStart_) ++data_[at - 1];
}

// Makes room for the next bytes. The stripe's bytes may pass the limit for a while, as far as the
// zeros at their end, and the 0xFF bytes a carry would turn into zeros, might still be dropped;
// beyond that the stream can no longer fit.
void CodeOutput::Grow() {
  if (length_ + 2 > limit_) {
    size_t settled = length_;
    while (settled > stripeStart_ && (data_[settled - 1] == 0x00 || data_[settled - 1] == 0xFF)) --settled;
    if (settled + 2 > limit_) return Fail();
  }
  Reserve(length_ + 8);
}

// Room for `total` bytes; may throw std::bad_alloc.
void CodeOutput::Reserve(size_t total) {
  if (total <= capacity_) return;
  const size_t grown = std::min(std::max({total, capacity_ * 2, kFirstBufferSize}), std::max(total, limit_ + 10));
  buffer_.resize(grown);
  data_ = buffer_.data();
  capacity_ = grown;
}

// The stream cannot fit: what is written is dropped, and what coding still writes lands at the
// buffer's start, never beyond it.
void CodeOutput::Fail() {
  failed_ = true;
  length_ = 0;
  stripeStart_ = 0;
}

}  // namespace marvo::driver::jbig
