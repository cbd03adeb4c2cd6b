/*
 * Writes event lines stamped with milliseconds on the steady clock since the log was constructed,
 * flushing after each line.
 */
#include "event_log.h"

namespace marvo::sim {

void EventLog::Line(std::string_view event, std::string_view details) {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
  std::string line = std::to_string(ms) + " " + std::string(event);
  if (!details.empty()) line += " " + std::string(details);
  line += '\n';
  std::fputs(line.c_str(), out_);
  std::fflush(out_);
}

}  // namespace marvo::sim
