#pragma once
// The status monitor as the relay reaches it: found by its window, started (hidden, with "PL5168")
// when the window is absent, and sent messages by PostMessage.
#include <filesystem>

#include "relay/request_handler.h"

namespace marvo::relay {

class StatusMonitorLauncher final : public StatusMonitor {
 public:
  explicit StatusMonitorLauncher(std::filesystem::path program) : program_(std::move(program)) {}
  bool Ensure() override;
  void Post(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::filesystem::path program_;
  HWND window_ = nullptr;
};

}  // namespace marvo::relay
