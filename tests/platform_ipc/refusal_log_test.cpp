/*
 * Checks that RefusalLog lets only a set number of refusal lines through within one time window,
 * and that the first refusal after the window is prefixed with a count of those it dropped.
 */
#include "platform/ipc/refusal_log.h"

#include <gtest/gtest.h>

namespace marvo::platform {
namespace {

TEST(RefusalLogTest, AFloodOfRefusalsIsCountedNotSaidLineByLine) {
  // At most 5 lines are let through per one-minute window.
  RefusalLog log(5, std::chrono::minutes(1));
  const auto start = RefusalLog::Clock::time_point() + std::chrono::hours(1);
  int said = 0;
  for (int i = 0; i < 2000; ++i) {
    // Four refusals share each millisecond, so all 2000 fall within the first 500 ms of one
    // window: 5 are returned and 1995 are dropped.
    if (const auto text = log.Refused("uid 1001 refused", start + std::chrono::milliseconds(i / 4))) {
      EXPECT_EQ(*text, "uid 1001 refused");
      ++said;
    }
  }
  EXPECT_EQ(said, 5);
  // The next refusal after the window sums up what went unsaid.
  EXPECT_EQ(log.Refused("uid 1001 refused", start + std::chrono::seconds(61)),
            "1995 more connections were refused and not shown\nuid 1001 refused");
  EXPECT_EQ(log.Refused("uid 1002 refused", start + std::chrono::seconds(62)), "uid 1002 refused");
}

}  // namespace
}  // namespace marvo::platform
