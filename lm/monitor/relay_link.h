#pragma once
// The relay route to the status monitor: every call is a request over the relay's pipe, one
// connection per job.
#include "lm/monitor/status_link.h"
#include "lm/pipe/relay_client.h"

namespace marvo::lm {

class RelayLink final : public StatusMonitorLink {
 public:
  void EnsureStatusMonitor() override { client_.StartStatusMonitor(); }
  void PostMonitorStatus(uint32_t message, uint32_t lParam) override;
  // The relay only posts; the turn-over prompt goes the same way.
  void SendMonitorStatus(uint32_t lParam) override { PostMonitorStatus(WM_LM_STATUS, lParam); }
  bool StatusMonitorPresent() override { return true; }
  void WriteExchangeKey(std::string_view section, std::string_view key, std::string_view text) override;
  int32_t ReadExchangeInt(std::string_view section, std::string_view key, int32_t defaultValue) override;
  void Close() override {
    if (client_.Connected()) client_.Close();
  }

 private:
  RelayClient client_;
};

}  // namespace marvo::lm
