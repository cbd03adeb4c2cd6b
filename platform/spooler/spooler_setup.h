#pragma once
// What an installer registers with the spooler besides drivers and printers: language monitors,
// print processors, and each user's default printer. Kept in the registry where the spooler keeps
// them on Windows:
//   SYSTEM\CurrentControlSet\Control\Print\Monitors\<monitor>                 value "Driver"
//   SYSTEM\CurrentControlSet\Control\Print\Environments\<env>\Print Processors\<name>  value "Driver"
//   (user hive) Software\Microsoft\Windows NT\CurrentVersion\Windows          value "Device"
// Adding and deleting monitors and processors needs a print administrator (ERROR_ACCESS_DENIED);
// the default printer is the calling user's own.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <optional>

#include "platform/spooler/spooler.h"

constexpr uint32_t ERROR_UNKNOWN_PRINT_MONITOR = 3000;
constexpr uint32_t ERROR_UNKNOWN_PRINTPROCESSOR = 1798;
constexpr uint32_t ERROR_PRINT_PROCESSOR_ALREADY_INSTALLED = 3005;
constexpr uint32_t ERROR_PRINT_MONITOR_ALREADY_INSTALLED = 3006;

namespace marvo::spooler {

inline constexpr std::u16string_view kMonitorsKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors";

// Registers a language monitor; ERROR_PRINT_MONITOR_ALREADY_INSTALLED when one of that name is.
struct MonitorInfo {
  std::u16string name;
  std::u16string environment;  // empty: the default environment
  std::u16string dllName;
};
bool AddMonitor(const MonitorInfo& info);
std::optional<std::vector<std::u16string>> EnumMonitors();
// The registered monitors' names, in name order.
bool DeleteMonitor(std::u16string_view name);  // ERROR_UNKNOWN_PRINT_MONITOR when there is none

bool AddPrintProcessor(std::u16string_view environment, std::u16string_view library, std::u16string_view name);
bool DeletePrintProcessor(std::u16string_view environment, std::u16string_view name);
std::optional<std::vector<std::u16string>> EnumPrintProcessors(std::u16string_view environment);

// The user's default printer; nothing (ERROR_FILE_NOT_FOUND) when there is none.
std::optional<std::u16string> DefaultPrinter();
// Makes an existing printer the user's default (ERROR_INVALID_PRINTER_NAME otherwise).
bool SetDefaultPrinter(std::u16string_view printer);

}  // namespace marvo::spooler
