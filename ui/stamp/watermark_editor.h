#pragma once
// The watermark editor (dialog 505): edits one text watermark definition (text, font, style, size,
// darkness, angle) and names it after its text, made unique among the list's other names.
#include <memory>
#include <string>
#include <vector>

#include "platform/dialog/dialog.h"
#include "ui/stamp/watermark_list.h"

namespace marvo::ui {

inline constexpr int kWatermarkEditorDialog = 505;

const dialog::DialogLayout& WatermarkEditorLayout();

// The name a definition of this text takes: the text itself, or with "~1", "~2", ... appended,
// the first that none of `taken` uses (after 20 tries the text itself); at most 31 characters.
std::u16string UniqueWatermarkName(const std::u16string& text, const std::vector<std::u16string>& taken);

// The editor's logic on `definition`, which it changes in place; Cancel puts it back as it was.
// `others` are the names of the list's other entries; `isNew` names the definition after its text
// from the start.
std::unique_ptr<dialog::DialogLogic> CreateWatermarkEditor(WatermarkDefinition& definition,
                                                           std::vector<std::u16string> others, bool isNew);

}  // namespace marvo::ui
