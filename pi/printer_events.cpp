#include "pi/printer_events.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>

#include "base/file_io.h"
#include "base/last_error.h"
#include "base/utf16.h"
#include "common/install_layout.h"
#include "platform/profile.h"
#include "setup/registration.h"

namespace marvo::pi {
namespace fs = std::filesystem;
namespace {

// Set by the first cache-refresh event and never cleared: a spooler that refreshes its cache runs
// for a connection, not for the machine the relay serves.
std::atomic<bool> g_cacheRefreshed{false};

constexpr uint8_t kUtf16ByteOrderMark[] = {0xFF, 0xFE};

// The default watermark list, written key by key in this order.
struct DefaultKey {
  std::u16string_view section, key, value;
};
constexpr DefaultKey kDefaultWatermarks[] = {
    {u"Watermarks", u"NumberOfItems", u"3"},
    {u"OverlayFiles", u"NumberOfItems", u"1"},
    {u"Item0", u"Name", u"(none)"},
    {u"Item0", u"Watermark", u""},
    {u"Item1", u"Name", u"Watermark"},
    {u"Item1", u"Watermark", u"|0|Watermark|25|Arial|72|0|0|0|0|3|45"},
    {u"Item2", u"Name", u"Confidential"},
    {u"Item2", u"Watermark", u"|0|Confidential|25|Arial|72|0|0|0|0|3|45"},
};

fs::path SharedFile(std::string_view name) { return install::SharedDataFolder() / name; }

// The size of a regular file under the name (never following a link), or nothing.
std::optional<uint64_t> RegularFileSize(const fs::path& file) {
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(info.st_size);
}

std::optional<std::u16string> DriverOf(std::u16string_view printerName) {
  const auto printers = spooler::EnumPrinterInfo2();
  if (!printers) return std::nullopt;
  for (const auto& printer : *printers) {
    if (EqualsNoCase(printer.printerName, printerName)) return printer.driverName;
  }
  return std::nullopt;
}

// Whether a printer other than `printerName` uses the same driver, and so the same shared files.
bool DriverSharedWithAnotherPrinter(std::u16string_view printerName) {
  const auto driver = DriverOf(printerName);
  const auto printers = spooler::EnumPrinterInfo2();
  if (!driver || !printers) return false;
  return std::any_of(printers->begin(), printers->end(), [&](const spooler::PrinterInfo2& printer) {
    return !EqualsNoCase(printer.printerName, printerName) && EqualsNoCase(printer.driverName, *driver);
  });
}

bool InitializePrinter(const char16_t* printerName, bool cacheRefresh, const SessionServices& services) {
  if (cacheRefresh) g_cacheRefreshed = true;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, cacheRefresh ? 0u : PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(printerName, &printer, &defaults)) return true;
  const auto info = spooler::GetPrinterInfo2(printer);
  if (!info || info->serverName.empty()) {
    PrepareSharedDataFolder();
    if (!g_cacheRefreshed && (!RegisterRelayAtLogon() || !StartRelayInSession(services))) {
      const uint32_t why = GetLastError();
      ClosePrinter(printer);
      SetLastError(why);
      return false;
    }
  }
  if (auto current = spooler::GetPrinterInfo2(printer)) {
    current->printProcessor = registration::kProcessorName;
    spooler::SetPrinterInfo2(printer, *current);  // failures here change nothing else
  }
  ClosePrinter(printer);
  return true;
}

bool DeletePrinterFiles(const char16_t* printerName) {
  // Another printer of this driver still uses the shared files and the relay: they stay.
  if (DriverSharedWithAnotherPrinter(printerName)) return true;
  std::error_code ignored;
  for (std::string_view name : {install::kWatermarkListFile, install::kExchangeFile, install::kSettingsCommandFile}) {
    fs::remove(SharedFile(name), ignored);
  }
  const fs::path folder = install::SharedDataFolder();
  fs::remove(folder, ignored);                // only when empty
  fs::remove(folder.parent_path(), ignored);  // likewise
  return UnregisterRelayAtLogon();
}

}  // namespace

void PrepareSharedDataFolder() {
  if (!install::EnsureSharedDataFolder()) return;
  CreateSharedFile(SharedFile(install::kSettingsCommandFile), {});
  const fs::path list = SharedFile(install::kWatermarkListFile);
  // A new list is a Unicode profile file from its first byte, so every key written stays UTF-16.
  CreateSharedFile(list, kUtf16ByteOrderMark);
  const auto size = RegularFileSize(list);
  if (!size || *size > kEmptyWatermarkListBytes) return;
  for (const DefaultKey& entry : kDefaultWatermarks) profile::Write(list, entry.section, entry.key, entry.value);
}

bool PrinterEvent(const char16_t* printerName, int32_t event, const SessionServices& services) {
  switch (event) {
    case PRINTER_EVENT_INITIALIZE: return InitializePrinter(printerName, false, services);
    case PRINTER_EVENT_CACHE_REFRESH: return InitializePrinter(printerName, true, services);
    case PRINTER_EVENT_DELETE: return DeletePrinterFiles(printerName ? printerName : u"");
    default: return true;
  }
}

bool UpgradePrinter(uint32_t level, const void* info) {
  const auto* upgrade = static_cast<const DRIVER_UPGRADE_INFO_1*>(info);
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  if (level != 1 || !upgrade || !upgrade->pPrinterName || !OpenPrinterW(upgrade->pPrinterName, &printer, &defaults)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  ClosePrinter(printer);
  return true;
}

int32_t DocumentEvent(uint32_t event) {
  const auto number = static_cast<uint16_t>(event);
  return number >= 1 && number <= 10 ? 1 : 0;
}

}  // namespace marvo::pi
