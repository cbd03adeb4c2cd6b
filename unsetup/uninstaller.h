#pragma once
// The uninstaller's dialogs: the main dialog (OK removes, Exit leaves), the progress page the main
// dialog turns into while the removal worker runs, and the restart dialog. Toolkit-free; the
// administrator check, the removal's pacing and the restart come in as services.
#include <functional>

#include "unsetup/removal.h"

namespace marvo::unsetup {

// Dialog numbers and controls.
inline constexpr int kMainDialog = 1100, kProgressDialog = 1101, kRestartDialog = 1102;
inline constexpr int kMainOk = 1, kMainExit = 2;
inline constexpr int kProgressBar = 1110;
inline constexpr int kRestartYes = 1120, kRestartNo = 1121;

struct UninstallerServices {
  std::function<bool()> isAdministrator;
  std::function<void(int milliseconds)> pause;
  std::function<void()> restart;  // only ever after a person said yes
};

// Runs the uninstaller from its main dialog; the exit code (1 in every case the system names; 0
// after Exit).
int RunUninstaller(const UnsetupTexts& texts, const UninstallerServices& services);

}  // namespace marvo::unsetup
