/*
 * Carries the status monitor link's calls over a relay client, and for the exchange file falls
 * back to direct file access when the relay cannot be reached. A write tries the relay first, then
 * the shared folder, and warns on stderr when both fail. A read tries the relay and then the file.
 * Close ends any open relay connection and re-arms the warning for the next job.
 */
#include "lm/monitor/relay_link.h"

#include <cstdio>
#include <filesystem>

#include "base/error_text.h"
#include "lm/exchange/exchange_file.h"

namespace marvo::lm {

void RelayLink::PostMonitorStatus(uint32_t message, uint32_t lParam) {
  client_.PostStatusMonitor(message, kFromLanguageMonitor, lParam);
}

void RelayLink::WriteExchangeKey(std::string_view section, std::string_view key, std::string_view text) {
  // A request the relay received ends here, whatever result byte it sent back; only an undelivered
  // request falls through to the direct write.
  if (client_.WriteKey(section, key, text, exchange::FilePath().string())) return;
  // The shared folder is the printer's set-up's to make (and to take away with the printer).
  if (std::filesystem::is_directory(exchange::FolderPath()) && exchange::FileAccess().WriteKey(section, key, text)) {
    return;
  }
  // warned_ stays set until Close, so a job whose every write fails prints the message once.
  if (!warned_) {
    std::fprintf(stderr,
                 "Marvolm: no status relay runs in this session and the status exchange file %s cannot be written "
                 "(%s): the printer's status and the job's waits show nowhere\n",
                 exchange::FilePath().c_str(),
                 std::filesystem::is_directory(exchange::FolderPath()) ? LastErrorText().c_str()
                                                                      : "its folder is missing");
    warned_ = true;
  }
}

int32_t RelayLink::ReadExchangeInt(std::string_view section, std::string_view key, int32_t defaultValue) {
  const std::string file = exchange::FilePath().string();
  // TryReadInt tells an undelivered request apart from a stored 0, so a real 0 from the relay is
  // not re-read from the file.
  if (const auto value = client_.TryReadInt(section, key, defaultValue, file)) return *value;
  return exchange::FileAccess().ReadInt(section, key, defaultValue);
}

void RelayLink::Close() {
  if (client_.Connected()) client_.Close();
  // Re-armed here so that the next job may warn again.
  warned_ = false;
}

}  // namespace marvo::lm
