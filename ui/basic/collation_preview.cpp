/*
 * Chooses the mask and image picture ids for the collation and reverse choices. The mask is drawn
 * with AND and the image with XOR onto a transparent canvas.
 */
#include "ui/basic/collation_preview.h"

#include "ui/ui_pictures.h"

namespace marvo::ui {

CollationPictures CollationPicturesFor(bool collate, bool reverse) {
  if (collate) return {4003, reverse ? 4001u : 4010u};
  return {4004, reverse ? 4002u : 4005u};
}

dialog::Image DrawCollationPreview(const platform::ResourceLibrary& marvorc, bool collate, bool reverse,
                                   dialog::Size size) {
  dialog::Image canvas(size, dialog::kTransparentWhite);
  const CollationPictures ids = CollationPicturesFor(collate, reverse);
  const auto mask = LibraryPicture(marvorc, ids.mask);
  const auto image = LibraryPicture(marvorc, ids.image);
  // If either picture is missing, the canvas is returned blank.
  if (mask && image) {
    dialog::DrawAnd(canvas, *mask);
    dialog::DrawXor(canvas, *image);
  }
  return canvas;
}

}  // namespace marvo::ui
