#pragma once
// JBIG's adaptive binary arithmetic encoder (ITU-T T.82), split for speed into its registers
// (`ArithRegisters`, meant to live in a local variable of the coding loop so that they stay in
// machine registers) and the bytes they complete (`CodeOutput`).
//
// The registers follow the standard's layout: A, the interval size, is renormalised to at least
// 0x8000; C holds the code value with its next output byte in bits 19..26 and a carry in bit 27; CT
// counts the shifts left before that byte is complete.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "driver/jbig_probability.h"

namespace marvo::driver::jbig {

// The coded bytes of a page, written straight into a buffer that grows up to a limit. Bytes go in
// as C completes them; a later carry is added to them there. Only when a stripe ends are its bytes
// put in their final form: the zeros at the end dropped (the decoder supplies them by itself),
// every 0xFF followed by 0x00, and the marker appended.
class CodeOutput {
 public:
  CodeOutput(std::vector<uint8_t>& buffer, size_t limit);

  // The byte in bits 19..26 of `c`, with the carry in bit 27.
  void Put(uint32_t c) {
    if (c >> 27) [[unlikely]] Carry();
    data_[length_++] = static_cast<uint8_t>(c >> 19);
    if (length_ == capacity_) [[unlikely]] Grow();
  }
  // Ends a stripe with the final C, already shifted into place.
  void FinishStripe(uint32_t c);

  // False once the stream has exceeded the limit.
  bool ok() const { return !failed_; }
  // Cuts the buffer to the bytes written.
  size_t Close();

 private:
  void Carry();
  void Grow();
  void Reserve(size_t total);
  void Fail();

  std::vector<uint8_t>& buffer_;
  const size_t limit_;
  uint8_t* data_ = nullptr;
  size_t capacity_ = 0;  // more than `length_` once constructed
  size_t length_ = 0;
  size_t stripeStart_ = 0;  // where the current stripe's bytes begin
  bool failed_ = false;
};

// The states of a coding model's contexts, two a context (see PixelState): the state of context
// `cx` for pixel value `p` is at cx << 1 | p.
using ContextStates = PixelState*;

struct ArithRegisters {
  uint32_t a = 0x10000;
  uint32_t c = 0;
  uint32_t ct = 11;

  // Codes pixel value `at & 1` in context `at >> 1`. The common case, the more probable symbol
  // leaving the interval large, costs one load, one subtraction and one branch.
  void Code(ContextStates states, uint32_t at, CodeOutput& out) {
    const int32_t mpsSize = static_cast<int32_t>(a) - states[at].shrink;
    if (mpsSize >= 0x8000) [[likely]] {
      a = static_cast<uint32_t>(mpsSize);
      return;
    }
    Renormalising(states, at, out);
  }

  // Codes `count` equal pixels in one context: where they are the more probable symbol, all those
  // that leave the interval large at once.
  void CodeRun(ContextStates states, uint32_t at, uint32_t count, CodeOutput& out) {
    while (count > 0) {
      const auto shrink = static_cast<uint32_t>(states[at].shrink);
      if (const uint64_t all = uint64_t{count} * shrink; all <= a - 0x8000) {
        a -= static_cast<uint32_t>(all);
        return;
      }
      const uint32_t free = (a - 0x8000) / shrink;  // pixels before A drops below 0x8000 (none for an LPS)
      a -= free * shrink;
      count -= free + 1;
      Renormalising(states, at, out);
    }
  }

  // Ends a stripe: C is set to the value in [C, C + A) with the most trailing zero bits, and what is
  // left of it is written.
  void Finish(CodeOutput& out) {
    const uint32_t rounded = (a - 1 + c) & 0xFFFF0000;
    c = rounded < c ? rounded + 0x8000 : rounded;
    out.FinishStripe(c << ct);
    *this = {};
  }

 private:
  // A pixel that is the less probable symbol or makes the interval too small.
  void Renormalising(ContextStates states, uint32_t at, CodeOutput& out) {
    const PixelState s = states[at];
    const uint32_t lsz = s.lsz;
    const uint32_t lps = s.shrink == kLessProbable;
    const uint32_t mpsSize = a - lsz;
    // The less probable symbol takes the upper sub-interval of size LSZ, except where LSZ has become
    // the larger of the two; then the symbols exchange places.
    const uint32_t upper = lps ^ (mpsSize < lsz);
    c += upper ? mpsSize : 0;
    const StatePair& next = kNextPair[s.id << 1 | lps];
    states[at & ~1u] = next[0];
    states[at | 1] = next[1];
    // A is doubled until it is at least 0x8000 again, and C shifted along. A less probable symbol in
    // its usual place leaves A = LSZ, whose doublings the state knows; every other size is at least
    // 0x8000 - 0x5B12 (the largest LSZ), one or two doublings from 0x8000.
    const uint32_t size = upper ? lsz : mpsSize;
    const uint32_t usualLps = 0 - (lps & upper);  // all ones or zero: a select, not a branch
    const uint32_t shift = (s.shift & usualLps) | ((1 + (size < 0x4000)) & ~usualLps);
    a = size << shift;
    Shift(shift, out);
  }

  // Shifts C by `shift`, handing on each byte it completes on the way.
  void Shift(uint32_t shift, CodeOutput& out) {
    while (shift >= ct) [[unlikely]] {
      c <<= ct;
      out.Put(c);
      c &= 0x7FFFF;
      shift -= ct;
      ct = 8;
    }
    c <<= shift;
    ct -= shift;
  }
};

}  // namespace marvo::driver::jbig
