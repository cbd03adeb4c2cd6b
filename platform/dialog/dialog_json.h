#pragma once
// Dialogs and message boxes as one-line JSON texts, for scripts and tests that follow a dialog:
//   {"dialog":500,"title":"Basic","sheet":{"apply":false},"controls":{"110":{"kind":"edit",
//    "text":"1","enabled":true,"shown":true},...}}
//   {"messagebox":{"caption":...,"text":...,"buttons":"yes-no","answer":"yes"}}
// Controls appear in layout order, labels without a number are left out; "sheet" appears for a
// page of a property sheet. Texts keep their "&" access-key marks.
#include <string>

#include "platform/dialog/dialog.h"

namespace marvo::dialog {

std::string DialogStateJson(Dialog& dialog);
std::string MessageBoxJson(const MessageBoxSpec& box, Answer answer);

}  // namespace marvo::dialog
