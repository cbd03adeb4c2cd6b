// Where the spooler loads a driver's libraries from, and the printer events it sends the driver's
// configuration library.
#include <dlfcn.h>

#include <filesystem>

#include "base/utf16.h"
#include "platform/module_file.h"
#include "platform/spooler/printer_access.h"

namespace marvo::spooler {
namespace fs = std::filesystem;
namespace {
using PrinterEventEntry = int32_t (*)(const char16_t* printerName, int32_t event, uint32_t flags, intptr_t param);

}  // namespace

std::optional<fs::path> DriverFileToLoad(HANDLE printer, std::u16string DriverInfo::*file) {
  const auto driver = GetPrinterDriver(printer);
  if (!driver || ((*driver).*file).empty()) return std::nullopt;
  const fs::path named = Utf16ToUtf8((*driver).*file);
  std::error_code ec;
  if (fs::is_regular_file(named, ec)) return named;
  const fs::path beside =
      platform::ModuleFile(reinterpret_cast<const void*>(&DriverFileToLoad)).parent_path() / named.filename();
  if (fs::is_regular_file(beside, ec)) return beside;
  return std::nullopt;
}

bool SendPrinterEvent(HANDLE printer, int32_t event) {
  const auto handle = FindPrinterHandle(printer);
  const auto library = handle ? DriverFileToLoad(printer, &DriverInfo::configFile) : std::nullopt;
  if (!library) return true;  // a driver without a configuration library has no events to hear
  // Kept loaded once loaded, as the spooler keeps a driver's libraries: they hold process-wide state.
  void* module = dlopen(library->c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  const auto entry = module ? reinterpret_cast<PrinterEventEntry>(dlsym(module, "DrvPrinterEvent")) : nullptr;
  const bool answered = !entry || entry(handle->name.c_str(), event, 0, 0) != 0;
  if (module) dlclose(module);
  return answered;
}

}  // namespace marvo::spooler
