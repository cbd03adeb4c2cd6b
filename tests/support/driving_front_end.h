#pragma once
// A front end for tests that act on dialogs in code: the test says what the user does with a sheet
// (and with a modal dialog), answers message boxes in turn and reads back the boxes shown.
#include <deque>
#include <functional>
#include <vector>

#include "platform/dialog/dialog.h"
#include "platform/dialog/front_end.h"
#include "platform/dialog/property_sheet.h"

namespace marvo::test {

class DrivingFrontEnd : public dialog::FrontEnd {
 public:
  DrivingFrontEnd() : scoped_(*this) {}

  // What the user does with a sheet; a sheet left open is cancelled by the host.
  std::function<void(dialog::PropertySheet&)> drive;
  // What the user does with a modal dialog; one left open is closed with Cancel.
  std::function<void(dialog::Dialog&)> modal;
  // The answers to the next message boxes, in turn; a box without one gets its first button.
  std::deque<dialog::Answer> answers;
  std::vector<dialog::MessageBoxSpec> boxes;
  std::vector<int> modalDialogs;
  // The files the user picks in the next file-open dialogs, in turn; none left cancels.
  std::deque<std::filesystem::path> files;

  dialog::Answer ShowMessageBox(const dialog::MessageBoxSpec& box, dialog::Dialog*) override {
    boxes.push_back(box);
    if (answers.empty()) return dialog::DefaultAnswer(box.buttons);
    const dialog::Answer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void RunModal(dialog::Dialog& d, dialog::Dialog*) override {
    modalDialogs.push_back(d.Id());
    if (modal) modal(d);
    if (!d.Ended()) d.EndDialog(dialog::IDCANCEL);
  }
  std::optional<std::filesystem::path> ChooseOpenFile(const dialog::OpenFileSpec&, dialog::Dialog*) override {
    if (files.empty()) return std::nullopt;
    auto file = files.front();
    files.pop_front();
    return file;
  }
  void RunSheet(dialog::PropertySheet& sheet) override {
    if (drive) drive(sheet);
  }

 private:
  dialog::ScopedFrontEnd scoped_;
};

}  // namespace marvo::test
