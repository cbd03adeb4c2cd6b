#pragma once
// The engine's private records behind the handles, shared by its object and drawing files.
#include <atomic>
#include <memory>
#include <vector>

#include "platform/gdi/ddi.h"
#include "platform/gdi/halftone.h"

namespace marvo::gdi::detail {

struct EngineDevice {
  Screen screen = ClusteredScreen(8);
  std::atomic<bool> aborted{false};
  DHPDEV pdev = nullptr;
  PFN_DrvRealizeBrush realize = nullptr;
};

struct EngineSurface {
  SURFOBJ so{};
  std::vector<BYTE> ownedBits;
  FLONG hooks = 0;
  bool banding = false;
};

// Live-object lookups; null when the handle or pointer names nothing alive.
EngineSurface* FindSurface(HSURF surface);
EngineSurface* FindSurface(const SURFOBJ* so);
EngineDevice* FindDevice(HDEV hdev);
// The device a surface draws for: its own, else the thread's current device (DeviceScope).
EngineDevice* DeviceFor(const SURFOBJ* so);

}  // namespace marvo::gdi::detail
