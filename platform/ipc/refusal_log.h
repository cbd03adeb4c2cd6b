#pragma once
// What a server says about the clients it refuses. One refusal is worth a line; a flood of them
// (a client connecting in a loop) must not become a flood of lines, so only the first few in each
// window are said in full and the rest are counted and summed up with the next line said.
#include <chrono>
#include <optional>
#include <string>

namespace marvo::platform {

class RefusalLog {
 public:
  using Clock = std::chrono::steady_clock;
  RefusalLog(int burst = 5, Clock::duration window = std::chrono::minutes(1)) : burst_(burst), window_(window) {}

  // The text to write for a refusal at `now` (one or two lines, without the final newline), or
  // nothing while a flood is being counted.
  std::optional<std::string> Refused(const std::string& description, Clock::time_point now);

 private:
  int burst_;
  Clock::duration window_;
  Clock::time_point windowStart_{};
  int said_ = 0;
  long unsaid_ = 0;
};

}  // namespace marvo::platform
