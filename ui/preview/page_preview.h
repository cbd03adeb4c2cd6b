#pragma once
// The page preview (control 1029 of the Basic, Paper and Layout pages): a picture of the sheet as
// the layout settings arrange it, altered by the raster effects and the scale, drawn into a
// 150 x 150 pixel area around its centre.
#include <cstdint>
#include <optional>

#include "common/print_settings.h"
#include "platform/dialog/image.h"

namespace marvo::ui {

// The paper's width and length in 0.1 mm: the record's own size for custom papers (272 and up) and
// the free size (256), else the size of the pages' built-in paper of that code.
dialog::Size PreviewPaperSize(const PrintSettings& record);
// The sheet's rectangle in pixels: 1.5 pixels to 3.3 mm, at most 130, turned for landscape and
// turned once more for 2 pages per sheet, each side made even.
dialog::Size PreviewPageSize(const PrintSettings& record);

// The settings library's pictures the preview shows: the sheet chosen by orientation, turn, mirror,
// poster, pages per sheet and page order, and the border laid over it (N-up with a border only).
struct PreviewPictures {
  uint16_t sheet;
  std::optional<uint16_t> border;
};
PreviewPictures PreviewPicturesFor(const PrintSettings& record);

// The sheet's picture with the effects applied: negative, toner save (in the grey of the
// density) or, without either, faded towards white the lighter the density.
void ApplyPreviewEffects(dialog::Image& picture, const PrivateSettings& settings);

// The preview: the effects and the border applied to the sheet's picture, the part of it the scale
// shows stretched into the sheet's rectangle, centred in `area` and outlined in black; outside the
// rectangle the area is transparent.
dialog::Image DrawPagePreview(const PrintSettings& record, dialog::Size area);

}  // namespace marvo::ui
