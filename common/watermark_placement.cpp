/*
 * Computes the start point of a text watermark, either at fixed percentages of the page or so that
 * the rotated text's bounding box is centred. The branch taken depends on the angle's quadrant.
 */
#include "common/watermark_placement.h"

#include <cmath>

namespace marvo {

WatermarkPoint TextWatermarkStart(double w, double h, double cx, double cy, int32_t tenths, uint32_t placement,
                                  int32_t xPercent, int32_t yPercent) {
  if (placement == 1) return {w * xPercent / 100, h * yPercent / 100};
  constexpr double kPi = 3.14159;
  // Converts tenths of a degree to radians: 900 gives about π/2.
  const double r = tenths * kPi / 1800;
  const double c = std::fabs(std::cos(r)), sn = std::fabs(std::sin(r));
  // bw and bh are the width and height of the rotated text's bounding box.
  const double bw = cx * c + cy * sn, bh = cx * sn + cy * c;
  if (tenths <= 900) return {(w - bw) / 2, (h - bh) / 2 + cx * sn};
  if (tenths <= 1800) return {(w - bw) / 2 + cx * c, h - (h - bh) / 2};
  if (tenths > 2700) return {w - (w - bw) / 2 - cx * c, (h - bh) / 2};
  return {w - (w - bw) / 2, h - (h - bh) / 2 - cx * sn};
}

}  // namespace marvo
