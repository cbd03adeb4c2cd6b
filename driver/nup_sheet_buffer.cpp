/*
 * Builds an N-up sheet's lines in a fixed-size buffer and passes them on whenever it fills.
 * SetUpSheetBuffer sizes the buffer once. After that, every line enters through PutLines, which
 * hands its callback groups of free lines, counts them off freeLines and calls Send on a full
 * buffer. Send passes the filled lines to the sheet store or the page pipeline, clears them and
 * resets freeLines. ComposeRow and StackSlots read the pages' lines back from the temp file by
 * slot, and CopyPixels places them at any bit offset in a sheet line.
 */
#include "driver/nup_sheet_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "driver/band_pipeline.h"
#include "driver/nup_layout.h"
#include "driver/process_state.h"

namespace marvo::driver {

namespace {

// The j-th free line of the buffer.
std::span<uint8_t> FreeLine(NupSheetState& n, uint32_t j) {
  // Filled lines come first, so free line j lies chunkLines - freeLines + j lines into the buffer.
  const size_t at = size_t{n.chunkLines - n.freeLines + j} * n.lineBytes;
  return std::span<uint8_t>(n.buffer).subspan(at, n.lineBytes);
}

// Sends the buffer's first `lines` lines on and starts it again, cleared.
bool Send(DeviceState& s, uint32_t lines) {
  NupSheetState& n = s.nup;
  if (lines == 0) return true;
  const size_t bytes = size_t{lines} * n.lineBytes;
  // The band is as wide as the whole padded line, so its width is always a multiple of 8.
  const BandRecord band{n.lineBytes * 8, lines, n.lineBytes, std::span<uint8_t>(n.buffer).first(bytes)};
  // A turned or mirrored sheet can only be sent once it is whole.
  const bool ok = s.rotate180 || s.mirror ? s.nup.store.Add(band) : HandOnPageBand(s, band);
  // Only the sent lines are cleared; the rest are still zero from setup or earlier sends. This
  // leaves every free line zero, which AppendWhiteLines counts on for white.
  std::fill_n(n.buffer.begin(), bytes, uint8_t{0});
  n.freeLines = n.chunkLines;
  n.sentLines += lines;
  return ok;
}

// Fills `count` lines a group at a time, as many as the buffer has free: `put(first, group)` writes
// the group's lines into the free lines, then a full buffer is sent on.
template <class Put>
bool PutLines(DeviceState& s, uint32_t count, Put put) {
  NupSheetState& n = s.nup;
  bool ok = true;
  for (uint32_t done = 0; done < count;) {
    // A group never exceeds the free lines, so the callback cannot write past the buffer. For
    // example, 1000 lines with 300 free and 600 per buffer go in groups of 300, 600 and 100, with
    // a send after each of the first two.
    const uint32_t group = std::min(n.freeLines, count - done);
    // The callback runs before freeLines drops, so FreeLine(n, 0) is the group's first line;
    // putting `ok` last keeps later groups running after a failure.
    ok = put(done, group) && ok;
    done += group;
    n.freeLines -= group;
    if (n.freeLines == 0) ok = Send(s, n.chunkLines) && ok;
  }
  return ok;
}

// Lines `first` .. `first + count - 1` of a slot from the temp file; lines the slot does not have
// are white. Without a usable file the sheet's pages are lost and stay white.
bool ReadSlotLines(const NupSheetState& n, const NupSlot& slot, uint32_t first, uint32_t count,
                   std::vector<uint8_t>& out) {
  // The output starts all zero, so lines past the slot's end, or all of them without a file, come
  // back white.
  out.assign(size_t{count} * slot.lineBytes, 0);
  if (n.fileFailed || first >= slot.lines) return true;
  const uint32_t have = std::min(count, slot.lines - first);
  const uint64_t at = slot.offset + uint64_t{first} * slot.lineBytes;
  if (n.file.ReadAt(at, std::span<uint8_t>(out).first(size_t{have} * slot.lineBytes))) return true;
  // A failed read also turns the lines it did get white, and reports false.
  std::fill(out.begin(), out.end(), uint8_t{0});
  return false;
}

// The 8 pixels of `src` from pixel `from` on.
uint8_t PixelsAt(std::span<const uint8_t> src, uint64_t from) {
  const size_t i = from / 8;
  const unsigned high = src[i];
  const unsigned low = i + 1 < src.size() ? src[i + 1] : 0;
  // Joins two bytes into 16 bits and shifts so that pixel `from` lands in the top bit; past the
  // span's end zeros fill in. For example, with from % 8 = 3 the result is the low 5 bits of
  // src[i] followed by the top 3 of src[i + 1].
  return static_cast<uint8_t>((((high << 8) | low) << (from % 8)) >> 8);
}

void CopyLine(std::span<uint8_t> dst, std::span<const uint8_t> src) {
  // Copies the shorter of the two lengths, leaving the rest of dst as it was.
  std::memcpy(dst.data(), src.data(), std::min(dst.size(), src.size()));
}

}  // namespace

bool SetUpSheetBuffer(DeviceState& s, uint32_t width) {
  // Once set, the buffer keeps its line size for the document, whatever width later pages have.
  if (s.Has(kNupSheetBufferSet)) return true;
  NupSheetState& n = s.nup;
  n.lineBytes = std::max(4u, SheetLineBytes(s, width));
  // For example, 252-byte lines give 524288 / 252 = 2080 lines per buffer.
  n.chunkLines = kSheetBufferSize / n.lineBytes;
  // A line longer than the whole buffer leaves room for no line, so setup fails before anything is
  // allocated.
  if (n.chunkLines == 0) return false;
  try {
    n.buffer.assign(kSheetBufferSize, 0);
  } catch (const std::bad_alloc&) {
    n.buffer = {};
    return false;
  }
  n.freeLines = n.chunkLines;
  // The line count is also recorded in the process state.
  Process().nupChunkLines = n.chunkLines;
  s.stateBits |= kNupSheetBufferSet;
  return true;
}

bool AppendBandLines(DeviceState& s, const BandRecord& band) {
  // Only lines the band's bits fully hold are taken; zero lineBytes takes none.
  const uint32_t lines = std::min<uint32_t>(band.lines, band.lineBytes ? band.bits.size() / band.lineBytes : 0);
  return PutLines(s, lines, [&](uint32_t first, uint32_t group) {
    for (uint32_t j = 0; j < group; ++j) {
      CopyLine(FreeLine(s.nup, j), band.bits.subspan(size_t{first + j} * band.lineBytes, band.lineBytes));
    }
    return true;
  });
}

bool AppendWhiteLines(DeviceState& s, uint32_t lines) {
  // The buffer's free lines are cleared already.
  return PutLines(s, lines, [](uint32_t, uint32_t) { return true; });
}

bool SendFilledLines(DeviceState& s) { return Send(s, s.nup.chunkLines - s.nup.freeLines); }

bool ComposeRow(DeviceState& s, std::span<const SlotRef> row) {
  NupSheetState& n = s.nup;
  // The row's last filled slot, or slot 0 when none is filled, sets the row's height and the width
  // of its empty positions.
  const NupSlot* reference = &n.slots[0];
  for (const SlotRef& slot : row) {
    if (slot) reference = &n.slots[*slot];
  }
  std::vector<uint8_t> lines;
  // Each group takes the same lines from every page in turn and puts them at pixel offset `at`,
  // which grows by each page's width, so pages join without byte alignment.
  return PutLines(s, reference->lines, [&](uint32_t first, uint32_t group) {
    bool ok = true;
    uint32_t at = 0;
    for (const SlotRef& ref : row) {
      if (!ref) {
        // An empty position's pixels stay as cleared, white.
        at += reference->width;
        continue;
      }
      const NupSlot& slot = n.slots[*ref];
      ok = ReadSlotLines(n, slot, first, group, lines) && ok;
      for (uint32_t j = 0; j < group; ++j) {
        const auto line = std::span<const uint8_t>(lines).subspan(size_t{j} * slot.lineBytes, slot.lineBytes);
        // firstPixel skips the padding at the start of a turned line.
        CopyPixels(FreeLine(n, j), at, line, slot.firstPixel, slot.width);
      }
      at += slot.width;
    }
    return ok;
  });
}

bool StackSlots(DeviceState& s, std::span<const SlotRef> slots) {
  NupSheetState& n = s.nup;
  uint32_t height = 0;
  for (const SlotRef& slot : slots) {
    // The height of the last filled slot, used for the empty ones.
    if (slot) height = n.slots[*slot].lines;
  }
  std::vector<uint8_t> lines;
  bool ok = true;
  for (const SlotRef& ref : slots) {
    if (!ref) {
      ok = AppendWhiteLines(s, height) && ok;
      continue;
    }
    const NupSlot& slot = n.slots[*ref];
    ok = PutLines(s, slot.lines, [&](uint32_t first, uint32_t group) {
      const bool read = ReadSlotLines(n, slot, first, group, lines);
      for (uint32_t j = 0; j < group; ++j) {
        CopyLine(FreeLine(n, j), std::span<const uint8_t>(lines).subspan(size_t{j} * slot.lineBytes, slot.lineBytes));
      }
      return read;
    }) && ok;
  }
  return ok;
}

void CopyPixels(std::span<uint8_t> dst, uint32_t at, std::span<const uint8_t> src, uint32_t from, uint32_t count) {
  // The count is cut to the room dst has after `at` and the pixels src has after `from`, so
  // neither span is overrun.
  const uint64_t room = dst.size() * 8 > at ? dst.size() * 8 - at : 0;
  const uint64_t have = src.size() * 8 > from ? src.size() * 8 - from : 0;
  count = static_cast<uint32_t>(std::min<uint64_t>({uint64_t{count}, have, room}));
  const uint32_t shift = at % 8;
  uint8_t* d = dst.data() + at / 8;
  for (uint32_t i = 0; i * 8 < count; ++i) {
    const uint32_t bits = std::min(8u, count - i * 8);
    // The mask keeps the top `bits` pixels, so a short last group takes only its first pixels; 3
    // pixels give 0xE0.
    const auto mask = static_cast<uint8_t>(0xFF << (8 - bits));
    const auto value = static_cast<uint8_t>(PixelsAt(src, from + i * 8) & mask);
    d[i] = static_cast<uint8_t>((d[i] & ~(mask >> shift)) | (value >> shift));
    // When `at` is not on a byte boundary, a group spills into the next byte. For example, with
    // shift 5 and 8 pixels, the top 3 go into d[i] and the low 5 into the top of d[i + 1].
    if (shift + bits > 8) {
      const auto low = static_cast<uint8_t>(mask << (8 - shift));
      d[i + 1] = static_cast<uint8_t>((d[i + 1] & ~low) | static_cast<uint8_t>(value << (8 - shift)));
    }
  }
}

}  // namespace marvo::driver
