#pragma once
// The status monitor's hidden main window, of class "Marvo StatusMonitor" and titled "Marvo Status
// Monitor": the language monitor and the relay find it by those names and post it the statuses.
// Its window procedure hands each message to the program's logic.
#include <functional>

#include "platform/ipc/win_types.h"
#include "statusmon/app/window_host.h"
#include "statusmon/program/status_monitor.h"

namespace marvo::statusmon {

// The front end's own messages to the main window (script actions, its toolkit's turn): true
// when it took the message.
using FrontEndMessages = std::function<bool(UINT message, WPARAM wParam, LPARAM lParam)>;

// Registers the class and creates the window for `monitor`. Null when the window can't be made.
HWND CreateMainWindow(StatusMonitor& monitor, WindowHost& host, FrontEndMessages frontEnd = {});

// Whether a status monitor's main window exists already (in this session); with `raise`, that
// program is asked to bring its status window forward.
bool StatusMonitorRunning(bool raise);

}  // namespace marvo::statusmon
