#pragma once
// The watermark previews (the Stamp page's control 175 and the editor's 189): the page, sized as
// the largest custom paper would fit the control, with the text watermark where the renderer
// puts it, or the bitmap watermark faded and stretched over the page.
#include <filesystem>

#include "common/print_settings.h"
#include "platform/dialog/image.h"
#include "ui/stamp/watermark_list.h"

namespace marvo::ui {

// `text` (when not null) is drawn at the record's placement; else `bitmap` (when not empty).
dialog::Image DrawWatermarkPreview(const PrintSettings& record, const WatermarkDefinition* text,
                                   const std::filesystem::path& bitmap, dialog::Size area);

}  // namespace marvo::ui
