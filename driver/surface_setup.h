#pragma once
// The band surface: how large the bands are for the memory the machine can spare, and the
// engine bitmaps and device surface the engine draws each band through.
#include <cstdint>
#include <functional>

#include "driver/device_state.h"
#include "platform/gdi/ddi.h"

namespace marvo::driver {

inline constexpr uint64_t kLargeBudgetBytes = 62914560;
// Bitmap creation is retried with half the budget while the budget that failed was above this.
inline constexpr uint64_t kSmallestRetriedBudget = 1048575;
// What the device surface hooks: bit-block transfer, stretch, parallelogram transfer, text, paint,
// stroke, fill, stroke-and-fill, lines, copy bits, transparent transfer, alpha blend, gradient fill.
inline constexpr FLONG kSurfaceHooks = 0x385FF;
static_assert(kSurfaceHooks == (HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_PLGBLT | HOOK_TEXTOUT | HOOK_PAINT |
                                HOOK_STROKEPATH | HOOK_FILLPATH | HOOK_STROKEANDFILLPATH | HOOK_LINETO |
                                HOOK_COPYBITS | HOOK_TRANSPARENTBLT | HOOK_ALPHABLEND | HOOK_GRADIENTFILL));

// The machine's physical memory in bytes, from /proc/meminfo; 0 when it cannot be read.
uint64_t PhysicalMemory();

// The memory the band surface may take: a fixed large budget for the applications that need it,
// else a thirty-second of the machine's memory.
uint64_t MemoryBudget(const DeviceState& state);

// Chooses the band direction and sizes for the budget (only the first time for a state), turns
// the geometry for landscape pages and sets the whole-sheet size of N-up pages.
void SetBandSizes(DeviceState& state, uint64_t budget);

// Makes the band bitmap over the state's band buffer; the budget it is tried with is given for
// the caller's record. Null when the bitmap cannot be made.
using BandBitmapMaker = std::function<HBITMAP(DeviceState& state, uint64_t budget)>;
HBITMAP MakeBandBitmap(DeviceState& state, uint64_t budget);

// Sets up the band surface and returns the device surface; null when anything could not be made
// (what was made is deleted again).
HSURF EnableBandSurface(DeviceState& state, uint64_t budget, const BandBitmapMaker& make = MakeBandBitmap);

// Deletes the band bitmap, the device surface and the watermark bitmap.
void DisableBandSurface(DeviceState& state);

}  // namespace marvo::driver
