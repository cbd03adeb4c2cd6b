/*
 * Finds a printer's rendering library by trying an environment override, then the driver path the
 * spooler reports, then the library beside the program, and returns the first that exists as a
 * regular file.
 */
#include "statusmon/infopage/rendering_library.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "base/utf16.h"
#include "platform/despooler/program_folder.h"
#include "platform/spooler/spooler.h"

namespace marvo::statusmon {
namespace fs = std::filesystem;

std::optional<std::string> RenderingLibrary(std::u16string_view printer, std::string* why) {
  // A set but empty variable counts as unset; a set one is returned without checking that its file
  // exists.
  if (const char* chosen = std::getenv("MARVO_DRIVER_LIBRARY"); chosen && *chosen) return std::string(chosen);
  std::vector<fs::path> candidates;
  HANDLE handle = nullptr;
  if (OpenPrinterW(std::u16string(printer).c_str(), &handle, nullptr)) {
    if (const auto driver = spooler::GetPrinterDriver(handle); driver && !driver->driverPath.empty())
      candidates.emplace_back(Utf16ToUtf8(driver->driverPath));
    ClosePrinter(handle);
  }
  candidates.push_back(despooler::ProgramFolder().parent_path() / "lib" / "libMarvodr.so");
  std::string looked;
  for (const fs::path& file : candidates) {
    std::error_code error;
    if (fs::is_regular_file(file, error)) return file.string();
    looked += (looked.empty() ? "" : ", ") + file.string();
  }
  *why = "the rendering library is not installed (looked for " + looked + ")";
  return std::nullopt;
}

}  // namespace marvo::statusmon
