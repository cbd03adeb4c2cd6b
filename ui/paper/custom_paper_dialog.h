#pragma once
// The custom paper dialog (dialog 503): names, sizes, saves and deletes the printer's custom
// papers. Each save and delete reaches the printer at once through the sheet context's
// custom-paper callbacks; the sheet's table follows the dialog's list when it closes.
#include <memory>
#include <optional>

#include "common/sheet_context.h"
#include "platform/dialog/dialog.h"
#include "ui/paper/custom_paper_table.h"

namespace marvo::ui {

inline constexpr int kCustomPaperDialog = 503;

const dialog::DialogLayout& CustomPaperLayout();

// The dialog's logic on `table`. `selected` is the slot of the custom paper chosen on the page, if
// any; when the dialog closes (OK or Cancel alike) `chosen` holds the slot selected in its list, or
// nothing when none is.
std::unique_ptr<dialog::DialogLogic> CreateCustomPaperDialog(SheetContext& context, CustomPaperTable& table,
                                                             std::optional<int> selected, std::optional<int>& chosen);

}  // namespace marvo::ui
