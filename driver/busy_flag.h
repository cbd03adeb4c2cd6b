#pragma once
// The process-wide busy flag around the raster writer. Rendering threads of different jobs take
// turns through it; a holder that never lets go delays the next one by at most 15 seconds. A
// thread may hold it again inside its own hold.
#include <chrono>

namespace marvo::driver {

class RasterBusyHold {
 public:
  // Waits for the flag (polling every `poll`, at most 150 times), then takes it whether or not it
  // was released.
  explicit RasterBusyHold(std::chrono::milliseconds poll = std::chrono::milliseconds(100));
  ~RasterBusyHold();
  RasterBusyHold(const RasterBusyHold&) = delete;
  RasterBusyHold& operator=(const RasterBusyHold&) = delete;
};

bool RasterWriterBusy();

}  // namespace marvo::driver
