// Stands in for the status monitor in the relay's tests: records that it was started (and with what)
// and every message its window gets in "$MARVO_ROOT/statusmon.log", then ends on WM_LM_JOBEND, WM_CLOSE
// or after 20 seconds.
#include <cstdlib>
#include <fstream>
#include <string>

#include "lm/exchange/status_monitor.h"
#include "platform/ipc/window.h"

namespace {
std::ofstream& Log() {
  static std::ofstream log(std::string(std::getenv("MARVO_ROOT")) + "/statusmon.log", std::ios::app);
  return log;
}

LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == marvo::WM_LM_STATUS || message == marvo::WM_LM_JOBEND)
    Log() << "message " << message << ' ' << wParam << ' ' << lParam << std::endl;
  if (message == marvo::WM_LM_JOBEND || message == WM_TIMER) DestroyWindow(window);
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(window, message, wParam, lParam);
}
}  // namespace

int main(int argc, char** argv) {
  Log() << "started" << (argc > 1 ? std::string(" ") + argv[1] : "") << std::endl;
  const WNDCLASSW windowClass{0, Proc, nullptr, u"Marvo StatusMonitor"};
  RegisterClassW(&windowClass);
  const HWND window =
      CreateWindowExW(0, u"Marvo StatusMonitor", u"Marvo Status Monitor", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (!window) return 1;
  SetTimer(window, 1, 20000, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
  return 0;
}
