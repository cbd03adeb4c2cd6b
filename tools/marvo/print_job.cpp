#include "print_job.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "base/error_text.h"
#include "base/le.h"
#include "base/utf16.h"
#include "common/install_layout.h"
#include "common/paper_tables.h"
#include "interrupt.h"
#include "platform/resources.h"
#include "setup/registration.h"

namespace marvo::cli {
namespace {

// The rendering library: $MARVO_DRIVER_LIBRARY when set (the device context reads it), else the
// file the printer's driver names, else where Marvodr is installed or built.
std::string RenderingLibrary(HANDLE printer) {
  using install::Deliverable;
  if (const char* chosen = std::getenv("MARVO_DRIVER_LIBRARY"); chosen && *chosen) return {};
  std::string looked;
  if (const auto driver = spooler::GetPrinterDriver(printer); driver && !driver->driverPath.empty()) {
    const std::filesystem::path named = Utf16ToUtf8(driver->driverPath);
    std::error_code error;
    if (std::filesystem::is_regular_file(named, error)) return named.string();
    looked = named.string() + ", ";
  }
  std::string installed;
  if (const auto file = install::Locate(Deliverable::Marvodr, &installed)) return file->string();
  throw std::runtime_error("the rendering library " + std::string(install::FileName(Deliverable::Marvodr)) +
                           " is not installed (looked for " + looked + installed +
                           "; MARVO_DRIVER_LIBRARY names another)");
}

// Run from the build tree, with nothing installed, the driver's resource library (the settings
// pages' texts and papers) goes where the installer puts it, as a driver's files go into the driver
// folder when the driver is added. Best effort: what still lacks it says so.
void ProvideResourceLibrary() {
  namespace fs = std::filesystem;
  const auto built = install::BuildTreeFile(install::Deliverable::Marvorc);
  const fs::path installed = install::InstalledFiles(install::Deliverable::Marvorc).front();
  std::error_code error;
  if (!built || fs::exists(installed, error)) return;
  fs::create_directories(installed.parent_path(), error);
  // Copied beside and renamed, so no other process loads half a library.
  const fs::path partial = installed.string() + "." + std::to_string(::getpid()) + ".part";
  if (fs::copy_file(*built, partial, fs::copy_options::overwrite_existing, error)) fs::rename(partial, installed, error);
  fs::remove(partial, error);
}

}  // namespace

void AddDefaultPrinterIfMissing(const std::string& name) {
  if (EqualsNoCase(Utf8ToUtf16(name), registration::kPrinterName) && !registration::EnsureDefaultPrinter()) {
    throw std::runtime_error("cannot add the printer \"" + name + "\": " + LastErrorText());
  }
}

PrinterHandle OpenCommandPrinter(const std::string& name, uint32_t access) {
  AddDefaultPrinterIfMissing(name);
  PrinterHandle printer = OpenPrinterByName(Utf8ToUtf16(name).c_str(), access);
  if (!printer) throw std::runtime_error("cannot open the printer \"" + name + "\": " + LastErrorText());
  return printer;
}

PrinterSession::PrinterSession(const std::string& name) : name_(name) {
  handle_ = OpenCommandPrinter(name);
  ProvideResourceLibrary();
  const auto info = spooler::GetPrinterInfo2(handle_.get());
  if (!info) throw std::runtime_error("cannot read the printer \"" + name + "\": " + LastErrorText());
  info_ = *info;
}

std::vector<PaperEntry> PrinterSession::Papers() const {
  if (auto papers = BuildPaperList(handle_.get(), PaperNames::With)) return std::move(*papers);
  // Without an installed resource library the built-in papers take their names from the one in the
  // build tree, when there is one; they keep their codes in any case.
  auto papers = BuildPaperList(handle_.get(), PaperNames::Without);
  if (!papers) throw std::runtime_error("cannot read the paper list of \"" + name_ + "\": " + LastErrorText());
  const auto built = install::BuildTreeFile(install::Deliverable::Marvorc);
  if (const auto names = built ? platform::ResourceLibrary::Load(*built) : std::nullopt) {
    for (PaperEntry& paper : *papers) {
      const auto builtIn = FindBuiltInPaper(static_cast<int>(paper.code));
      if (!builtIn || !paper.name.empty()) continue;
      paper.name = names->String(builtIn->nameId, 32).value_or(u"");
    }
  }
  return std::move(*papers);
}

std::unique_ptr<gdi::DeviceContext> PrinterSession::OpenDevice(const PrintSettings& record, int descriptor) const {
  gdi::DeviceContextOptions options;
  options.libraryPath = RenderingLibrary(handle_.get());
  options.printerName = info_.printerName;
  const auto bytes = BytesOf(record);
  options.settings.assign(bytes.begin(), bytes.end());
  options.printer = handle_.get();
  options.port = InterruptibleJobPort(gdi::SpoolerJobPort(handle_.get(), descriptor));
  std::string error;
  auto dc = gdi::DeviceContext::Create(std::move(options), &error);
  if (!dc) throw std::runtime_error("cannot start printing on \"" + name_ + "\": " + error);
  return dc;
}

}  // namespace marvo::cli
