#pragma once
// The direct route to the status monitor: its window found by class and title, the program started
// hidden when the window is missing, messages posted or sent to the window, the exchange file
// written through the profile calls.
#include <filesystem>

#include "lm/exchange/exchange_file.h"
#include "lm/monitor/status_link.h"
#include "platform/ipc/win_types.h"

namespace marvo::lm {

class DirectLink final : public StatusMonitorLink {
 public:
  // program: the status monitor program, started with "PL5168".
  explicit DirectLink(std::filesystem::path program);

  void EnsureStatusMonitor() override;
  void PostMonitorStatus(uint32_t message, uint32_t lParam) override;
  void SendMonitorStatus(uint32_t lParam) override;
  bool StatusMonitorPresent() override;
  void WriteExchangeKey(std::string_view section, std::string_view key, std::string_view text) override;
  int32_t ReadExchangeInt(std::string_view section, std::string_view key, int32_t defaultValue) override;
  void Close() override {}

 private:
  std::filesystem::path program_;
  HWND window_ = nullptr;  // the window found last
};

}  // namespace marvo::lm
