#pragma once
// Where a document's page lands in the printable area, as CUPS places pages with
// print-scaling=auto: a page larger than the printable area is scaled down to fit it (its aspect
// kept), a page that fits prints at its true size; either is centred. A landscape page on a
// portrait sheet (or a portrait page on a landscape one) is turned a quarter, unless the user
// chose the orientation.
#include "platform/gdi/ddi.h"

namespace marvo::inputs {

// The sheet the pages are printed on and how pages may be changed to meet it.
struct PagePlacement {
  double dpiX = 600;
  double dpiY = 600;
  SIZEL printable{0, 0};  // the printable area in pixels, as the device context reports it
  bool fit = true;        // scale a page larger than the printable area down to fit it
  bool turn = true;       // turn a page whose orientation is not the sheet's
};

// A page's size in points, as it shows (after its own rotation); zero when it is not known.
struct PageSize {
  double width = 0;
  double height = 0;
};

struct FittedPage {
  double dpiX = 0, dpiY = 0;  // the resolution to render the page at: the device's times the scale
  int quarterTurns = 0;       // clockwise quarter turns added to the page's own rotation
  POINTL origin{0, 0};        // the rendered page's top-left corner in the printable area, pixels
};

// How `page` lands on the sheet. A page of unknown size is rendered as it is, from the corner.
FittedPage FitPage(const PageSize& page, const PagePlacement& sheet);

// The scale that brings a `width` x `height` thing within `room` (1 when it fits already).
double ScaleToFit(double width, double height, const SIZEL& room);

}  // namespace marvo::inputs
