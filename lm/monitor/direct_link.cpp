#include "lm/monitor/direct_link.h"

#include <chrono>
#include <thread>

#include "platform/ipc/process.h"
#include "platform/ipc/window.h"

namespace marvo::lm {
namespace fs = std::filesystem;

namespace {
constexpr int kStartChecks = 100;
constexpr auto kStartCheckInterval = std::chrono::milliseconds(20);
}  // namespace

DirectLink::DirectLink(fs::path program) : program_(std::move(program)) {}

void DirectLink::EnsureStatusMonitor() {
  window_ = FindWindowA(kStatusMonitorClass, kStatusMonitorTitle);
  if (window_) return;
  // The program path is quoted so that WinExec takes a path with blanks as one word.
  const std::string commandLine = "\"" + program_.string() + "\" " + kStartedByMonitorArg;
  if (WinExec(commandLine.c_str(), SW_HIDE) <= 31) return;
  // As the platform's start call does, give the new program a moment to become ready for messages.
  for (int i = 0; i < kStartChecks && !window_; ++i) {
    std::this_thread::sleep_for(kStartCheckInterval);
    window_ = FindWindowA(kStatusMonitorClass, kStatusMonitorTitle);
  }
}

void DirectLink::PostMonitorStatus(uint32_t message, uint32_t lParam) {
  if (message == WM_LM_JOBEND) window_ = FindWindowA(kStatusMonitorClass, kStatusMonitorTitle);
  if (window_) PostMessageW(window_, message, kFromLanguageMonitor, lParam);
}

void DirectLink::SendMonitorStatus(uint32_t lParam) {
  if (window_) SendMessageW(window_, WM_LM_STATUS, kFromLanguageMonitor, lParam);
}

bool DirectLink::StatusMonitorPresent() {
  window_ = FindWindowA(kStatusMonitorClass, kStatusMonitorTitle);
  return window_ != nullptr;
}

void DirectLink::WriteExchangeKey(std::string_view section, std::string_view key, std::string_view text) {
  exchange::FileAccess().WriteKey(section, key, text);
}

int32_t DirectLink::ReadExchangeInt(std::string_view section, std::string_view key, int32_t defaultValue) {
  return exchange::FileAccess().ReadInt(section, key, defaultValue);
}

}  // namespace marvo::lm
