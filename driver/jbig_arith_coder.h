#pragma once
// JBIG's adaptive binary arithmetic encoder (ITU-T T.82), split for speed into its registers
// (`ArithRegisters`, meant to live in a local variable of the coding loop so that they stay in
// machine registers) and the bytes they complete (`CodeOutput`).
//
// The registers follow the standard's layout: A, the interval size, is renormalised to at least
// 0x8000; C holds the code value with its next output byte in bits 19..26 (once complete) and a
// carry above it; CT counts the shifts left before that byte is complete. C is wider than the
// standard's, so that complete bytes can wait in it and be handed on a few at a time.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

  // The first `count` bytes of `bytes`, most significant first. All eight are stored, without a
  // branch on the count; those beyond it are written over later.
  void PutBytes(uint64_t bytes, uint32_t count) {
    if constexpr (std::endian::native == std::endian::little) bytes = __builtin_bswap64(bytes);
    std::memcpy(data_ + length_, &bytes, 8);
    length_ += count;
    if (length_ + 8 > capacity_) [[unlikely]] Grow();
  }
  // Adds one to the stripe's bytes written so far.
  void Carry();
  // Ends a stripe with the final C, already shifted into place.
  void FinishStripe(uint32_t c);

  // False once the stream has exceeded the limit.
  bool ok() const { return !failed_; }
  // Cuts the buffer to the bytes written.
  size_t Close();

 private:
  void Grow();
  void Reserve(size_t total);
  void Fail();

  std::vector<uint8_t>& buffer_;
  const size_t limit_;
  uint8_t* data_ = nullptr;
  size_t capacity_ = 0;  // at least `length_` + 8 once constructed
  size_t length_ = 0;
  size_t stripeStart_ = 0;  // where the current stripe's bytes begin
  bool failed_ = false;
};

// The states of a coding model's contexts, two a context (see PixelState): the state of context
// `cx` for pixel value `p` is at cx << 1 | p.
using ContextStates = PixelState*;

struct ArithRegisters {
  uint32_t a = 0x10000;
  uint64_t c = 0;   // with room above the standard's bits for complete bytes not yet handed on
  int32_t ct = 11;  // at or below 0: the next byte was complete that many shifts ago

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
    HandOn(out);
    const uint64_t rounded = (a - 1 + c) & ~uint64_t{0xFFFF};
    c = rounded < c ? rounded + 0x8000 : rounded;
    out.FinishStripe(static_cast<uint32_t>(c << ct));
    *this = {};
  }

 private:
  // A pixel that is the less probable symbol or makes the interval too small.
  void Renormalising(ContextStates states, uint32_t at, CodeOutput& out) {
    const PixelState s = states[at];
    const uint32_t lsz = s.lsz;
    const uint32_t lps = s.next & 1;
    const uint32_t mpsSize = a - lsz;
    // The less probable symbol takes the upper sub-interval of size LSZ, except where LSZ has become
    // the larger of the two; then the symbols exchange places.
    const uint32_t upper = lps ^ (mpsSize < lsz);
    c += mpsSize & (0 - upper);  // a mask, not a branch: no predictor foresees the coded data
    const StatePair& next = kNextPair[s.next];
    states[at & ~1u] = next[0];
    states[at | 1] = next[1];
    // A is doubled until it is at least 0x8000 again, and C shifted along.
    const uint32_t size = upper ? lsz : mpsSize;
    const auto shift = static_cast<uint32_t>(__builtin_clz(size)) - 16;
    a = size << shift;
    Shift(shift, out);
  }

  // Shifts C by `shift`. The bytes it completes stay in C until there are three or more: handing
  // them on one by one would cost a mispredicted branch for each.
  void Shift(uint32_t shift, CodeOutput& out) {
    c <<= shift;
    ct -= static_cast<int32_t>(shift);
    if (ct <= kHandOnAt) [[unlikely]] HandOn(out);
  }

  // After at most one more shift (15 at the most) the carry above the bytes held must still fit C.
  static constexpr int32_t kHandOnAt = -21;

  // Hands on the bytes C has completed, adding a carry above them to the bytes handed on before.
  void HandOn(CodeOutput& out) {
    if ((c >> (27 - ct)) & 1) [[unlikely]] out.Carry();
    const auto complete = static_cast<uint32_t>(std::max(0, 8 - ct) >> 3);
    out.PutBytes(c << (37 + ct), complete);  // the first complete byte at the top
    ct += static_cast<int32_t>(8 * complete);
    c &= (uint64_t{1} << (27 - ct)) - 1;
  }
};

}  // namespace marvo::driver::jbig
