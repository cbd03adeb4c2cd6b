// marvo properties: opens a printer's settings pages, in a window or driven by a script. The
// document pages edit a settings record: the one given with --in (else the printer's default),
// written to --out when the user presses OK or Apply (and kept when Cancel follows an Apply);
// without --out the result becomes the printer's default settings, which `marvo print` starts from.
// --device opens the printer's own (device) settings instead.
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include "base/error_text.h"
#include "base/file_io.h"
#include "base/utf16.h"
#include "command.h"
#include "despool_job.h"
#include "common/printer_handle.h"
#include "pi/property_sheets.h"
#include "platform/dialog/front_end.h"
#include "platform/dialog/scripted_front_end.h"
#include "platform/known_folders.h"
#include "print_job.h"
#include "record_file.h"

namespace marvo::cli {
namespace {

// Why the sheets could not be shown, from the last error.
std::string SheetError() {
  switch (GetLastError()) {
    case ERROR_MOD_NOT_FOUND:
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_RESOURCE_DATA_NOT_FOUND:
      return "the printer's resource library libMarvorc.so is not installed in " +
             (platform::KnownFolder(platform::Folder::PrinterDriver) / "3").string() + " (the installer puts it there)";
    case ERROR_NOT_SUPPORTED: return "these settings pages are not available yet";
    case ERROR_CANCELLED: return "the named settings could not be prepared";
    default: return LastErrorText();
  }
}

// Where the script comes from: a file, or standard input for "-".
std::istream& OpenScript(const std::string& name, std::ifstream& file) {
  if (name == "-") return std::cin;
  file.open(name);
  if (!file) throw std::runtime_error("cannot read the script " + name);
  return file;
}

struct Options {
  std::string printer = kDefaultPrinter;
  std::optional<std::string> in, out, script;
  bool device = false;
};

int Run(const Options& o) {
  const bool device = o.device;
  std::optional<std::vector<uint8_t>> input;
  if (const auto& in = o.in) {
    input = ReadRecord(*in);
    if (SpecVersionOf(*ReadHeader(*input)) == 0) {
      return Fail(*in + ": the record's device-mode version is unknown (dmSize " +
                  std::to_string(ReadHeader(*input)->size) + ", dmSpecVersion 0)");
    }
  }

  std::ifstream scriptFile;
  std::unique_ptr<dialog::ScriptedFrontEnd> scripted;
  std::unique_ptr<dialog::FrontEnd> window;
  if (const auto& script = o.script) {
    scripted = std::make_unique<dialog::ScriptedFrontEnd>(OpenScript(*script, scriptFile), std::cout);
  } else {
    std::string why;
    window = dialog::LoadWindowFrontEnd(why);
    if (!window) return Fail("cannot open a window: " + why + " (--script drives the pages without one)");
  }
  dialog::ScopedFrontEnd frontEnd(scripted ? static_cast<dialog::FrontEnd&>(*scripted) : *window);

  PrinterSession printer(o.printer);
  const std::u16string printerName = printer.Info().printerName;
  const std::u16string title = printerName + (device ? u"" : u" Printing Preferences");
  const dialog::SheetOwner owner{title.c_str()};
  // A script that went wrong writes nothing: exit 2 with its line.
  auto scriptFailed = [&] {
    if (!scripted || scripted->Error().empty()) return false;
    std::cerr << "marvo: properties: " << scripted->Error() << " (nothing was written)\n";
    return true;
  };

  if (device) {
    // The printer's own settings change only on a handle with administer access; others see them.
    const PrinterHandle admin = OpenPrinterByName(printerName.c_str(), PRINTER_ALL_ACCESS);
    if (!admin) {
      std::cerr << "marvo: only a print administrator changes the device settings of \"" << printer.Name()
                << "\"; they are shown but not saved\n";
    }
    intptr_t shown = dialog::kSheetError;
    pi::PrinterProperties(&owner, admin ? admin.get() : printer.Handle(), &shown);
    if (scriptFailed()) return 2;
    if (shown == dialog::kSheetError) return Fail("cannot open the device settings of \"" + printer.Name() + "\": " + SheetError());
    return 0;
  }

  // Without --out the result is the printer's default record, which only its administrators change.
  const auto& out = o.out;
  uint32_t mode = pi::DM_PROMPT | pi::DM_COPY;
  if (!out && !OpenPrinterByName(printerName.c_str(), PRINTER_ALL_ACCESS)) {
    mode |= pi::DM_NOPERMISSION;
    std::cerr << "marvo: only a print administrator changes the default settings of \"" << printer.Name()
              << "\"; they are shown but not saved (--out FILE keeps a copy)\n";
  }
  std::vector<uint8_t> output(kRecordSize);
  const int32_t result = pi::DocumentProperties(&owner, printer.Handle(), printerName.c_str(), output.data(),
                                                input ? input->data() : nullptr, mode);
  if (scriptFailed()) return 2;
  if (result < 0) return Fail("cannot open the settings of \"" + printer.Name() + "\": " + SheetError());
  if (result != pi::IDOK_ANSWER || (mode & pi::DM_NOPERMISSION)) return 0;
  if (out) {
    WriteFileAtomically(*out, output);
    return 0;
  }
  spooler::PrinterInfo2 info = printer.Info();
  info.devMode = output;
  const PrinterHandle admin = OpenPrinterByName(printerName.c_str(), PRINTER_ALL_ACCESS);
  if (!admin || !spooler::SetPrinterInfo2(admin.get(), info)) {
    return Fail("cannot store the default settings of \"" + printer.Name() + "\": " + LastErrorText());
  }
  return 0;
}

Action Define(CLI::App& command) {
  auto o = std::make_shared<Options>();
  AddPrinterOption(command, o->printer);
  CLI::Option* device = command.add_flag("--device", o->device, "open the printer's device settings instead");
  command.add_option("--in", o->in, "the settings record the pages start from (default: the printer's)")
      ->type_name("FILE")
      ->excludes(device);
  command.add_option("--out", o->out, "write the record here on OK or Apply (default: the printer's default settings)")
      ->type_name("FILE")
      ->excludes(device);
  command.add_option("--script", o->script, "drive the pages by the script in FILE (- reads standard input)")
      ->type_name("FILE");
  return [o] { return Run(*o); };
}

const Registrar reg({"properties", "open a printer's settings pages (in a window, or driven by a script)", &Define});

}  // namespace
}  // namespace marvo::cli
