#pragma once
// A front end that acts for a person from a script, for tests and automation. One action a line
// (blank lines and lines that start with "#" are skipped):
//   page DIALOG          move to the page of that dialog number (the page left may keep the user)
//   set ID TEXT          type TEXT into an edit or editable combo box (the rest of the line, blanks
//                        included), then leave it; a scroll bar is dragged to the number TEXT
//   select ID INDEX      choose entry INDEX (from 0) of a combo or list box
//   check ID 0|1         untick or tick a check box; check a radio button (1)
//   click ID             press a push button
//   answer ok|cancel|yes|no   the answer to the next message box (else its first button)
//   file PATH            the file picked in the next file-open dialog (else it is cancelled)
//   apply | ok | cancel  the sheet's buttons; in a modal dialog ok and cancel press its
//                        OK and Cancel buttons (cancel also closes one without a Cancel button)
//   help [ID]            the sheet's Help button, or help on one control
//   wait                 in a modal dialog: let the program's own work run (its waiter, see
//                        SetWaiter) until the dialog ends, as a person waits for a progress page
// The active dialog's state is written as one JSON line when a sheet or modal dialog opens and
// after each action, and each message box as one JSON line when it is shown (dialog_json.h).
// An unknown action, a control the dialog does not have (or one disabled, hidden or of another
// kind), a number that is not one or text that is not UTF-8 stops the script: the dialogs are
// cancelled and Error() tells the line and what was wrong. When the script ends first, the open
// dialogs are cancelled as if the user closed their windows.
#include <deque>
#include <functional>
#include <istream>
#include <ostream>
#include <string>

#include "platform/dialog/front_end.h"

namespace marvo::dialog {

class ScriptedFrontEnd : public FrontEnd {
 public:
  ScriptedFrontEnd(std::istream& script, std::ostream& out);

  Answer ShowMessageBox(const MessageBoxSpec& box, Dialog* owner) override;
  void RunModal(Dialog& dialog, Dialog* owner) override;
  void RunSheet(PropertySheet& sheet) override;
  std::optional<std::filesystem::path> ChooseOpenFile(const OpenFileSpec& desc, Dialog* owner) override;

  // What "wait" runs: the program's message loop until `dialog` ends. Without a waiter "wait" is an
  // error.
  void SetWaiter(std::function<void(Dialog& dialog)> waiter) { waiter_ = std::move(waiter); }

  // "line N: ..." for the first error, empty when the script ran cleanly.
  const std::string& Error() const { return error_; }
  // Whether the script ran out while a dialog was still open.
  bool EndedEarly() const { return endedEarly_; }

 private:
  struct Action;
  // Reads the next action; false at the end of the script or after an error.
  bool Next(Action& action);
  bool Fail(const std::string& message);
  // Runs an action common to sheets and modal dialogs on `dialog`; false after an error.
  bool RunOnDialog(Dialog& dialog, const Action& action);
  void Print(Dialog& dialog);

  std::istream& script_;
  std::ostream& out_;
  int line_ = 0;
  std::string error_;
  bool endedEarly_ = false;
  struct QueuedAnswer {
    Answer answer;
    int line;
  };
  std::deque<QueuedAnswer> answers_;
  std::deque<std::filesystem::path> files_;
  std::function<void(Dialog&)> waiter_;
};

}  // namespace marvo::dialog
