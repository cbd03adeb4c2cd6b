/*
 * Makes every vector hook of BandTarget fail with ERROR_NOT_SUPPORTED by default, so a target
 * overrides only what it can draw. ImageCommand::Draw is called once per band and chooses between
 * a one-to-one copy and a half-tone stretch.
 */
#include "platform/gdi/display_list.h"

namespace marvo::gdi {
namespace {

bool NotSupported() {
  SetLastError(ERROR_NOT_SUPPORTED);
  return false;
}

}  // namespace

bool BandTarget::StrokePath(PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, LINEATTRS*, MIX) { return NotSupported(); }
bool BandTarget::FillPath(PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, MIX, FLONG) { return NotSupported(); }
bool BandTarget::StrokeAndFillPath(PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, LINEATTRS*, BRUSHOBJ*, MIX, FLONG) {
  return NotSupported();
}
bool BandTarget::LineTo(CLIPOBJ*, BRUSHOBJ*, POINTL, POINTL, MIX) { return NotSupported(); }
bool BandTarget::TextOut(STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, MIX) { return NotSupported(); }
bool BandTarget::PatBlt(CLIPOBJ*, BRUSHOBJ*, const RECTL&, ROP4) { return NotSupported(); }

bool ImageCommand::Draw(BandTarget& band) const {
  // For example, a band with area {0,0,800,150} and a dst with top 200 do not meet, so the band
  // counts as drawn.
  if (IsEmpty(Intersect(band.Area(), dst_))) return true;  // nothing of it in this band
  SURFOBJ* src = image_->Obj();
  const LONG w = dst_.right - dst_.left, h = dst_.bottom - dst_.top;
  // For example, dst {100,200,400,300} gives w=300 and h=100. A 1-bit 300×100 image is copied at
  // (100,200), while a 600×200 or colour image is stretched from its whole area.
  if (src->iBitmapFormat == BMF_1BPP && w == image_->Width() && h == image_->Height()) {
    return band.CopyBits(src, {dst_.left, dst_.top});
  }
  return band.StretchHalftone(src, {0, 0, image_->Width(), image_->Height()}, dst_);
}

}  // namespace marvo::gdi
