/*
 * Holds the process-wide front end and layout direction in atomics, and routes message boxes, file
 * choosers and modal dialogs to whichever front end is current. ShowMessageBox and RunDialog throw
 * when no front end is set, while ChooseOpenFile just returns nothing. LoadWindowFrontEnd finds
 * the window library beside this one, loads it and calls its factory, reporting each failure
 * through `error`. RunDialog owns the Dialog for the length of the call and lets its logic start
 * it before any window is shown.
 */
#include "platform/dialog/front_end.h"

#include <dlfcn.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>

#include "base/utf16.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/window_front_end.h"
#include "platform/locale.h"
#include "platform/module_file.h"

namespace marvo::dialog {
namespace {

// This pointer does not own the front end, so whoever sets it must keep it alive while it is
// current.
std::atomic<FrontEnd*> g_frontEnd{nullptr};
// The layout the program chose; kLayoutUnset until it chooses one.
constexpr int64_t kLayoutUnset = -1;
// It is 64-bit so that the -1 sentinel cannot collide with any 32-bit layout value the program
// sets.
std::atomic<int64_t> g_layout{kLayoutUnset};

// The layout a desktop in the user's language reads in: mirrored for Arabic.
uint32_t DesktopLayout() { return (platform::SystemDefaultLangId() & 0x3FF) == 0x01 ? LAYOUT_RTL : 0; }

}  // namespace

void SetProcessDefaultLayout(uint32_t layout) { g_layout.store(layout); }
uint32_t GetProcessDefaultLayout() {
  const int64_t chosen = g_layout.load();
  // Until the program sets a layout, the desktop's layout is worked out again on every call rather
  // than stored.
  return chosen == kLayoutUnset ? DesktopLayout() : static_cast<uint32_t>(chosen);
}
bool RightToLeft() { return (GetProcessDefaultLayout() & LAYOUT_RTL) != 0; }

FrontEnd* CurrentFrontEnd() { return g_frontEnd.load(); }
void SetFrontEnd(FrontEnd* frontEnd) { g_frontEnd.store(frontEnd); }

Answer ShowMessageBox(const MessageBoxSpec& box, Dialog* owner) {
  FrontEnd* frontEnd = CurrentFrontEnd();
  if (!frontEnd) throw std::logic_error("no front end shows the message box \"" + Utf16ToUtf8(box.caption) + "\"");
  return frontEnd->ShowMessageBox(box, owner);
}

std::optional<std::filesystem::path> ChooseOpenFile(const OpenFileSpec& desc, Dialog* owner) {
  FrontEnd* frontEnd = CurrentFrontEnd();
  return frontEnd ? frontEnd->ChooseOpenFile(desc, owner) : std::nullopt;
}

std::unique_ptr<FrontEnd> LoadWindowFrontEnd(std::string& error) {
  // Installed beside this library.
  const std::filesystem::path file =
      platform::ModuleFile(reinterpret_cast<const void*>(&CurrentFrontEnd)).parent_path() / kWindowFrontEndLibrary;
  // The library stays loaded for the life of the process: the toolkit cannot be unloaded.
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here with dlerror's
  // reason instead of later. dlerror may return null, and then no reason is appended.
  if (!library) {
    const char* why = dlerror();
    error = "cannot load the window front end " + file.string() + (why ? std::string(": ") + why : "");
    return nullptr;
  }
  auto create = reinterpret_cast<CreateWindowFrontEnd>(dlsym(library, kCreateWindowFrontEndName));
  if (!create) {
    error = file.string() + " is not the window front end";
    return nullptr;
  }
  // The buffer starts empty, so a factory that fails without writing a reason leaves `error`
  // empty.
  char why[512] = "";
  std::unique_ptr<FrontEnd> frontEnd(create(why, sizeof why));
  if (!frontEnd) error = why;
  return frontEnd;
}

intptr_t RunDialog(const DialogLayout& layout, std::unique_ptr<DialogLogic> logic) {
  FrontEnd* frontEnd = CurrentFrontEnd();
  if (!frontEnd) throw std::logic_error("no front end shows dialog " + std::to_string(layout.id));
  Dialog dialog(layout, std::move(logic));
  // Start may already end the dialog, and then no window is shown. A dialog that has still not
  // ended after RunModal returns counts as IDCANCEL.
  dialog.Start();
  if (!dialog.Ended()) frontEnd->RunModal(dialog, nullptr);
  return dialog.Ended() ? dialog.Result() : IDCANCEL;
}

}  // namespace marvo::dialog
