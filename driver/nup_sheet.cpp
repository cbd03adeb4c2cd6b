#include "driver/nup_sheet.h"

#include <algorithm>
#include <array>
#include <vector>

#include "driver/band_pipeline.h"
#include "driver/nup_borders.h"
#include "driver/nup_layout.h"
#include "driver/nup_sheet_buffer.h"

namespace marvo::driver {

namespace {

bool InMemory(const DeviceState& s) { return s.Has(kTwoUpSheetInMemory); }

// The slot the current logical page is collected in.
uint32_t CurrentSlot(const DeviceState& s) { return InMemory(s) ? 0 : PositionOf(s).index; }

bool CollectBand(DeviceState& s, const BandRecord& band) {
  NupSheetState& n = s.nup;
  NupSlot& slot = n.slots[CurrentSlot(s)];
  slot.width = band.width;
  slot.lineBytes = band.lineBytes;
  // Turned horizontal bands have their line padding at the start (rotated strips are turned by
  // their transposition, which keeps the padding at the end).
  const bool turned = s.Has(kBackSideTurn) && !s.RotatedBands();
  slot.firstPixel = turned ? band.lineBytes * 8 - std::min(band.width, band.lineBytes * 8) : 0;
  const uint32_t width = n.slots[0].width ? n.slots[0].width : band.width;
  if (band.lineBytes == 0 || !SetUpSheetBuffer(s, width)) return false;
  const uint32_t lines = std::min<uint32_t>(band.lines, band.bits.size() / band.lineBytes);
  if (InMemory(s)) {
    slot.lines += lines;
    return AppendBandLines(s, {band.width, lines, band.lineBytes, band.bits});
  }
  if (n.fileFailed) return false;
  const uint64_t at = slot.offset + uint64_t{slot.lines} * slot.lineBytes;
  const uint64_t bytes = uint64_t{lines} * band.lineBytes;
  // Offsets into the file are 32-bit.
  if (at + bytes > UINT32_MAX || !n.file.WriteAt(at, band.bits.first(bytes))) {
    n.fileFailed = true;
    return false;
  }
  slot.lines += lines;
  return true;
}

SlotRef IfFilled(uint32_t slot, uint32_t lastFilled) { return slot <= lastFilled ? SlotRef{slot} : std::nullopt; }

// Lays the sheet's collected pages out in the buffer; positions after the last page are white.
bool ComposeSheet(DeviceState& s) {
  if (!s.Has(kNupSheetBufferSet)) return true;  // nothing of the document was drawn yet
  const uint32_t last = PositionOf(s).index;
  if (s.pagesPerSheet == 2) {
    // Pages collected in memory are in the buffer already; EndSheet makes a missing second one white.
    if (InMemory(s)) return true;
    if (AlignedBanding(s)) {
      const auto pair = TwoUpPair(s);
      const std::array row{IfFilled(pair[0], last), IfFilled(pair[1], last)};
      return ComposeRow(s, row);
    }
    const std::array stack{IfFilled(1, last), IfFilled(0, last)};
    return StackSlots(s, stack);
  }
  const uint32_t across = s.pagesPerSheet == 9 ? 3 : 2;
  const std::span<const uint8_t> placement = GridPlacement(s);
  bool ok = true;
  for (uint32_t r = 0; r < across; ++r) {
    std::vector<SlotRef> row;
    for (uint32_t i = 0; i < across; ++i) row.push_back(IfFilled(placement[r * across + i], last));
    ok = ComposeRow(s, row) && ok;
  }
  return ok;
}

// Sends the rest of a composed sheet (white to the page's full height, so that the page is
// complete even when a page's drawing fell short), the whole turned or mirrored sheet, and ends
// the physical page.
bool EndSheet(DeviceState& s, bool composed) {
  bool ok = composed;
  if (s.Has(kNupSheetBufferSet)) {
    const NupSheetState& n = s.nup;
    const uint32_t height = PageRasterSize(s).height;
    const uint32_t lines = n.sentLines + (n.chunkLines - n.freeLines);
    if (lines < height) ok = AppendWhiteLines(s, height - lines) && ok;
    ok = SendFilledLines(s) && ok;
  }
  if (s.rotate180 || s.mirror) {
    const auto handOn = [&](const BandRecord& band) { return HandOnPageBand(s, band); };
    ok = s.nup.store.Release(s.rotate180, s.mirror, handOn) && ok;
  }
  return EndPhysicalPage(s) && ok;
}

bool EndLogicalPage(DeviceState& s) {
  if (s.epPageCount % s.pagesPerSheet != 0) return true;
  return EndSheet(s, ComposeSheet(s));
}

bool SameSheetLayout(const DeviceState& a, const DeviceState& b) {
  const PaperGeometry& ga = a.geometry;
  const PaperGeometry& gb = b.geometry;
  return ga.paperCode == gb.paperCode && ga.paperWidth == gb.paperWidth && ga.paperHeight == gb.paperHeight &&
         a.resolutionIndex == b.resolutionIndex && a.settings.dm.dmOrientation == b.settings.dm.dmOrientation &&
         a.pagesPerSheet == b.pagesPerSheet;
}

}  // namespace

void UseNupHooks(DeviceState& s) {
  s.bandHooks.nupBorders = DrawNupBorders;
  s.bandHooks.nupCollector = CollectBand;
  s.bandHooks.nupPageEnd = EndLogicalPage;
}

void StartNupPage(DeviceState& s) {
  if (TwoUpInMemory(s)) s.stateBits |= kTwoUpSheetInMemory;
  if (NupBackSideTurn(s)) s.stateBits |= kBackSideTurn;
  NupSheetState& n = s.nup;
  const uint32_t k = PositionOf(s).index;
  if (k != 0) {
    // The page's lines follow those of the sheet's previous page in the file.
    const NupSlot& previous = n.slots[k - 1];
    if (!InMemory(s)) n.slots[k].offset = previous.offset + previous.lines * previous.lineBytes;
    return;
  }
  n.slots = {};
  n.sentLines = 0;
  n.freeLines = n.chunkLines;
  n.fileFailed = false;
  if (!InMemory(s) && !n.file.IsOpen()) {
    // Made once per document and reused (from its start) by every sheet.
    if (auto file = TempFile::Create("pl")) {
      n.file = std::move(*file);
    } else {
      n.fileFailed = true;
    }
  }
}

bool FlushNupSheet(DeviceState& s) {
  bool ok = true;
  if (s.pagesPerSheet != 1 && s.epPageCount % s.pagesPerSheet != 0) ok = EndSheet(s, ComposeSheet(s));
  CloseNupSheet(s);
  return ok;
}

void CloseNupSheet(DeviceState& s) {
  s.nup = {};
  s.stateBits &= ~kNupSheetBufferSet;
}

bool CarryNupSheet(DeviceState& old, DeviceState& fresh) {
  if (SameSheetLayout(old, fresh)) {
    if (old.pagesPerSheet != 1 && old.epPageCount > 0) {
      fresh.nup = std::move(old.nup);
      old.nup = {};
      fresh.stateBits |= old.stateBits & kNupSheetBufferSet;
      old.stateBits &= ~kNupSheetBufferSet;
    }
    return true;
  }
  bool ok = true;
  if (old.pagesPerSheet != 1) {
    ok = FlushNupSheet(old);
    // The new device's pages start on a sheet of their own.
    old.epPageCount = (old.epPageCount + old.pagesPerSheet - 1) / old.pagesPerSheet * old.pagesPerSheet;
  }
  if (fresh.pagesPerSheet != 1 && fresh.pagesPerSheet != old.pagesPerSheet) old.epPageCount = 0;
  return ok;
}

}  // namespace marvo::driver
