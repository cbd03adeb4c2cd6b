/*
 * Registers the main window's class and creates the window, and every message then goes through
 * one window procedure to the StatusMonitor logic, by way of a process-wide target.
 * CreateMainWindow stores that target before CreateWindowExW because WM_CREATE arrives during
 * creation and the procedure dereferences the stored monitor and host. StatusMonitorRunning finds
 * an existing copy by the same class and title.
 */
#include "statusmon/app/main_window.h"

#include "base/utf16.h"
#include "lm/exchange/status_monitor.h"
#include "platform/ipc/window.h"

namespace marvo::statusmon {
namespace {

constexpr char16_t kMenuName[] = u"MyFirstMenu";

// The one main window of the process.
struct Target {
  StatusMonitor* monitor = nullptr;
  WindowHost* host = nullptr;
  FrontEndMessages frontEnd;
} g_target;

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  StatusMonitor& monitor = *g_target.monitor;
  // The front end sees every message except creation and destruction first, and a message it takes
  // never reaches the monitor; WM_CREATE and WM_DESTROY always run here so the host is attached
  // and the loop is ended.
  if (g_target.frontEnd && message != WM_CREATE && message != WM_DESTROY && g_target.frontEnd(message, wParam, lParam))
    return 0;
  switch (message) {
    case WM_CREATE:
      // Attached before OnCreate so posts and timers the monitor starts while being created
      // already have a window.
      g_target.host->Attach(window);
      monitor.OnCreate();
      return 0;
    case WM_LM_STATUS: monitor.OnStatus(wParam, lParam); return 0;
    case WM_SM_OFFLINE: monitor.OnOffline(); return 0;
    case WM_LM_JOBEND: monitor.OnJobEnd(); return 0;
    case WM_SM_RAISE: monitor.OnRaise(); return 0;
    case WM_TIMER: monitor.OnTimer(wParam); return 0;
    case WM_CLOSE: monitor.OnSystemClose(); return 0;
    case WM_DESTROY:
      monitor.OnDestroy();
      // Makes GetMessageW return false, which ends the program's message loop.
      PostQuitMessage(0);
      return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

HWND CreateMainWindow(StatusMonitor& monitor, WindowHost& host, FrontEndMessages frontEnd) {
  g_target = {&monitor, &host, std::move(frontEnd)};
  // The names the language monitor and the relay find the window by.
  const std::u16string className = Utf8ToUtf16(kStatusMonitorClass), title = Utf8ToUtf16(kStatusMonitorTitle);
  const WNDCLASSW windowClass{0, &MainWindowProc, kMenuName, className.c_str()};
  // A second registration of the same class fails, so a second call returns null.
  if (!RegisterClassW(&windowClass)) return nullptr;
  // No style and zero size: the window is never shown.
  return CreateWindowExW(0, className.c_str(), title.c_str(), 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

bool StatusMonitorRunning(bool raise) {
  const HWND running = FindWindowA(kStatusMonitorClass, kStatusMonitorTitle);
  // The running copy handles WM_SM_RAISE in its OnRaise; the result is true whether or not it was
  // asked to raise.
  if (running && raise) PostMessageW(running, WM_SM_RAISE, kFromStatusMonitor, 0);
  return running != nullptr;
}

}  // namespace marvo::statusmon
