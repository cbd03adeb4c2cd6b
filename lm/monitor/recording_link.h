#pragma once
// A route to the status monitor that also keeps the printer's condition in the exchange file
// ([LM Printer Status] "PostedStatus", the status value in decimal), written through the same route
// as every other key. The status monitor learns it from its messages; processes without a window
// (`marvo status`, `marvo print`'s progress, `marvo continue`) read it there, whichever route the
// monitor took.
#include "lm/monitor/status_link.h"

namespace marvo::lm {

class RecordingLink final : public StatusMonitorLink {
 public:
  explicit RecordingLink(StatusMonitorLink& route) : route_(route) {}

  void EnsureStatusMonitor() override { route_.EnsureStatusMonitor(); }
  void PostMonitorStatus(uint32_t message, uint32_t lParam) override;
  void SendMonitorStatus(uint32_t lParam) override;
  bool StatusMonitorPresent() override { return route_.StatusMonitorPresent(); }
  void WriteExchangeKey(std::string_view section, std::string_view key, std::string_view text) override {
    route_.WriteExchangeKey(section, key, text);
  }
  int32_t ReadExchangeInt(std::string_view section, std::string_view key, int32_t defaultValue) override {
    return route_.ReadExchangeInt(section, key, defaultValue);
  }
  void Close() override { route_.Close(); }

 private:
  void Record(uint32_t lParam);
  StatusMonitorLink& route_;
};

}  // namespace marvo::lm
