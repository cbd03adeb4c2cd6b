#pragma once
// Where a text watermark starts on a page, as the renderer prints it and the settings pages
// preview it: at the chosen percentages of the page, or centred so that the turned text's bounding
// box sits in the middle of the page.
#include <cstdint>

namespace marvo {

struct WatermarkPoint {
  double x, y;  // the text's start (the top left corner of its unturned cell)
};

// `width` x `height` the page, `textWidth` x `textHeight` the text's extent, `tenths` its angle
// in tenths of a degree (0 to 3599, counter-clockwise); `placement` 1 puts it at `xPercent`,
// `yPercent` of the page, 0 centres it.
WatermarkPoint TextWatermarkStart(double width, double height, double textWidth, double textHeight, int32_t tenths,
                                  uint32_t placement, int32_t xPercent, int32_t yPercent);

}  // namespace marvo
