#pragma once
// The page preview (control 1029 of the Basic, Paper and Layout pages): the sheet as the settings
// lay it out, drawn into a 150 x 150 pixel area around its centre.
#include "common/print_settings.h"
#include "platform/dialog/image.h"

namespace marvo::ui {

// The paper's width and length in 0.1 mm: the record's own size for custom papers (272 and up) and
// the free size (256), else the size of the pages' built-in paper of that code.
dialog::Size PreviewPaperSize(const PrintSettings& record);
// The sheet's rectangle in pixels: 1.5 pixels to 3.3 mm, at most 130, turned for landscape and
// turned once more for 2 pages per sheet, each side made even.
dialog::Size PreviewPageSize(const PrintSettings& record);
// The preview: the sheet's rectangle, white with a one-pixel black outline, centred in `area`.
dialog::Image DrawPagePreview(const PrintSettings& record, dialog::Size area);

}  // namespace marvo::ui
