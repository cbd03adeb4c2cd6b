#pragma once
// JBIG's adaptive binary arithmetic encoder (ITU-T T.82), split for speed into its registers
// (`ArithRegisters`, meant to live in a local variable of the coding loop so that they stay in
// machine registers) and the byte output that runs once every eight shifts (`CodeOutput`).
//
// The registers follow the standard's layout: A, the interval size, is renormalised to at least
// 0x8000; C holds the code value with its next output byte in bits 19..26 and a carry in bit 27; CT
// counts the shifts left before that byte is complete.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "driver/jbig_probability.h"

namespace marvo::driver::jbig {

// The coded bytes of a page, written straight into a buffer that grows up to a limit. A finished
// byte is held back while a later carry may still change it (and a run of 0xFF bytes is only
// counted), as the standard's encoder does; every 0xFF byte written is followed by 0x00.
class CodeOutput {
 public:
  CodeOutput(std::vector<uint8_t>& buffer, size_t limit) : buffer_(buffer), limit_(limit) {}

  // The byte in bits 19..26 of `c`, with the carry in bit 27.
  void Byte(uint32_t c);
  // The last bytes of a stripe from the final C (already shifted into place), then the marker that
  // closes the stripe.
  void Finish(uint32_t c);

  // False once the stream has exceeded the limit.
  bool ok() const { return !failed_; }
  // Cuts the buffer to the bytes written.
  size_t Close();

 private:
  void Put(uint8_t byte);  // a data byte, escaped
  void PutRaw(uint8_t byte);
  bool Grow();

  std::vector<uint8_t>& buffer_;
  size_t limit_;
  size_t length_ = 0;
  int pending_ = -1;      // the byte held back, or -1 before a stripe's first byte
  uint32_t stacked_ = 0;  // 0xFF bytes counted behind it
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
    out.Finish(c << ct);
    *this = {};
  }

 private:
  // A pixel that is the less probable symbol or makes the interval too small.
  void Renormalising(ContextStates states, uint32_t at, CodeOutput& out) {
    const PixelState& s = states[at];
    const uint32_t lsz = s.lsz;
    const uint32_t lps = s.lps;
    const uint32_t mpsSize = a - lsz;
    // The less probable symbol takes the upper sub-interval of size LSZ, except where LSZ has become
    // the larger of the two; then the symbols exchange places.
    const bool upper = lps ^ (mpsSize < lsz);
    if (upper) c += mpsSize;
    const StatePair& next = kNextPair[s.id << 1 | lps];
    states[at & ~1u] = next[0];
    states[at | 1] = next[1];
    // Doubles A until it is at least 0x8000 again, shifting C along and handing on each byte that
    // C completes.
    const uint32_t size = upper ? lsz : mpsSize;
    uint32_t shift = static_cast<uint32_t>(__builtin_clz(size)) - 16;
    a = size << shift;
    while (shift >= ct) {
      c <<= ct;
      shift -= ct;
      out.Byte(c);
      c &= 0x7FFFF;
      ct = 8;
    }
    c <<= shift;
    ct -= shift;
  }
};

}  // namespace marvo::driver::jbig
