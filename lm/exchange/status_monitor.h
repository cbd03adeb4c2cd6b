#pragma once
// How the language monitor and the relay reach the status monitor program: its window's class and
// title, the argument it is started with, and the two messages it is sent.
#include "platform/ipc/win_types.h"

namespace marvo {

inline constexpr char kStatusMonitorClass[] = "Marvo StatusMonitor";
inline constexpr char kStatusMonitorTitle[] = "Marvo Status Monitor";
inline constexpr char kStartedByMonitorArg[] = "PL5168";

// A status for the status monitor: lParam = status code + ValueCode x 65536; wParam 102 from the
// language monitor, 103 from the status monitor itself.
constexpr UINT WM_LM_STATUS = WM_USER + 3;
// The job ended: wParam 102, lParam 0.
constexpr UINT WM_LM_JOBEND = WM_USER + 2;
constexpr WPARAM kFromLanguageMonitor = 102;

}  // namespace marvo
