#pragma once
// An earlier installation: what the agreement page's Next decides from the files and printers it
// finds, the repair of a machine that lost its uninstaller, the uninstall hint, and the rollback of
// an installation that failed or was cancelled.
#include "setup/boot_unit.h"
#include "setup/medium.h"

namespace marvo::setup {

enum class Previous {
  Fresh,   // install
  Repair,  // the printer is there but the uninstaller is not: put the uninstaller back
  Hint,    // show the uninstall hint and end
};
Previous CheckPreviousInstallation();

// Copies the language folder's "UIData", "SMData" and "UnSetupData" below the system data folder,
// the uninstaller into the system directory, and writes shortcuts and the uninstall entry (each
// retried once).
void Repair(const Medium& medium);

enum class HintKind { PrinterInstalled, FilesRemain, RestartPending };
// Opening the hint: refreshes the system data folder's "UnSetupData" from the medium and, unless a
// restart is pending, copies the medium's uninstaller into the system directory; which text shows.
HintKind OpenUninstallHint(const Medium& medium);
std::u16string_view HintTextKey(HintKind kind);
// OK on the hint, without a pending restart: writes "Marvo.txt" and starts the uninstaller. False
// when it could not be started.
bool StartUninstaller();
// Whether "restartFlag.txt" says a removal waits for a restart.
bool RestartPending();

// Undoes an installation: the printer, the driver and the monitor, the stored information files of
// the family, the status monitor's processes and every copied file and folder.
void Rollback(const Medium& medium, const CommandRunner& run = RunSystemCommand);

}  // namespace marvo::setup
