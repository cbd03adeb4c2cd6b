#pragma once
// How the monitor reaches the status monitor program and the exchange file. There are two routes:
// the direct one (the monitor runs in the user's session and finds, starts and messages the status
// monitor's window itself) and the relay one (the monitor runs outside any session and asks the
// relay program in the user's session over its pipe). The monitor picks the route by its OS class
// and adds the waits that belong to each; a link only carries the calls.
#include <cstdint>
#include <string_view>

#include "lm/exchange/status_monitor.h"

namespace marvo::lm {

class StatusMonitorLink {
 public:
  virtual ~StatusMonitorLink() = default;

  // Makes sure the status monitor runs (starting it hidden when its window is missing).
  virtual void EnsureStatusMonitor() = 0;
  // Posts message (WM_LM_STATUS or WM_LM_JOBEND) with wParam 102 (kFromLanguageMonitor) and lParam
  // to the status monitor.
  virtual void PostMonitorStatus(uint32_t message, uint32_t lParam) = 0;
  // Delivers WM_LM_STATUS and waits until the status monitor took it, where the route can wait.
  virtual void SendMonitorStatus(uint32_t lParam) = 0;
  // Whether the status monitor's window exists now (the relay route cannot tell: true).
  virtual bool StatusMonitorPresent() = 0;
  virtual void WriteExchangeKey(std::string_view section, std::string_view key, std::string_view text) = 0;
  virtual int32_t ReadExchangeInt(std::string_view section, std::string_view key, int32_t defaultValue) = 0;
  // Ends the route's connection, if it keeps one.
  virtual void Close() = 0;
};

}  // namespace marvo::lm
