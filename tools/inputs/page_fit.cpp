#include "tools/inputs/page_fit.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace marvo::inputs {
namespace {

// The scale that brings a `width` x `height` page to the room as the scaling asks.
double Scale(double width, double height, const SIZEL& room, Scaling scaling) {
  if (scaling == Scaling::None || room.cx <= 0 || room.cy <= 0) return 1;
  const double across = room.cx / width, down = room.cy / height;
  switch (scaling) {
    case Scaling::Shrink: return std::min({1.0, across, down});
    case Scaling::Fit: return std::min(across, down);
    case Scaling::Fill: return std::max(across, down);
    case Scaling::None: break;
  }
  return 1;
}

}  // namespace

FittedPage FitPage(const PageSize& page, const PagePlacement& sheet) {
  FittedPage fitted{sheet.dpiX, sheet.dpiY, 0, {0, 0}, {0, 0}};
  if (page.width <= 0 || page.height <= 0) return fitted;
  double width = page.width, height = page.height;
  const bool sheetLandscape = sheet.printable.cx > sheet.printable.cy;
  const bool sheetPortrait = sheet.printable.cx < sheet.printable.cy;
  if (sheet.fitting.turn && ((width > height && sheetPortrait) || (width < height && sheetLandscape))) {
    // The driver turns a landscape sheet clockwise onto the paper; a portrait page turned the other
    // way on it comes out upright, and a landscape page on a portrait sheet lies as it would have
    // on a landscape one.
    fitted.quarterTurns = sheetPortrait ? 1 : 3;
    std::swap(width, height);
  }
  const double pixelsX = width * sheet.dpiX / 72, pixelsY = height * sheet.dpiY / 72;
  const double scale = Scale(pixelsX, pixelsY, sheet.printable, sheet.fitting.scaling);
  fitted.dpiX = sheet.dpiX * scale;
  fitted.dpiY = sheet.dpiY * scale;
  // The interpreter rounds the page's size to whole pixels the same way.
  fitted.size = {std::max<LONG>(1, std::lround(pixelsX * scale)), std::max<LONG>(1, std::lround(pixelsY * scale))};
  fitted.origin = {(sheet.printable.cx - fitted.size.cx) / 2, (sheet.printable.cy - fitted.size.cy) / 2};
  return fitted;
}

}  // namespace marvo::inputs
