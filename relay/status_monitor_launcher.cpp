#include "relay/status_monitor_launcher.h"

#include <chrono>
#include <thread>

#include "lm/exchange/status_monitor.h"
#include "platform/ipc/process.h"
#include "platform/ipc/window.h"

namespace marvo::relay {

namespace {
// How long a started status monitor gets to show its window, as the platform's start call waits for
// a new program to be ready for input.
constexpr auto kStartWait = std::chrono::seconds(5);
}  // namespace

bool StatusMonitorLauncher::Ensure() {
  window_ = FindWindowA(kStatusMonitorClass, kStatusMonitorTitle);
  if (window_) return true;
  const auto pid = platform::StartProgram(program_, {kStartedByMonitorArg}, SW_HIDE);
  if (!pid) return false;
  const auto deadline = std::chrono::steady_clock::now() + kStartWait;
  while (!window_ && std::chrono::steady_clock::now() < deadline &&
         platform::ProcessStartTime(*pid)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    window_ = FindWindowA(kStatusMonitorClass, kStatusMonitorTitle);
  }
  return true;
}

void StatusMonitorLauncher::Post(UINT message, WPARAM wParam, LPARAM lParam) {
  if (window_) PostMessageW(window_, message, wParam, lParam);
}

}  // namespace marvo::relay
