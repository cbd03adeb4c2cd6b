// The child process that renders pages, with a stand-in renderer in place of the interpreter.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "tools/inputs/page_process.h"

namespace marvo::inputs {
namespace {

using namespace std::chrono_literals;

// Pages by number: 1 renders two strips, each line filled with its line number and the child's
// process id in its first bytes; 2 fails; 3 never ends; 4 dies.
ChildRender StandIn(const PageRequest& request, std::span<uint8_t> memory, const StripChannel& channel) {
  switch (request.page) {
    case 1:
      for (LONG top = 0; top < 4; top += 2) {
        for (LONG y = 0; y < 2; ++y) {
          std::memset(memory.data() + y * 16, top + y, 16);
          const pid_t pid = ::getpid();
          std::memcpy(memory.data() + y * 16, &pid, sizeof pid);
        }
        if (!channel.Send({0, top, 16, top + 2}, 16)) return {false, {}};
      }
      return {true, "drawn"};
    case 2:
      return {false, "broken page"};
    case 3:
      for (;;) std::this_thread::sleep_for(1s);
    default:
      ::raise(SIGKILL);
      return {};
  }
}

struct Taken {
  int strips = 0;
  std::vector<pid_t> renderers;
  bool wrongLine = false;
};

TakeStrip Take(Taken& taken, int refuseAfter = 100) {
  return [&taken, refuseAfter](std::span<const uint8_t> memory, const RECTL& area, size_t stride) {
    for (LONG y = area.top; y < area.bottom; ++y)
      taken.wrongLine |= memory[(y - area.top) * stride + 8] != y;
    pid_t pid;
    std::memcpy(&pid, memory.data(), sizeof pid);
    taken.renderers.push_back(pid);
    return ++taken.strips <= refuseAfter;
  };
}

TEST(PageProcessTest, PagesRenderInOneChildUntilOneFailsOrIsStopped) {
  PageProcess pages(StandIn, 3);
  Taken taken;
  PageResult result = pages.Render({1, {}, 32}, 64, 5s, Take(taken));
  EXPECT_EQ(result.outcome, PageOutcome::kRendered);
  EXPECT_EQ(result.message, "drawn");
  result = pages.Render({1, {}, 32}, 64, 5s, Take(taken));
  EXPECT_EQ(result.outcome, PageOutcome::kRendered);
  ASSERT_EQ(taken.strips, 4);
  EXPECT_FALSE(taken.wrongLine);
  EXPECT_NE(taken.renderers[0], ::getpid());
  EXPECT_EQ(taken.renderers[3], taken.renderers[0]);  // the same child, page after page
  EXPECT_EQ(pages.Render({1, {}, 32}, 64, 5s, Take(taken)).outcome, PageOutcome::kRendered);
  EXPECT_EQ(pages.Render({1, {}, 32}, 64, 5s, Take(taken)).outcome, PageOutcome::kRendered);
  EXPECT_EQ(taken.renderers[5], taken.renderers[0]);
  EXPECT_NE(taken.renderers[6], taken.renderers[0]);  // a fresh child after three pages

  // A failed page says why; the next page renders in a fresh child.
  const pid_t before = taken.renderers.back();
  result = pages.Render({2, {}, 32}, 64, 5s, Take(taken));
  EXPECT_EQ(result.outcome, PageOutcome::kFailed);
  EXPECT_EQ(result.message, "broken page");
  EXPECT_EQ(pages.Render({1, {}, 32}, 64, 5s, Take(taken)).outcome, PageOutcome::kRendered);
  EXPECT_NE(taken.renderers.back(), before);

  // A page past its time limit is stopped; one whose renderer dies says how it ended.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(pages.Render({3, {}, 32}, 64, 300ms, Take(taken)).outcome, PageOutcome::kTimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  result = pages.Render({4, {}, 32}, 64, 5s, Take(taken));
  EXPECT_EQ(result.outcome, PageOutcome::kCrashed);
  EXPECT_NE(result.message.find("signal"), std::string::npos) << result.message;

  // A sink that fails stops the page at once.
  Taken refusing;
  EXPECT_EQ(pages.Render({1, {}, 32}, 64, 5s, Take(refusing, 0)).outcome, PageOutcome::kSinkFailed);
  EXPECT_EQ(refusing.strips, 1);
  EXPECT_EQ(pages.Render({1, {}, 32}, 64, 5s, Take(taken)).outcome, PageOutcome::kRendered);
}

}  // namespace
}  // namespace marvo::inputs
