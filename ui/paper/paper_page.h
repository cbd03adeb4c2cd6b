#pragma once
// The Paper page (dialog 512): the paper size (the built-in papers and the printer's custom
// papers), the feed edge of A5, the medium and manual duplex, and the custom paper dialog where
// administrators keep the printer's custom papers.
#include <memory>

#include "common/sheet_context.h"
#include "platform/dialog/property_sheet.h"

namespace marvo::ui {

inline constexpr int kPaperDialog = 512;

const dialog::DialogLayout& PaperLayout();
std::unique_ptr<dialog::PageLogic> CreatePaperPage(SheetContext& context);

}  // namespace marvo::ui
