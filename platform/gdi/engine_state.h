#pragma once
// The engine's private records behind the handles, shared by its object and drawing files.
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gdi/ddi.h"
#include "platform/gdi/halftone.h"

namespace marvo::gdi::detail {

struct EngineDevice {
  Screen screen = ClusteredScreen(8);
  std::atomic<bool> aborted{false};
  std::function<bool()> cancelled;  // the job's own cancel check, when the device has one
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
// The half-tone screen of that device (a clustered 8 x 8 screen when there is none).
const Screen& ScreenFor(const SURFOBJ* so);

// Whether pixel (x, y) of an 8 x 8 hatch cell of the style lies on a line.
bool HatchPixel(ULONG style, LONG x, LONG y);
// The style of an engine hatch brush; false for any other brush.
bool HatchStyleOf(const BRUSHOBJ* brush, ULONG* style);

}  // namespace marvo::gdi::detail
