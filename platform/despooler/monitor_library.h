#pragma once
// The language monitor library as the spooler loads it: found by file name in the system folder,
// in the printer-driver folder or in the library folder beside the running program, opened once per
// process and kept, and asked for its entry table with InitializePrintMonitor under the monitor's
// registry key.
#include <string>
#include <string_view>

#include "platform/ports/monitor.h"

namespace marvo::despooler {

inline constexpr char kLanguageMonitorFile[] = "libMarvolm.so";
inline constexpr std::u16string_view kMonitorsKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\";

// The named monitor's entry table, or null with the reason in *why (and the last error set).
const MONITOR* LanguageMonitor(std::u16string_view monitorName, std::string* why);

}  // namespace marvo::despooler
