#pragma once
// The Stamp page (dialog 513): a text watermark from the shared list (with the editor to add and
// change definitions) or a bitmap watermark, placed centred or at given coordinates, on every page
// or the first only.
#include <memory>

#include "common/sheet_context.h"
#include "platform/dialog/property_sheet.h"

namespace marvo::ui {

inline constexpr int kStampDialog = 513;

const dialog::DialogLayout& StampLayout();
std::unique_ptr<dialog::PageLogic> CreateStampPage(SheetContext& context);

}  // namespace marvo::ui
