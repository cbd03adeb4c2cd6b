// marvo print: prints documents (PDF, PNG, PBM, PGM) on a printer through the application device
// context, into the printer's queue or straight into a file.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <variant>

#include "base/error_text.h"
#include "base/utf16.h"
#include "command.h"
#include "despool_job.h"
#include "options.h"
#include "print_job.h"
#include "print_options.h"
#include "tools/inputs/image_file.h"
#include "tools/inputs/pdf_document.h"

namespace marvo::cli {
namespace {

// A document to print: a PDF's pages or one image.
struct Document {
  std::string file;
  std::variant<std::shared_ptr<inputs::PdfDocument>, inputs::Image> content;
};

bool IsPdf(const std::string& file) {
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

struct Options {
  std::vector<std::string> files;
  std::string printer = kDefaultPrinter;
  std::string output;
  std::string documentName;
};

int Run(const CLI::App& command, const Options& o) {
  PrinterSession printer(o.printer);
  const PrintSettings record =
      BuildSettings(command, printer.Info().driverName, printer.Info().devMode, printer.Papers());
  const std::vector<Document> documents = OpenDocuments(o.files);
  const std::string& output = o.output;
  const std::string name =
      o.documentName.empty() ? std::filesystem::path(o.files.front()).filename().string() : o.documentName;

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
  }
  std::cerr << "marvo: wrote " << output << '\n';
  return 0;
}

Action Define(CLI::App& command) {
  auto o = std::make_shared<Options>();
  command.add_option("FILE", o->files, "the documents to print: PDF, PNG, PBM or PGM")->required();
  AddPrinterOption(command, o->printer);
  AddOutputOption(command, o->output, "write the job stream into FILE instead of the printer's queue");
  command.add_option("--document-name", o->documentName, "the job's name (default: the first file's name)")
      ->type_name("TEXT");
  AddSettingsOptions(command);
  return [o, &command] { return Run(command, *o); };
}

const Registrar reg({"print", "print PDF, PNG, PBM or PGM files on a printer or into a file", &Define});

}  // namespace
}  // namespace marvo::cli
