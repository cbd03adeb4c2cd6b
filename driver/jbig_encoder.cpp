// Our JBIG encoder (ITU-T T.82), made for exactly the band compression's configuration: one layer,
// the two-line template, typical prediction, stripes of 512 lines, no adaptive template moves.
//
// Where the time goes, and what is done about it:
// - Typical prediction skips every line that repeats the line above; whole lines are compared.
// - A pixel's context is cut from the bytes of its line and the line above, together with the
//   pixel itself: a context's state is kept once for each value of the pixel, so the cut picks the
//   one word that coding the pixel reads (see jbig_probability.h).
// - Runs of white (or black) bytes whose neighbourhood is all white (all black) are coded in one
//   context with one pixel value, so they are coded in bulk (ArithRegisters::CodeRun).
// - Most pixels are the more probable symbol of their context and leave the interval large; they
//   cost a load, a subtraction and one well-predicted branch (ArithRegisters::Code).
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>

#include "driver/jbig_arith_coder.h"
#include "driver/jbig_encoders.h"
#include "common/job_stream_format.h"

namespace marvo::driver {

namespace {

using jbig::ArithRegisters;
using jbig::CodeOutput;

// The two-line template: pixel (x, y) is coded in the context of the six pixels x-3 .. x+2 of
// line y-1 (bits 9..4, leftmost first) and the four pixels x-4 .. x-1 of line y (bits 3..0).
// Pixels outside the page are white.
constexpr uint32_t kContexts = 1024;
constexpr uint32_t kAllWhite = 0;
constexpr uint32_t kAllBlack = kContexts - 1;
// Typical prediction starts each line with a pseudo-pixel in this context: 1 when the line is typical
// (a copy of the line above) just as the line before it was, or untypical just as it was. Before
// the first line counts as untypical; stripes do not start afresh.
constexpr uint32_t kTypicalContext = 0x195;

// Bytes of zeros kept before and after each line copy, so that every neighbour of a pixel can be
// read without a test for the edge.
constexpr size_t kMargin = 8;

class PageEncoder {
 public:
  PageEncoder(const JbigPage& page, size_t limit, std::vector<uint8_t>& out)
      : page_(page),
        lineBytes_((size_t{page.width} + 7) / 8),
        lastMask_(static_cast<uint8_t>(0xFF << (lineBytes_ * 8 - page.width))),
        span_(lineBytes_ + 2 * kMargin),
        lines_(2 * span_, 0),
        out_(out, limit) {
    for (size_t cx = 0; cx < kContexts; ++cx) std::copy_n(jbig::kInitialPair.begin(), 2, &contexts_[cx << 1]);
  }

  bool Run() {
    uint8_t* above = lines_.data() + kMargin;  // the line above the current one: white above the page
    uint8_t* current = above + span_;
    bool wasTypical = false;
    for (uint32_t top = 0; top < page_.height && out_.ok(); top += jobstream::kStripeHeight) {
      const uint32_t bottom = std::min<uint32_t>(page_.height, top + jobstream::kStripeHeight);
      for (uint32_t y = top; y < bottom && out_.ok(); ++y) {
        const uint8_t* row = page_.bits + size_t{y} * page_.stride;
        const bool typical = SameLine(row, above);
        registers_.Code(contexts_.data(), kTypicalContext << 1 | (typical == wasTypical), out_);
        wasTypical = typical;
        if (typical) continue;
        std::memcpy(current, row, lineBytes_);
        current[lineBytes_ - 1] &= lastMask_;
        CodeLine(current, above);
        std::swap(current, above);
      }
      registers_.Finish(out_);
    }
    return out_.Close() > 0;
  }

 private:
  // Whether `row` of the page holds the same pixels as the copy `line`.
  bool SameLine(const uint8_t* row, const uint8_t* line) const {
    const size_t last = lineBytes_ - 1;
    return std::memcmp(row, line, last) == 0 && (row[last] & lastMask_) == line[last];
  }

