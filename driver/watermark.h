#pragma once
// The page's watermarks: drawn before each band is processed into the watermark bitmap (the
// band's size and origin), then merged into the band so that black from either survives.
#include "driver/device_state.h"

namespace marvo::driver {

// Notes the page the application draws on from the device's capabilities (the watermark is laid
// out on it) and puts the text and bitmap watermark steps into the state's band steps.
void SetUpWatermarks(DeviceState& state, const GDIINFO& caps);

// Whether the current page carries a watermark under the page rule (1 every page, 2 the first
// page only: the document's first logical page, or with Excel the first since a device reset).
bool PageGetsWatermark(const DeviceState& state, uint32_t pageRule);

// The band steps: each clears the watermark bitmap, draws its watermark when it is active and the
// page gets it, and merges the bitmap into the band.
void TextWatermarkStep(DeviceState& state);
void BitmapWatermarkStep(DeviceState& state);

// Where the text watermark's cell starts on a page of w x h pixels: centred (the rotated text's
// box in the middle of the page) or at the placement's percentages. `extent` is the unrotated
// text's width and height, `tenths` the angle in tenths of a degree (0 .. 3599).
POINTL TextWatermarkPosition(const DeviceState& state, LONG w, LONG h, SIZEL extent, LONG tenths);

}  // namespace marvo::driver
