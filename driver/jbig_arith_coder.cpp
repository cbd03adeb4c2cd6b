#include "driver/jbig_arith_coder.h"

#include <algorithm>

namespace marvo::driver::jbig {

namespace {

constexpr uint8_t kEscape = 0xFF;
constexpr uint8_t kStuffing = 0x00;
constexpr uint8_t kStripeEnd = 0x02;  // SDNORM
constexpr size_t kFirstBufferSize = 4096;

}  // namespace

void CodeOutput::Byte(uint32_t c) {
  const uint32_t byte = c >> 19;
  if (byte > 0xFF) {
    // A carry: the byte held back grows by one and the counted 0xFF bytes turn into 0x00.
    if (pending_ >= 0) Put(static_cast<uint8_t>(pending_ + 1));
    for (; stacked_ > 0; --stacked_) PutRaw(0x00);
    pending_ = static_cast<int>(byte & 0xFF);
  } else if (byte == 0xFF) {
    ++stacked_;  // a later carry would still reach the byte held back through it
  } else {
    if (pending_ >= 0) Put(static_cast<uint8_t>(pending_));
    for (; stacked_ > 0; --stacked_) Put(0xFF);
    pending_ = static_cast<int>(byte);
  }
}

void CodeOutput::Finish(uint32_t c) {
  // The last two bytes are written only as far as they are not zero: the decoder reads zeros past
  // the end of a stripe's data by itself. For the same reason, 0xFF bytes that a final carry turns
  // into zeros are dropped when nothing else follows them.
  const auto first = static_cast<uint8_t>(c >> 19);
  const auto second = static_cast<uint8_t>(c >> 11);
  const bool tail = (first | second) != 0;
  if (c >> 27) {
    if (pending_ >= 0) Put(static_cast<uint8_t>(pending_ + 1));
    if (tail) {
      for (; stacked_ > 0; --stacked_) PutRaw(0x00);
    }
  } else {
    if (pending_ >= 0) Put(static_cast<uint8_t>(pending_));
    for (; stacked_ > 0; --stacked_) Put(0xFF);
  }
  if (tail) Put(first);
  if (second != 0) Put(second);
  pending_ = -1;
  stacked_ = 0;
  PutRaw(kEscape);
  PutRaw(kStripeEnd);
}

size_t CodeOutput::Close() {
  buffer_.resize(failed_ ? 0 : length_);
  return buffer_.size();
}

void CodeOutput::Put(uint8_t byte) {
  PutRaw(byte);
  if (byte == kEscape) PutRaw(kStuffing);
}

void CodeOutput::PutRaw(uint8_t byte) {
  if (length_ == buffer_.size() && !Grow()) return;
  buffer_[length_++] = byte;
}

// Doubles the buffer, up to the limit; may throw std::bad_alloc.
bool CodeOutput::Grow() {
  if (failed_ || buffer_.size() >= limit_) {
    failed_ = true;
    return false;
  }
  buffer_.resize(std::min(limit_, std::max(kFirstBufferSize, buffer_.size() * 2)));
  return true;
}

}  // namespace marvo::driver::jbig
