#pragma once
// The sheet buffer of N-up printing: the composed lines of a sheet are built in it and sent on,
// a buffer at a time, to the whole-sheet store (turned or mirrored sheets), the page recorder or
// the page accumulator.
#include <cstdint>
#include <optional>
#include <span>

#include "driver/band_hooks.h"
#include "driver/device_state.h"

namespace marvo::driver {

inline constexpr uint32_t kSheetBufferSize = 524288;

// Sets up the sheet buffer for logical pages `width` pixels wide, once per document, and
// remembers its line count for the document. False when it cannot be allocated.
bool SetUpSheetBuffer(DeviceState& state, uint32_t width);

// Appends a band's lines (2-up pages collected in memory), sending the buffer on when it fills.
bool AppendBandLines(DeviceState& state, const BandRecord& band);

// Appends white lines, sending the buffer on when it fills.
bool AppendWhiteLines(DeviceState& state, uint32_t lines);

// Sends the filled lines of the buffer on.
bool SendFilledLines(DeviceState& state);

// A slot of the sheet, or an empty position.
using SlotRef = std::optional<uint32_t>;

// One row of the sheet: the slots' pages side by side, an empty position white and as wide as
// the row's last page. The row is as high as its last page.
bool ComposeRow(DeviceState& state, std::span<const SlotRef> slots);

// The slots' pages one below the other, an empty one as white lines as high as the other page.
bool StackSlots(DeviceState& state, std::span<const SlotRef> slots);

// Copies `count` pixels of `src` from pixel `from` on into `dst` from pixel `at` on, keeping the
// bits of `dst` outside them.
void CopyPixels(std::span<uint8_t> dst, uint32_t at, std::span<const uint8_t> src, uint32_t from, uint32_t count);

}  // namespace marvo::driver
