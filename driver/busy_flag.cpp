#include "driver/busy_flag.h"

#include <atomic>
#include <thread>

namespace marvo::driver {

namespace {
std::atomic<bool> g_rasterBusy{false};
constexpr int kMaxPolls = 150;
}  // namespace

RasterBusyHold::RasterBusyHold(std::chrono::milliseconds poll) {
  for (int i = 0; i < kMaxPolls && g_rasterBusy.load(); ++i) std::this_thread::sleep_for(poll);
  g_rasterBusy.store(true);
}

RasterBusyHold::~RasterBusyHold() { g_rasterBusy.store(false); }

bool RasterWriterBusy() { return g_rasterBusy.load(); }

}  // namespace marvo::driver
