#pragma once
// The language monitor library as the spooler loads it: found where it is installed (or else in the
// build tree), opened once per process and kept, and asked for its entry table with
// InitializePrintMonitor under the monitor's registry key.
#include <string>
#include <string_view>

#include "platform/ports/monitor.h"

namespace marvo::despooler {

inline constexpr std::u16string_view kMonitorsKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\";

// The named monitor's entry table, or null with the reason in *why (and the last error set).
const MONITOR* LanguageMonitor(std::u16string_view monitorName, std::string* why);

}  // namespace marvo::despooler
