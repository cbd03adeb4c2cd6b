#include "driver/busy_flag.h"

#include <atomic>
#include <thread>

namespace marvo::driver {

namespace {
std::atomic<bool> g_rasterBusy{false};
constexpr int kMaxPolls = 150;
// Holds taken on this thread: a hold inside another (a pending page written while a band is
// collected) shares the outer one.
thread_local int t_holds = 0;
}  // namespace

RasterBusyHold::RasterBusyHold(std::chrono::milliseconds poll) {
  if (t_holds++ > 0) return;
  for (int i = 0; i < kMaxPolls && g_rasterBusy.load(); ++i) std::this_thread::sleep_for(poll);
  g_rasterBusy.store(true);
}

RasterBusyHold::~RasterBusyHold() {
  if (--t_holds == 0) g_rasterBusy.store(false);
}

bool RasterWriterBusy() { return g_rasterBusy.load(); }

}  // namespace marvo::driver
