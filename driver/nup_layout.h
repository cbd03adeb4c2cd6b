#pragma once
// Where the logical pages of an N-up sheet go: the sheet position of a page, which pages of a
// duplex job are turned, and the placement tables that put the sheet's slots on its grid.
#include <array>
#include <cstdint>
#include <span>

#include "driver/device_state.h"

namespace marvo::driver {

// The logical page's place in its sheet, from the pages started in the document.
struct SheetPosition {
  uint32_t index;   // of the page on its sheet, 0 for the sheet's first page
  uint32_t sheet;   // of the sheet in the document, from 0
  bool BackSheet() const { return sheet % 2 == 1; }
};
SheetPosition PositionOf(const DeviceState& state);

// Aligned banding: the bands run along the sheet's lines (portrait with horizontal bands, or
// landscape with rotated bands); crossed banding is the other way round.
bool AlignedBanding(const DeviceState& state);

// A 2-up sheet with crossed banding stacks its two pages; with order 1 or 2 they are collected
// straight into the sheet buffer, except on the back sheets of duplex mode 3.
bool TwoUpInMemory(const DeviceState& state);

// Whether the current logical page is turned by 180 degrees because it lies on a back sheet.
bool NupBackSideTurn(const DeviceState& state);

// The slot for each grid position of a 4-up or 9-up sheet, in reading order.
std::span<const uint8_t> GridPlacement(const DeviceState& state);

// The slots of a 2-up sheet's left and right page (aligned banding).
std::array<uint8_t, 2> TwoUpPair(const DeviceState& state);

// Bytes of a sheet line for logical pages `width` pixels wide.
uint32_t SheetLineBytes(const DeviceState& state, uint32_t width);

}  // namespace marvo::driver
