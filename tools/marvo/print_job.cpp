#include "print_job.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "base/error_text.h"
#include "base/le.h"
#include "common/paper_tables.h"
#include "platform/resources.h"
#include "base/utf16.h"

namespace marvo::cli {
namespace {

constexpr char kLibraryFile[] = "libMarvodr.so";

// A folder of this program's installation (bin/ and lib/ side by side).
std::filesystem::path BesideProgram(const char* folder) {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self.parent_path().parent_path() / folder;
}

// The rendering library: $MARVO_DRIVER_LIBRARY when set (the device context reads it), else the
// file the printer's driver names, else the one installed beside this program (../lib).
std::string RenderingLibrary(HANDLE printer) {
  if (const char* chosen = std::getenv("MARVO_DRIVER_LIBRARY"); chosen && *chosen) return {};
  std::vector<std::filesystem::path> tried;
  if (const auto driver = spooler::GetPrinterDriver(printer); driver && !driver->driverPath.empty()) {
    tried.emplace_back(Utf16ToUtf8(driver->driverPath));
  }
  if (const auto lib = BesideProgram("lib"); !lib.empty()) tried.push_back(lib / kLibraryFile);
  std::error_code error;
  std::string looked;
  for (const auto& file : tried) {
    if (std::filesystem::is_regular_file(file, error)) return file.string();
    looked += (looked.empty() ? "" : ", ") + file.string();
  }
  throw std::runtime_error("the rendering library " + std::string(kLibraryFile) + " is not installed (looked for " +
                           looked + "; MARVO_DRIVER_LIBRARY names another)");
}

}  // namespace

PrinterSession::PrinterSession(const std::string& name) : name_(name) {
  const std::u16string wide = Utf8ToUtf16(name);
  if (EqualsNoCase(wide, spooler::kDefaultPrinterName) && !spooler::EnsureDefaultPrinter()) {
    throw std::runtime_error("cannot add the printer \"" + name + "\": " + LastErrorText());
  }
  if (!OpenPrinterW(wide.c_str(), &handle_, nullptr)) {
    throw std::runtime_error("cannot open the printer \"" + name + "\": " + LastErrorText());
  }
  const auto info = spooler::GetPrinterInfo2(handle_);
  if (!info) {
    const std::string why = LastErrorText();
    ClosePrinter(handle_);
    throw std::runtime_error("cannot read the printer \"" + name + "\": " + why);
  }
  info_ = *info;
}

PrinterSession::~PrinterSession() { ClosePrinter(handle_); }

std::vector<PaperEntry> PrinterSession::Papers() const {
  if (auto papers = BuildPaperList(handle_, PaperNames::With)) return std::move(*papers);
  // Without an installed resource library the built-in papers take their names from the one
  // beside this program, when there is one; they keep their codes in any case.
  auto papers = BuildPaperList(handle_, PaperNames::Without);
  if (!papers) throw std::runtime_error("cannot read the paper list of \"" + name_ + "\": " + LastErrorText());
  if (const auto names = platform::ResourceLibrary::Load(BesideProgram("lib"))) {
    for (PaperEntry& paper : *papers) {
      const auto builtIn = FindBuiltInPaper(static_cast<int>(paper.code));
      if (!builtIn || !paper.name.empty()) continue;
      paper.name = names->String(builtIn->nameId, 32).value_or(u"");
    }
  }
  return std::move(*papers);
}

std::unique_ptr<gdi::DeviceContext> PrinterSession::OpenDevice(const PrintSettings& record) const {
  gdi::DeviceContextOptions options;
  options.libraryPath = RenderingLibrary(handle_);
  options.printerName = info_.printerName;
  const auto bytes = BytesOf(record);
  options.settings.assign(bytes.begin(), bytes.end());
  options.printer = handle_;
  std::string error;
  auto dc = gdi::DeviceContext::Create(std::move(options), &error);
  if (!dc) throw std::runtime_error("cannot start printing on \"" + name_ + "\": " + error);
  return dc;
}

}  // namespace marvo::cli
