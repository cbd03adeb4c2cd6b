#pragma once
// Where a document's page lands in the printable area, with the scaling choices of IPP's
// print-scaling: by default (auto) a page larger than the printable area is scaled down to fit
// it (its aspect kept) and a page that fits prints at its true size; fit scales every page up or
// down to the printable area, fill scales it to cover the area (what lies beyond is cut), none
// keeps every page at its true size. The page is centred either way. A landscape page on a
// portrait sheet (or a portrait page on a landscape one) is turned a quarter, unless the user
// chose the orientation.
#include "platform/gdi/ddi.h"

namespace marvo::inputs {

enum class Scaling {
  Shrink,  // only pages larger than the printable area, down to fit it
  Fit,     // every page, up or down, to fit within the printable area
  Fill,    // every page, up or down, to cover the printable area
  None,    // every page at its true size
};

// What the user chose about fitting pages to the sheet.
struct PageFitting {
  Scaling scaling = Scaling::Shrink;
  bool turn = true;  // false: pages keep their orientation (the user chose the sheet's)
};

// The sheet the pages are printed on and how pages may be changed to meet it.
struct PagePlacement {
  double dpiX = 600;
  double dpiY = 600;
  SIZEL printable{0, 0};  // the printable area in pixels, as the device context reports it
  PageFitting fitting;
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
  SIZEL size{0, 0};           // the rendered page's size in pixels (after the turn); zero when unknown
};

// How `page` lands on the sheet. A page of unknown size is rendered as it is, from the corner.
FittedPage FitPage(const PageSize& page, const PagePlacement& sheet);

}  // namespace marvo::inputs
