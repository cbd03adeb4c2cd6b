#include "lm/monitor/recording_link.h"

#include <string>

#include "lm/exchange/exchange_file.h"
#include "lm/exchange/status_words.h"

namespace marvo::lm {

// The condition is kept before the message goes, so a reader that saw the message finds it.
void RecordingLink::PostMonitorStatus(uint32_t message, uint32_t lParam) {
  if (message == WM_LM_STATUS) Record(lParam);
  route_.PostMonitorStatus(message, lParam);
}

void RecordingLink::SendMonitorStatus(uint32_t lParam) {
  Record(lParam);
  route_.SendMonitorStatus(lParam);
}

void RecordingLink::Record(uint32_t lParam) {
  if (exchange::IsPrinterCondition(lParam)) {
    route_.WriteExchangeKey(exchange::kLmPrinterStatus, exchange::key::kPostedStatus, std::to_string(lParam));
  }
}

}  // namespace marvo::lm
