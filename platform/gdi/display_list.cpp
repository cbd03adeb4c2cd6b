#include "platform/gdi/display_list.h"

namespace marvo::gdi {

bool ImageCommand::Draw(BandTarget& band) const {
  if (IsEmpty(Intersect(band.Area(), dst_))) return true;  // nothing of it in this band
  SURFOBJ* src = image_->Obj();
  const LONG w = dst_.right - dst_.left, h = dst_.bottom - dst_.top;
  if (src->iBitmapFormat == BMF_1BPP && w == image_->Width() && h == image_->Height()) {
    return band.CopyBits(src, {dst_.left, dst_.top});
  }
  return band.StretchHalftone(src, {0, 0, image_->Width(), image_->Height()}, dst_);
}

}  // namespace marvo::gdi
