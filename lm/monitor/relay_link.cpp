#include "lm/monitor/relay_link.h"

#include "lm/exchange/exchange_file.h"

namespace marvo::lm {

void RelayLink::PostMonitorStatus(uint32_t message, uint32_t lParam) {
  client_.PostStatusMonitor(message, kFromLanguageMonitor, lParam);
}

void RelayLink::WriteExchangeKey(std::string_view section, std::string_view key, std::string_view text) {
  client_.WriteKey(section, key, text, exchange::FilePath().string());
}

int32_t RelayLink::ReadExchangeInt(std::string_view section, std::string_view key, int32_t defaultValue) {
  return client_.ReadInt(section, key, defaultValue, exchange::FilePath().string());
}

}  // namespace marvo::lm
