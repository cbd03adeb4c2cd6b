#pragma once
// The front end that shows this process's dialogs: windows a person clicks (the GTK front end) or a
// script that acts for one (the scripted front end). A program chooses one before it opens dialogs;
// message boxes, modal dialogs and property sheets go to it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/dialog/message_box.h"

namespace marvo::dialog {

class Dialog;
class DialogLogic;
class PropertySheet;
struct DialogLayout;

// What a file-open dialog offers: files of one kind, starting in a folder.
struct OpenFileSpec {
  std::u16string filterName;  // "BMP File"
  std::u16string pattern;     // "*.BMP"
  std::filesystem::path folder;
};

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Shows the box (over `owner` when there is one) and returns the answer.
  virtual Answer ShowMessageBox(const MessageBoxSpec& box, Dialog* owner) = 0;
  // Shows the dialog until its logic ends it (Dialog::EndDialog).
  virtual void RunModal(Dialog& dialog, Dialog* owner) = 0;
  // Shows the sheet until the user closes it (OK, Cancel or the window's close button).
  virtual void RunSheet(PropertySheet& sheet) = 0;
  // The program's own window (of the same toolkit: a GtkWindow* for the GTK front end) that boxes
  // and dialogs shown without an owner dialog belong to; null for none.
  virtual void SetHostWindow(void* /*window*/) {}
  // Asks for an existing file to open; nothing when the user cancels (or the front end cannot ask).
  virtual std::optional<std::filesystem::path> ChooseOpenFile(const OpenFileSpec&, Dialog* /*owner*/) { return std::nullopt; }
};

// The process's layout direction, as SetProcessDefaultLayout sets it on the platform: with
// LAYOUT_RTL every dialog is laid out mirrored (controls placed from the right, texts read from
// the right), as a right-to-left language wants. Until the program chooses, it is the direction of
// the desktop's language (the messages locale: mirrored for Arabic), as a person reading that
// language expects of every window. The window front end draws by it; the scripted one reports
// it with each dialog's state.
inline constexpr uint32_t LAYOUT_RTL = 0x1;
void SetProcessDefaultLayout(uint32_t layout);
uint32_t GetProcessDefaultLayout();
bool RightToLeft();

// The process's front end, or null when the program chose none.
FrontEnd* CurrentFrontEnd();
void SetFrontEnd(FrontEnd* frontEnd);

// Makes a front end current while it lives.
class ScopedFrontEnd {
 public:
  explicit ScopedFrontEnd(FrontEnd& frontEnd) : previous_(CurrentFrontEnd()) { SetFrontEnd(&frontEnd); }
  ~ScopedFrontEnd() { SetFrontEnd(previous_); }
  ScopedFrontEnd(const ScopedFrontEnd&) = delete;
  ScopedFrontEnd& operator=(const ScopedFrontEnd&) = delete;

 private:
  FrontEnd* previous_;
};

// Shows a message box on the current front end (over `owner` when there is one). Throws
// std::logic_error when the program chose no front end.
Answer ShowMessageBox(const MessageBoxSpec& box, Dialog* owner = nullptr);
// The current front end's file-open dialog; nothing without a front end.
std::optional<std::filesystem::path> ChooseOpenFile(const OpenFileSpec& desc, Dialog* owner = nullptr);

// Runs a dialog modally on the current front end without an owner (a program's own dialog, a
// wizard's page): its logic starts it, and the result is the one it ended with. Throws
// std::logic_error when the program chose no front end.
intptr_t RunDialog(const DialogLayout& layout, std::unique_ptr<DialogLogic> logic);

// The windowed front end, loaded from its own library so that only programs that open windows
// load the toolkit. Nothing, with `error` saying why, when the library or a display is missing.
std::unique_ptr<FrontEnd> LoadWindowFrontEnd(std::string& error);

}  // namespace marvo::dialog
