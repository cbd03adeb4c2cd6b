#pragma once
// The Basic page (dialog 500): orientation, copies, collation and reverse order, resolution, the
// collation and page previews; on Apply it tells the renderer the collation choice through the
// settings command file.
#include <memory>

#include "common/sheet_context.h"
#include "platform/dialog/property_sheet.h"

namespace marvo::ui {

inline constexpr int kBasicDialog = 500;

const dialog::DialogLayout& BasicLayout();
std::unique_ptr<dialog::PageLogic> CreateBasicPage(SheetContext& context);

}  // namespace marvo::ui
