// marvo print: prints documents (PDF, PNG, PBM, PGM) on a printer through the application device
// context, into the printer's queue or straight into a file.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <variant>

#include "args.h"
#include "base/error_text.h"
#include "base/file_io.h"
#include "base/utf16.h"
#include "command.h"
#include "despool_job.h"
#include "print_job.h"
#include "print_options.h"
#include "tools/inputs/image_file.h"
#include "tools/inputs/pdf_document.h"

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

// A document to print: a PDF's pages or one image.
struct Document {
  std::string file;
  std::variant<std::shared_ptr<inputs::PdfDocument>, inputs::Image> content;
};

bool IsPdf(const std::string& file) {
  if (CheckRegularFile(file)) return false;  // the image reader says why, without waiting on a FIFO
  std::ifstream in(file, std::ios::binary);
  char magic[5] = {};
  in.read(magic, sizeof magic);
  return in && std::string_view(magic, sizeof magic) == "%PDF-";
}

// Every document opens before anything prints, so a bad file stops the job before it starts.
std::vector<Document> OpenDocuments(const std::vector<std::string>& files) {
  std::vector<Document> documents;
  for (const std::string& file : files) {
    std::string error;
    if (IsPdf(file)) {
      auto pdf = inputs::PdfDocument::Open(file, &error);
      if (!pdf) throw std::runtime_error(error);
      documents.push_back({file, std::move(pdf)});
    } else {
      auto image = inputs::LoadImage(file, &error);
      if (!image) throw std::runtime_error(error);
      documents.push_back({file, std::move(image)});
    }
  }
  return documents;
}

// Prints the documents' pages; false (the last error set) when a page fails.
bool PrintPages(gdi::DeviceContext& dc, const std::vector<Document>& documents) {
  const GDIINFO& caps = dc.Caps();
  const inputs::PagePlacement placement{static_cast<double>(caps.ulLogPixelsX),
                                        static_cast<double>(caps.ulLogPixelsY), caps.ptlPhysOffset};
  int printed = 0;
  SetLastError(ERROR_SUCCESS);  // a failure's reason is its own, not an earlier call's
  for (const Document& document : documents) {
    std::vector<std::unique_ptr<gdi::DrawCommand>> pages;
    if (const auto* pdf = std::get_if<std::shared_ptr<inputs::PdfDocument>>(&document.content)) {
      for (int i = 0; i < (*pdf)->Pages(); ++i) {
        if (!dc.StartPage() || !dc.Record((*pdf)->PageCommand(i, placement)) || !dc.EndPage()) return false;
        std::cerr << "marvo: " << document.file << ": page " << i + 1 << " of " << (*pdf)->Pages() << " rendered\n";
        ++printed;
      }
      continue;
    }
    // An image prints one pixel a dot, its top-left corner at the printable area's.
    const auto& image = std::get<inputs::Image>(document.content);
    const RECTL at{0, 0, image->Width(), image->Height()};
    if (!dc.StartPage() || !dc.DrawImage(image, at) || !dc.EndPage()) return false;
    std::cerr << "marvo: " << document.file << ": page 1 of 1 rendered\n";
    ++printed;
  }
  return printed > 0 || (SetLastError(ERROR_INVALID_DATA), false);
}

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
  if (!PrintPages(*dc, documents)) {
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
