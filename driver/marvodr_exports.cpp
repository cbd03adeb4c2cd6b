// Marvodr: the exported entry points of the rendering library. The engine finds every other hook
// through the table DrvEnableDriver hands it.
#include "base/entry_guard.h"
#include "driver/driver_entry.h"

#define MARVODR_EXPORT extern "C" __attribute__((visibility("default")))

MARVODR_EXPORT BOOL DrvEnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* data) {
  return marvo::GuardedEntry<&marvo::driver::EnableDriver>(engineVersion, size, data);
}

MARVODR_EXPORT BOOL DrvQueryDriverInfo(DWORD mode, void* buffer, DWORD size, DWORD* needed) {
  return marvo::GuardedEntry<&marvo::driver::QueryDriverInfo>(mode, buffer, size, needed);
}

MARVODR_EXPORT void DrvDisableDriver() { marvo::GuardedEntry<&marvo::driver::DisableDriver>(); }
