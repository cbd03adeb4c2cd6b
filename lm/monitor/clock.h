#pragma once
// The monitor's waits (250 ms after a header, 500 ms steps for the job hold, 3000 ms before a
// power-off report, ...) go through a clock so that tests can count them instead of sleeping.
#include <chrono>
#include <cstdint>
#include <thread>

namespace marvo::lm {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual void Sleep(uint32_t ms) = 0;
};

class SystemClock final : public Clock {
 public:
  void Sleep(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

}  // namespace marvo::lm
