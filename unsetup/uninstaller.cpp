/*
 * Runs the uninstaller as three dialogs in turn. The main dialog decides by its end code whether
 * removal goes ahead. After that, printers are deleted, a progress dialog runs the removal worker,
 * and a restart dialog schedules the data folders and either restarts or leaves a marker. Each
 * dialog's logic derives from Base, which loads labels from the texts and keeps the texts and
 * services by reference, so both must outlive every dialog. The monitor program is ended before
 * and after the printers are deleted, and again after the worker.
 */
#include "unsetup/uninstaller.h"

#include <memory>
#include <optional>

#include "common/install_family.h"
#include "common/worker_progress.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/front_end.h"
#include "platform/ipc/process.h"

namespace marvo::unsetup {
namespace {

using dialog::ControlSpec;
using dialog::Dialog;
using dialog::DialogLayout;
using dialog::Event;
using dialog::Notification;
using enum dialog::ControlKind;

// Labels are text keys, resolved through UnsetupTexts when the dialog initialises.
constexpr ControlSpec kMainControls[] = {
    {dialog::kNoId, Static, 12, 12, 236, 28, u"IDC_STATIC1_ONE"},
    {dialog::kNoId, Static, 12, 46, 236, 12, u"IDC_STATIC2"},
    {dialog::kNoId, Static, 12, 62, 236, 24, u"IDC_STATIC3"},
    {kMainOk, PushButton, 70, 96, 50, 15, u"IDOK", dialog::kDefault},
    {kMainExit, PushButton, 140, 96, 50, 15, u"IDCANCEL"},
};
constexpr DialogLayout kMain{kMainDialog, 260, 120, u"IDD_DLG_UNSETUP_ONE", kMainControls};

constexpr ControlSpec kProgressControls[] = {
    {dialog::kNoId, Static, 12, 20, 236, 20, u"IDC_STATIC_PROGRESS"},
    {kProgressBar, Picture, 12, 56, 236, 12, u""},
};
// The progress page reuses the main dialog's title key.
constexpr DialogLayout kProgress{kProgressDialog, 260, 120, u"IDD_DLG_UNSETUP_ONE", kProgressControls};

constexpr ControlSpec kRestartControls[] = {
    {dialog::kNoId, Static, 12, 12, 236, 48, u"IDC_STATIC_TEXT_ONE"},
    {kRestartYes, PushButton, 70, 76, 50, 15, u"IDC_OK", dialog::kDefault},
    {kRestartNo, PushButton, 140, 76, 50, 15, u"IDC_CANCEL"},
};
constexpr DialogLayout kRestart{kRestartDialog, 260, 100, u"IDD_COMPLETE", kRestartControls};
static_assert(dialog::IsWellFormed(kMain) && dialog::IsWellFormed(kProgress) && dialog::IsWellFormed(kRestart));

// RunUninstaller treats kRemove as go ahead and kFailed as exit code 1; any other code, kLeft
// included, gives 0.
enum Result : intptr_t { kLeft = 100, kRemove, kDone, kFailed };

class Base : public dialog::DialogLogic {
 public:
  Base(const UnsetupTexts& texts, const UninstallerServices& services) : texts_(texts), services_(services) {}
  void OnInit(Dialog& d) override {
    // Labels are loaded before the subclass's Init runs, so Init finds the texts already in place.
    d.LoadLabels([&](std::u16string_view key) { return texts_(key); });
    Init(d);
  }
  virtual void Init(Dialog&) {}

 protected:
  void Message(Dialog& d, std::u16string_view captionKey, std::u16string_view textKey) {
    d.MessageBox({texts_(captionKey), texts_(textKey)});
  }
  const UnsetupTexts& texts_;
  const UninstallerServices& services_;
};

class MainDialog : public Base {
 public:
  using Base::Base;
  void OnNotify(Dialog& d, const Notification& n) override {
    if (n.event != Event::Clicked) return;
    if (n.id == kMainExit) {
      // Leaving deletes the setup marker, so a later run counts as started by the user.
      DeleteStartedBySetupMarker();
      d.EndDialog(kLeft);
      return;
    }
    if (n.id != kMainOk) return;
    // Rights are checked before the busy printer; either failure shows a message and ends with
    // kFailed, with nothing removed.
    if (!services_.isAdministrator()) {
      Message(d, u"IDC_ISADMIN_TIPS", u"IDC_ISADMIN_ONE");
      d.EndDialog(kFailed);
      return;
    }
    if (PrinterBusy()) {
      Message(d, u"IDD_COMPLETE", u"IDC_STATIC4");
      d.EndDialog(kFailed);
      return;
    }
    d.EndDialog(kRemove);
  }
};

class ProgressDialog : public Base {
 public:
  using Base::Base;
  void Init(Dialog& d) override {
    worker_.emplace(d, kProgressBar);
    // The pause is copied into the worker's lambda, so the worker holds no reference to the
    // services.
    const auto pause = services_.pause;
    if (!worker_->Start([pause](install::Progress& progress) { RemoveInstallation(progress, pause); },
                        [&d] { d.EndDialog(kDone); })) {
      RemoveInstallation(*worker_, pause);  // no message window: do the work here
      d.EndDialog(kDone);
    }
  }
  std::optional<dialog::Image> OnDraw(Dialog& d, int id, dialog::Size size) override {
    return install::WorkerProgress::DrawBar(d, id, size);
  }

 private:
  std::optional<install::WorkerProgress> worker_;
};

class RestartDialog : public Base {
 public:
  using Base::Base;
  // Opening the restart dialog already schedules the data folders, before any answer is given.
  void Init(Dialog&) override { ScheduleSystemDataFolders(); }
  void OnNotify(Dialog& d, const Notification& n) override {
    if (n.event != Event::Clicked) return;
    // Yes restarts through the service and leaves the setup marker in place; No or Cancel deletes
    // it, writes the restart marker and schedules the folders again.
    if (n.id == kRestartYes) {
      services_.restart();
      d.EndDialog(kDone);
    } else if (n.id == kRestartNo || n.id == dialog::IDCANCEL) {
      DeleteStartedBySetupMarker();
      WriteRestartMarker();
      ScheduleSystemDataFolders();
      d.EndDialog(kDone);
    }
  }
};

template <class Logic>
intptr_t Show(const DialogLayout& layout, const UnsetupTexts& texts, const UninstallerServices& services) {
  // Each dialog gets a fresh logic object, and RunDialog takes ownership of it.
  return dialog::RunDialog(layout, std::make_unique<Logic>(texts, services));
}

}  // namespace

int RunUninstaller(const UnsetupTexts& texts, const UninstallerServices& services) {
  const std::string monitor(install::FileName(install::Deliverable::Marvosm));
  switch (Show<MainDialog>(kMain, texts, services)) {
    case kRemove: break;
    case kFailed: return 1;
    default: return 0;
  }
  platform::EndProcesses(monitor);
  DeletePrinters();
  platform::EndProcesses(monitor);
  // The progress dialog's result is ignored; the restart dialog always follows, and the exit code
  // is 1 either way.
  Show<ProgressDialog>(kProgress, texts, services);
  platform::EndProcesses(monitor);
  Show<RestartDialog>(kRestart, texts, services);
  return 1;
}

}  // namespace marvo::unsetup
