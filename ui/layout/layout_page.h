#pragma once
// The Layout page (dialog 506): pages per sheet or poster, page order and border, scale, and the
// raster effects (density, negative, toner save, mirror, turn by 180 degrees), with the page
// preview that shows them.
#include <memory>

#include "common/sheet_context.h"
#include "platform/dialog/property_sheet.h"

namespace marvo::ui {

inline constexpr int kLayoutDialog = 506;

const dialog::DialogLayout& LayoutLayout();
std::unique_ptr<dialog::PageLogic> CreateLayoutPage(SheetContext& context);

}  // namespace marvo::ui
