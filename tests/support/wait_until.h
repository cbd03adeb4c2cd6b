#pragma once
// Waiting in tests on what another process does: poll a condition until it holds, within a bound
// generous enough for a machine loaded by the whole suite. The bound only ends a test that would
// otherwise hang; it is no guess at how long the work takes.
#include <chrono>
#include <thread>

namespace marvo::test {

inline constexpr std::chrono::seconds kPatience{120};

// Whether `done()` came to hold within `timeout`.
template <class Done>
bool WaitUntil(Done&& done, std::chrono::milliseconds timeout = kPatience) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace marvo::test
