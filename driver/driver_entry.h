#pragma once
// The rendering library's entry points: enabling the driver hands the engine the table of hooks.
#include "platform/gdi/ddi.h"

namespace marvo::driver {

inline constexpr ULONG kDriverVersion = DDI_DRIVER_VERSION;

BOOL EnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* data);
BOOL QueryDriverInfo(DWORD mode, void* buffer, DWORD size, DWORD* needed);
void DisableDriver();

}  // namespace marvo::driver
