#pragma once
// The About dialog (502), opened from the About button of every page: the product's texts and
// version, and an OK button.
#include "platform/dialog/dialog.h"

namespace marvo::ui {

inline constexpr int kAboutDialog = 502;

const dialog::DialogLayout& AboutLayout();
// Shows the dialog modally over `owner`.
void RunAbout(dialog::Dialog& owner);

}  // namespace marvo::ui
