// Language monitors, print processors and the default printer, as registry keys and values.
#include "platform/spooler/spooler_setup.h"

#include <algorithm>

#include "base/utf16.h"
#include "platform/spooler/key_store.h"
#include "platform/spooler/printer_access.h"

namespace marvo::spooler {
namespace {

using registry::Hive;

constexpr std::u16string_view kDriverValue = u"Driver";
// Under this per-user key, the Device value holds the default printer.
constexpr std::u16string_view kWindowsKey = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";
constexpr std::u16string_view kDeviceValue = u"Device";

// A name must be a single path component. Empty names and names containing a backslash are
// refused, so a name cannot point at another key.
bool IsKeyName(std::u16string_view name) { return !name.empty() && name.find(u'\\') == std::u16string_view::npos; }

// An empty environment falls back to kDefaultEnvironment, so processors always sit under one named
// environment's "Print Processors" key.
std::u16string ProcessorsKey(std::u16string_view environment) {
  return registry::JoinPath(registry::JoinPath(kEnvironmentsKey, environment.empty() ? kDefaultEnvironment : environment),
                            u"Print Processors");
}

// A missing parent key reads as an empty list rather than an error. Other failures are reported
// and give nullopt.
std::optional<std::vector<std::u16string>> Subkeys(std::u16string_view path) {
  std::vector<std::u16string> names;
  const uint32_t status = registry::ListSubkeys(Hive::Machine, path, names);
  if (status == ERROR_FILE_NOT_FOUND) return names;
  if (!Report(status)) return std::nullopt;
  return names;
}

// Matching ignores case, so an existing "Foo" blocks adding "FOO".
bool Contains(const std::vector<std::u16string>& names, std::u16string_view name) {
  return std::any_of(names.begin(), names.end(), [&](const std::u16string& n) { return EqualsNoCase(n, name); });
}

}  // namespace

bool AddMonitor(const MonitorInfo& info) {
  // Each monitor is a subkey whose Driver value names its library; duplicates are found by listing
  // the existing subkeys.
  if (!IsKeyName(info.name) || info.dllName.empty()) return Report(ERROR_INVALID_PARAMETER);
  const auto monitors = EnumMonitors();
  if (!monitors) return false;
  if (Contains(*monitors, info.name)) return Report(ERROR_PRINT_MONITOR_ALREADY_INSTALLED);
  return Report(registry::SetValue(Hive::Machine, registry::JoinPath(kMonitorsKey, info.name), kDriverValue,
                                   registry::StringValue(info.dllName)));
}

std::optional<std::vector<std::u16string>> EnumMonitors() { return Subkeys(kMonitorsKey); }

bool DeleteMonitor(std::u16string_view name) {
  if (!IsKeyName(name)) return Report(ERROR_UNKNOWN_PRINT_MONITOR);
  const std::u16string key = registry::JoinPath(kMonitorsKey, name);
  if (!registry::KeyExists(Hive::Machine, key)) return Report(ERROR_UNKNOWN_PRINT_MONITOR);
  // Deletes the key together with all its subkeys and values.
  return Report(registry::DeleteTree(Hive::Machine, key));
}

bool AddPrintProcessor(std::u16string_view environment, std::u16string_view library, std::u16string_view name) {
  if (!IsKeyName(name) || library.empty()) return Report(ERROR_INVALID_PARAMETER);
  const auto processors = EnumPrintProcessors(environment);
  if (!processors) return false;
  if (Contains(*processors, name)) return Report(ERROR_PRINT_PROCESSOR_ALREADY_INSTALLED);
  return Report(registry::SetValue(Hive::Machine, registry::JoinPath(ProcessorsKey(environment), name), kDriverValue,
                                   registry::StringValue(library)));
}

bool DeletePrintProcessor(std::u16string_view environment, std::u16string_view name) {
  const std::u16string key = registry::JoinPath(ProcessorsKey(environment), name);
  // The key path is built first, but it is only used after the name passes IsKeyName.
  if (!IsKeyName(name) || !registry::KeyExists(Hive::Machine, key)) return Report(ERROR_UNKNOWN_PRINTPROCESSOR);
  return Report(registry::DeleteTree(Hive::Machine, key));
}

std::optional<std::vector<std::u16string>> EnumPrintProcessors(std::u16string_view environment) {
  return Subkeys(ProcessorsKey(environment));
}

// The value reads "printer,winspool,port" as the platform keeps it; the name is what comes before
// the first comma (printer names cannot hold one).
std::optional<std::u16string> DefaultPrinter() {
  registry::Value value;
  if (!Report(registry::QueryValue(Hive::User, kWindowsKey, kDeviceValue, value))) return std::nullopt;
  const auto text = registry::AsString(value);
  // The comma operator runs Report for its error and then returns nullopt. A value that is not a
  // string, or is empty, counts as not found.
  if (!text || text->empty()) return Report(ERROR_FILE_NOT_FOUND), std::nullopt;
  // "P,winspool,Ne00:" gives "P". With no comma, find returns npos and substr keeps the whole
  // text.
  return text->substr(0, text->find(u','));
}

bool SetDefaultPrinter(std::u16string_view printer) {
  HANDLE handle = nullptr;
  const std::u16string name(printer);
  // Opening the printer confirms that it exists and provides a handle for reading its port.
  if (name.empty() || !OpenPrinterW(name.c_str(), &handle, nullptr)) return Report(ERROR_INVALID_PRINTER_NAME);
  const auto info = GetPrinterInfo2(handle);
  // The handle is closed before the result is checked, so neither path leaves it open.
  ClosePrinter(handle);
  if (!info) return false;
  // The value is written in the form DefaultPrinter parses; a printer "P" on port "LPT1:" gives
  // "P,winspool,LPT1:".
  const std::u16string device = info->printerName + u",winspool," + info->portName;
  return Report(registry::SetValue(Hive::User, kWindowsKey, kDeviceValue, registry::StringValue(device)));
}

}  // namespace marvo::spooler
