/*
 * Derives an N-up sheet's layout from the device state. It finds the current page's sheet position
 * from the page count and whether the bands run along or across the sheet. From these it decides
 * whether a 2-up sheet is collected in memory, whether a back-sheet page is turned, which slot
 * each grid position takes and how many bytes a sheet line has. PositionOf feeds every back-sheet
 * decision, and GridPlacement picks one of four constant tables by band direction and duplex mode,
 * then a row by page order.
 */
#include "driver/nup_layout.h"

namespace marvo::driver {

namespace {

using Row4 = std::array<uint8_t, 4>;
using Row9 = std::array<uint8_t, 9>;
template <class Row>
using Table = std::array<Row, 4>;  // one row per page order

// Tables for horizontal bands, rotated bands, and the back sheets of duplex modes 2 and 3.
enum TableId { kH, kR, kB2, kB3 };

// Indexed by table, then order row, then grid position in reading order; each row is a permutation
// of slots 0 to 3. For example, horizontal bands with order 2 give {0, 2, 1, 3}: slot 2 is top
// right and slot 1 bottom left.
constexpr std::array<Table<Row4>, 4> k4Up{{
    {{{0, 1, 2, 3}, {0, 2, 1, 3}, {1, 0, 3, 2}, {2, 0, 3, 1}}},
    {{{2, 0, 3, 1}, {1, 0, 3, 2}, {3, 1, 2, 0}, {3, 2, 1, 0}}},
    {{{1, 3, 0, 2}, {2, 3, 0, 1}, {0, 2, 1, 3}, {0, 1, 2, 3}}},
    {{{3, 2, 1, 0}, {3, 1, 2, 0}, {2, 3, 0, 1}, {1, 3, 0, 2}}},
}};

// The same indexing for a 3x3 grid; for example, horizontal bands with order 2 give {0, 3, 6,
// ...}, which puts slots 0, 1 and 2 down the first column.
constexpr std::array<Table<Row9>, 4> k9Up{{
    {{{0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 3, 6, 1, 4, 7, 2, 5, 8}, {2, 1, 0, 5, 4, 3, 8, 7, 6}, {6, 3, 0, 7, 4, 1, 8, 5, 2}}},
    {{{6, 3, 0, 7, 4, 1, 8, 5, 2}, {2, 1, 0, 5, 4, 3, 8, 7, 6}, {8, 5, 2, 7, 4, 1, 6, 3, 0}, {8, 7, 6, 5, 4, 3, 2, 1, 0}}},
    {{{2, 5, 8, 1, 4, 7, 0, 3, 6}, {6, 7, 8, 3, 4, 5, 0, 1, 2}, {0, 3, 6, 1, 4, 7, 2, 5, 8}, {0, 1, 2, 3, 4, 5, 6, 7, 8}}},
    {{{8, 7, 6, 5, 4, 3, 2, 1, 0}, {8, 5, 2, 7, 4, 1, 6, 3, 0}, {6, 7, 8, 3, 4, 5, 0, 1, 2}, {2, 5, 8, 1, 4, 7, 0, 3, 6}}},
}};

// Rows of the tables are page orders 1 to 4; any other order is laid out as order 1.
size_t OrderRow(const DeviceState& s) { return s.pageOrder >= 1 && s.pageOrder <= 4 ? s.pageOrder - 1 : 0; }

bool Portrait(const DeviceState& s) { return !s.Landscape(); }

}  // namespace

SheetPosition PositionOf(const DeviceState& s) {
  // The count includes the current page, so the pages before it are one fewer, and a count of 0 is
  // taken as the first page. For example, a count of 7 with 4 per sheet gives 6: index 2 on sheet
  // 1, a back sheet.
  const uint32_t started = s.epPageCount == 0 ? 0 : s.epPageCount - 1;
  // Zero pages per sheet counts as one, so the division and modulo below never divide by zero.
  const uint32_t perSheet = s.pagesPerSheet == 0 ? 1 : s.pagesPerSheet;
  return {started % perSheet, started / perSheet};
}

// True when both agree: portrait with horizontal bands, or landscape with rotated bands.
bool AlignedBanding(const DeviceState& s) { return Portrait(s) != s.RotatedBands(); }

bool TwoUpInMemory(const DeviceState& s) {
  if (s.pagesPerSheet != 2 || AlignedBanding(s) || (s.pageOrder != 1 && s.pageOrder != 2)) return false;
  return !(s.duplexMode == 3 && PositionOf(s).BackSheet());
}

// Single-page sheets and front sheets are never turned. On a back sheet with aligned banding, mode
// 2 turns landscape pages and mode 3 portrait ones; crossed banding swaps the two.
bool NupBackSideTurn(const DeviceState& s) {
  if (s.pagesPerSheet == 1 || !PositionOf(s).BackSheet()) return false;
  const bool d2 = s.duplexMode == 2;
  const bool d3 = s.duplexMode == 3;
  return AlignedBanding(s) ? ((d2 && !Portrait(s)) || (d3 && Portrait(s))) : ((d2 && Portrait(s)) || (d3 && !Portrait(s)));
}

std::span<const uint8_t> GridPlacement(const DeviceState& s) {
  const bool back = PositionOf(s).BackSheet();
  TableId id = s.RotatedBands() ? kR : kH;
  // Only these two back-sheet cases have tables of their own; every other back sheet uses its band
  // direction's front table.
  if (back && s.duplexMode == 2 && s.RotatedBands()) id = kB2;
  if (back && s.duplexMode == 3 && !s.RotatedBands()) id = kB3;
  // Any count other than 9 reads the 4-up tables.
  if (s.pagesPerSheet == 9) return k9Up[id][OrderRow(s)];
  return k4Up[id][OrderRow(s)];
}

std::array<uint8_t, 2> TwoUpPair(const DeviceState& s) {
  const bool back = PositionOf(s).BackSheet();
  // Landscape puts slot 1 on the left, except on the back sheets of duplex mode 2.
  if (!Portrait(s)) return back && s.duplexMode == 2 ? std::array<uint8_t, 2>{0, 1} : std::array<uint8_t, 2>{1, 0};
  const bool firstLeft = s.pageOrder != 3 && s.pageOrder != 4;
  const bool turned = back && s.duplexMode == 3;
  // Portrait orders 3 and 4 put the first page on the right, and a back sheet of mode 3 swaps the
  // pair once more.
  return firstLeft != turned ? std::array<uint8_t, 2>{0, 1} : std::array<uint8_t, 2>{1, 0};
}

uint32_t SheetLineBytes(const DeviceState& s, uint32_t width) {
  uint32_t across = 2;
  if (s.pagesPerSheet == 9) across = 3;
  if (s.pagesPerSheet == 2 && !AlignedBanding(s)) across = 1;  // the two pages are stacked
  // Rounds the line up to whole 32-bit words; for example, two pages 1000 pixels wide give (2000 +
  // 31) / 32 * 4 = 252 bytes.
  return (across * width + 31) / 32 * 4;
}

}  // namespace marvo::driver
