#include "tools/inputs/page_fit.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace marvo::inputs {

double ScaleToFit(double width, double height, const SIZEL& room) {
  if (width <= 0 || height <= 0 || room.cx <= 0 || room.cy <= 0) return 1;
  return std::min({1.0, room.cx / width, room.cy / height});
}

FittedPage FitPage(const PageSize& page, const PagePlacement& sheet) {
  FittedPage fitted{sheet.dpiX, sheet.dpiY, 0, {0, 0}};
  if (page.width <= 0 || page.height <= 0) return fitted;
  double width = page.width, height = page.height;
  const bool sheetLandscape = sheet.printable.cx > sheet.printable.cy;
  const bool sheetPortrait = sheet.printable.cx < sheet.printable.cy;
  if (sheet.turn && ((width > height && sheetPortrait) || (width < height && sheetLandscape))) {
    // The driver turns a landscape sheet clockwise onto the paper; a portrait page turned the other
    // way on it comes out upright, and a landscape page on a portrait sheet lies as it would have
    // on a landscape one.
    fitted.quarterTurns = sheetPortrait ? 1 : 3;
    std::swap(width, height);
  }
  const double pixelsX = width * sheet.dpiX / 72, pixelsY = height * sheet.dpiY / 72;
  const double scale = sheet.fit ? ScaleToFit(pixelsX, pixelsY, sheet.printable) : 1;
  fitted.dpiX = sheet.dpiX * scale;
  fitted.dpiY = sheet.dpiY * scale;
  // The interpreter rounds the page's size to whole pixels the same way.
  const auto centred = [](LONG room, double size) { return static_cast<LONG>((room - std::lround(size)) / 2); };
  fitted.origin = {centred(sheet.printable.cx, pixelsX * scale), centred(sheet.printable.cy, pixelsY * scale)};
  return fitted;
}

}  // namespace marvo::inputs
