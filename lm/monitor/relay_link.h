#pragma once
// The relay route to the status monitor: every call is a request over the relay's pipe, one
// connection per job.
//
// Without a relay (nothing serves the pipe: no desktop session started one) the exchange file is
// still where `marvo status` and `marvo continue` meet the monitor, so its keys are then read and
// written directly, in the shared folder the printer's set-up made; when even that fails, the
// monitor says so once a job on stderr, since the printer's status and its waits then show nowhere.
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
  void Close() override;

 private:
  RelayClient client_;
  bool warned_ = false;  // the failure to reach the exchange file was told this job
};

}  // namespace marvo::lm
