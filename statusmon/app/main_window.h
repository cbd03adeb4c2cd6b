#pragma once
// The status monitor's hidden main window, of class "Marvo StatusMonitor" and titled "Marvo Status
// Monitor": the language monitor and the relay find it by those names and post it the statuses.
// Its window procedure hands each message to the program's logic.
#include <functional>

#include "platform/ipc/win_types.h"
#include "statusmon/app/window_host.h"
#include "statusmon/program/status_monitor.h"

namespace marvo::statusmon {

// Registers the class and creates the window for `monitor`; `onScriptAction` takes the main
// window's WM_SCRIPT_ACTION messages (scripted front end). Null when the window can't be made.
HWND CreateMainWindow(StatusMonitor& monitor, WindowHost& host, std::function<void()> onScriptAction = {});

// Whether a status monitor's main window exists already (in this session).
bool StatusMonitorRunning();

}  // namespace marvo::statusmon
