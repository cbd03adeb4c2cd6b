// marvo print: prints documents (PDF, PNG, PBM, PGM) on a printer through the application device
// context, into the printer's queue or straight into a file.
#include <filesystem>
#include <iostream>

#include "args.h"
#include "base/error_text.h"
#include "base/utf16.h"
#include "command.h"
#include "despool_job.h"
#include "documents.h"
#include "print_job.h"
#include "print_options.h"

namespace marvo::cli {
namespace {

constexpr std::string_view kUsage =
    "print [--printer NAME] [-o FILE] [--document-name TEXT] [--settings FILE] [--paper NAME|CODE]\n"
    "             [--width 0.1MM --length 0.1MM] [--orientation portrait|landscape] [--resolution 300|600|1200]\n"
    "             [--copies N] [--collate] [--reverse] [--duplex none|manual|long|short] [--media KIND]\n"
    "             [--source auto|tray1] [--scale 25-400] [--density 0-4] [--toner-save] [--negative] [--mirror]\n"
    "             [--rotate180] [--nup 1|2|4|9] [--order right-down|down-right|left-down|down-left]\n"
    "             [--border none|solid|dashed] [--poster] [--watermark-text TEXT | --watermark-bitmap FILE]\n"
    "             [--watermark-first-page] [--watermark-at X,Y] [--watermark-font NAME] [--watermark-size PT]\n"
    "             [--watermark-angle DEG] [--watermark-darkness 20|40|60|80|100]\n"
    "             [--watermark-style normal|bold|italic|bold-italic] FILE...";

int Run(std::span<const std::string> words) {
  auto valued = SettingsValueOptions();
  valued.insert({"--printer", "-o", "--document-name"});
  Args args(words, valued, SettingsFlagOptions());
  if (!args.Error().empty()) {
    Fail(args.Error());
    return Usage(kUsage);
  }
  if (args.Positional().empty()) return Usage(kUsage);

  PrinterSession printer(args.Value("--printer").value_or(kDefaultPrinter));
  const PrintSettings record = BuildSettings(args, printer.Info().driverName, printer.Info().devMode, printer.Papers());
  const std::vector<Document> documents = OpenDocuments(args.Positional());
  const std::string output = args.Value("-o").value_or("");
  const std::string name =
      args.Value("--document-name").value_or(std::filesystem::path(args.Positional().front()).filename().string());

  auto dc = printer.OpenDevice(record);
  if (!dc->StartDoc(Utf8ToUtf16(name), Utf8ToUtf16(output))) {
    return Fail("cannot start the job on \"" + printer.Name() + "\": " + LastErrorText());
  }
  const auto rendered = [](const Document& document, int page, int pages) {
    std::cerr << "marvo: " << document.file << ": page " << page << " of " << pages << " rendered\n";
  };
  if (!PrintPages(*dc, documents, rendered)) {
    const std::string why = LastErrorText();
    dc->AbortDoc();
    return Fail("printing \"" + name + "\" failed: " + why + "; nothing was printed");
  }
  if (!dc->EndDoc()) return Fail("printing \"" + name + "\" failed: " + LastErrorText() + "; nothing was printed");
  if (output.empty()) {
    std::cerr << "marvo: job " << dc->JobId() << " \"" << name << "\" spooled on " << printer.Name() << '\n';
    return SendToPrinter(printer.Name(), dc->JobId());
  } else {
    std::cerr << "marvo: wrote " << output << '\n';
  }
  return 0;
}

const Registrar reg({"print", kUsage, "print PDF, PNG, PBM or PGM files on a printer or into a file", &Run});

}  // namespace
}  // namespace marvo::cli