  // Codes the pixels of `line` below `above`; both are copies with white margins.
  void CodeLine(const uint8_t* line, const uint8_t* above) {
    ArithRegisters r = registers_;
    const jbig::ContextStates contexts = contexts_.data();
    for (size_t k = 0; k < lineBytes_;) {
      const uint8_t* here = line + k;
      const uint8_t* up = above + k;
      const uint32_t left = page_.width - static_cast<uint32_t>(k * 8);  // pixels from this byte on
      const uint32_t upWindow = uint32_t{up[-1]} << 16 | uint32_t{up[0]} << 8 | up[1];
      const uint32_t window = uint32_t{here[-1]} << 8 | here[0];
      // The byte's pixels and every pixel of their contexts: all white or all black starts a run.
      const uint32_t around = (window & 0xFFF) << 13 | ((upWindow >> 6) & 0x1FFF);
      if (((around + 1) & 0x1FFFFFF) < 2) {
        const uint8_t v = here[0];
        const size_t run = SolidRun(here, up, lineBytes_ - k);
        const auto count = static_cast<uint32_t>(std::min<uint64_t>(run * 8, left));
        r.CodeRun(contexts, v ? (kAllBlack << 1 | 1) : (kAllWhite << 1), count, out_);
        k += run;
        continue;
      }
      if (left >= 8) [[likely]] {
#pragma GCC unroll 8
        for (uint32_t j = 0; j < 8; ++j) r.Code(contexts, ContextAndPixel(upWindow, window, j), out_);
      } else {
        for (uint32_t j = 0; j < left; ++j) r.Code(contexts, ContextAndPixel(upWindow, window, j), out_);
      }
      ++k;
    }
    registers_ = r;
  }

  // Pixel j of a byte in its context, context << 1 | pixel, from the window `here` (the byte
  // before, the byte) and `up` (the three bytes above, centred on it). The pixel comes for free
  // with the four to its left.
  static uint32_t ContextAndPixel(uint32_t up, uint32_t here, uint32_t j) {
    return ((up >> (8 - j)) & 0x7E0) | ((here >> (7 - j)) & 0x01F);
  }

  // The bytes (at most `bytes`) from `here` on whose pixels are all of the colour of the first and
  // have every pixel of their contexts of that colour too, the first being known to. The bytes and
  // the bytes above must be of the colour, and the last byte's right neighbours above as well.
  static size_t SolidRun(const uint8_t* here, const uint8_t* up, size_t bytes) {
    const uint8_t v = *here;
    // Eight bytes at a time; the margins allow reading past the last byte.
    const uint64_t solid = v ? ~uint64_t{0} : 0;
    size_t end = 1;
    while (end < bytes) {
      uint64_t line, above;
      std::memcpy(&line, here + end, 8);
      std::memcpy(&above, up + end, 8);
      if (const uint64_t differ = (line ^ solid) | (above ^ solid); differ != 0) {
        end += FirstByteSet(differ);
        break;
      }
      end += 8;
    }
    end = std::min(end, bytes);
    const bool lastFits = (up[end] & 0xC0) == (v & 0xC0);
    return end - (lastFits ? 0 : 1);
  }

  // The position, in memory order, of the first non-zero byte of a non-zero word loaded from memory.
  static size_t FirstByteSet(uint64_t word) {
    if constexpr (std::endian::native == std::endian::little) {
      return static_cast<size_t>(std::countr_zero(word)) / 8;
    } else {
      return static_cast<size_t>(std::countl_zero(word)) / 8;
    }
  }

  const JbigPage& page_;
  const size_t lineBytes_;
  const uint8_t lastMask_;  // the bits of a line's last byte that belong to the page
  const size_t span_;       // a line copy with its margins
  std::vector<uint8_t> lines_;
  std::array<jbig::PixelState, 2 * kContexts> contexts_;  // see jbig::ContextStates
  ArithRegisters registers_;
  CodeOutput out_;
};

}  // namespace

bool EncodeJbig(const JbigPage& page, size_t limit, std::vector<uint8_t>& out) {
  out.clear();
  if (!page.bits || page.width == 0 || page.height == 0 || page.stride < (size_t{page.width} + 7) / 8) return false;
  try {
    PageEncoder encoder(page, limit, out);
    if (encoder.Run()) return true;
  } catch (const std::bad_alloc&) {
  }
  out = {};
  return false;
}

}  // namespace marvo::driver
