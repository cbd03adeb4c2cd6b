/*
 * Says a refusal or counts it, restarting the window once it has elapsed or nothing was said yet.
 */
#include "platform/ipc/refusal_log.h"

namespace marvo::platform {

std::optional<std::string> RefusalLog::Refused(const std::string& description, Clock::time_point now) {
  if (said_ == 0 || now - windowStart_ >= window_) {
    windowStart_ = now;
    said_ = 0;
  }
  // With burst 5, the sixth refusal in a window is counted; the next one said carries the count.
  if (said_ >= burst_) {
    ++unsaid_;
    return std::nullopt;
  }
  ++said_;
  std::string text;
  if (unsaid_ > 0) {
    text = std::to_string(unsaid_) + (unsaid_ == 1 ? " more connection was" : " more connections were") +
           " refused and not shown\n";
    unsaid_ = 0;
  }
  return text + description;
}

}  // namespace marvo::platform
