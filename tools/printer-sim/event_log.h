#pragma once
// The simulator's log: one line per event, "<milliseconds since start> <event> key=value ...",
// flushed at once so that a watching test or person sees it as it happens.
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

namespace marvo::sim {

class EventLog {
 public:
  explicit EventLog(std::FILE* out) : out_(out) {}
  void Line(std::string_view event, std::string_view details = {});

 private:
  std::FILE* out_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace marvo::sim
