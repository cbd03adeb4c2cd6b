// marvo print: prints documents (PDF, PNG, JPEG, PBM, PGM) on a printer through the application device
// context, into the printer's queue or straight into a file. "-" reads a document from standard
// input or writes the job stream to standard output.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <variant>

#include "base/error_text.h"
#include "base/utf16.h"
#include "command.h"
#include "despool_job.h"
#include "interrupt.h"
#include "options.h"
#include "page_ranges.h"
#include "print_job.h"
#include "print_options.h"
#include "std_streams.h"
#include "tools/inputs/image_file.h"
#include "tools/inputs/pdf_document.h"

namespace marvo::cli {
namespace {

// A document to print: a PDF's pages or one image.
struct Document {
  std::string file;  // as the user knows it, for messages
  std::variant<std::shared_ptr<inputs::PdfDocument>, inputs::Image> content;

  int Pages() const {
    const auto* pdf = std::get_if<std::shared_ptr<inputs::PdfDocument>>(&content);
    return pdf ? (*pdf)->Pages() : 1;
  }
};

constexpr char kStandardInput[] = "-";

bool IsPdf(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  char magic[5] = {};
  in.read(magic, sizeof magic);
  return in && std::string_view(magic, sizeof magic) == "%PDF-";
}

// Throws, with the system's reason, when the file cannot be read as a document.
void CheckReadable(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) errno = EISDIR;
  const int error = errno;
  if (fd >= 0) ::close(fd);
  if (fd < 0 || S_ISDIR(info.st_mode)) throw std::runtime_error(file + ": " + std::strerror(error));
}

// Every document opens before anything prints, so a bad file stops the job before it starts.
// Standard input is kept in the scratch folder first: the document readers seek.
std::vector<Document> OpenDocuments(const std::vector<std::string>& names, const ScratchFolder& scratch) {
  std::vector<Document> documents;
  for (const std::string& name : names) {
    std::string file = name;
    if (name == kStandardInput) {
      file = (scratch.Path() / "stdin").string();
      SaveStandardInput(file);
    }
    CheckReadable(file);
    const std::string shown = name == kStandardInput ? "standard input" : file;
    std::string error;
    if (IsPdf(file)) {
      auto pdf = inputs::PdfDocument::Open(file, &error);
      if (!pdf) throw std::runtime_error(error);
      documents.push_back({shown, std::move(pdf)});
    } else {
      auto image = inputs::LoadImage(file, &error);
      if (!image) throw std::runtime_error(error);
      documents.push_back({shown, std::move(image)});
    }
  }
  return documents;
}

// Prints the documents' pages that `selected` names, counted through the whole job; false (the
// last error set) when a page fails.
bool PrintPages(gdi::DeviceContext& dc, const std::vector<Document>& documents, const PageRanges& selected) {
  const GDIINFO& caps = dc.Caps();
  const inputs::PagePlacement placement{static_cast<double>(caps.ulLogPixelsX),
                                        static_cast<double>(caps.ulLogPixelsY), caps.ptlPhysOffset};
  SetLastError(ERROR_SUCCESS);  // a failure's reason is its own, not an earlier call's
  int number = 0;
  for (const Document& document : documents) {
    for (int i = 0; i < document.Pages(); ++i) {
      if (!selected.Contains(++number)) continue;
      if (!dc.StartPage()) return false;
      if (const auto* pdf = std::get_if<std::shared_ptr<inputs::PdfDocument>>(&document.content)) {
        if (!dc.Record((*pdf)->PageCommand(i, placement))) return false;
      } else {
        // An image prints one pixel a dot, its top-left corner at the printable area's.
        const auto& image = std::get<inputs::Image>(document.content);
        if (!dc.DrawImage(image, RECTL{0, 0, image->Width(), image->Height()})) return false;
      }
      if (!dc.EndPage()) return false;
      std::cerr << "marvo: " << document.file << ": page " << i + 1 << " of " << document.Pages() << " rendered\n";
    }
  }
  return true;
}

// The pages of the job that --pages selects; throws when it selects none of them.
void CheckSelection(const std::vector<Document>& documents, const PageRanges& selected, const std::string& text) {
  int pages = 0;
  for (const Document& document : documents) pages += document.Pages();
  for (int page = 1; page <= pages; ++page) {
    if (selected.Contains(page)) return;
  }
  throw std::runtime_error("--pages " + text + " selects none of the job's " + std::to_string(pages) +
                           (pages == 1 ? " page" : " pages"));
}

struct Options {
  std::vector<std::string> files;
  std::string printer = kDefaultPrinter;
  std::string output;
  std::string documentName;
  std::string pages;
};

int Run(const CLI::App& command, const Options& o) {
  if (std::count(o.files.begin(), o.files.end(), kStandardInput) > 1) {
    throw UsageError("standard input (-) can be read only once");
  }
  PrinterSession printer(o.printer);
  const PrintSettings record =
      BuildSettings(command, printer.Info().driverName, printer.Info().devMode, printer.Papers());
  const ScratchFolder scratch;
  const std::vector<Document> documents = OpenDocuments(o.files, scratch);
  const PageRanges selected = o.pages.empty() ? PageRanges() : *PageRanges::Parse(o.pages);
  CheckSelection(documents, selected, o.pages);
  const JobOutput output(o.output);
  const std::string& first = o.files.front();
  const std::string name = !o.documentName.empty()       ? o.documentName
                           : first == kStandardInput ? std::string("stdin")
                                                     : std::filesystem::path(first).filename().string();

  CatchInterrupts();
  auto dc = printer.OpenDevice(record);
  if (!dc->StartDoc(Utf8ToUtf16(name), Utf8ToUtf16(o.output.empty() ? "" : output.File()))) {
    return Fail("cannot start the job on \"" + printer.Name() + "\": " + LastErrorText());
  }
  if (!PrintPages(*dc, documents, selected) || Interrupted()) {
    const std::string why = LastErrorText();
    dc->AbortDoc();
    if (const int signal = Interrupted()) {
      Fail("interrupted; nothing was printed");
      return 128 + signal;
    }
    return Fail("printing \"" + name + "\" failed: " + why + "; nothing was printed");
  }
  if (!dc->EndDoc()) return Fail("printing \"" + name + "\" failed: " + LastErrorText() + "; nothing was printed");
  if (o.output.empty()) {
    // The job's id on standard output, as lp gives it; how it goes on standard error.
    std::cout << "request id is " << printer.Name() << "-" << dc->JobId() << " (" << documents.size()
              << (documents.size() == 1 ? " file" : " files") << ")" << std::endl;
    std::cerr << "marvo: job " << dc->JobId() << " \"" << name << "\" spooled on " << printer.Name() << '\n';
    return SendToPrinter(printer.Name(), dc->JobId());
  }
  output.Finish();
  std::cerr << "marvo: wrote " << output.Name() << '\n';
  return 0;
}

Action Define(CLI::App& command) {
  auto o = std::make_shared<Options>();
  command
      .add_option("FILE", o->files, "the documents to print: PDF, PNG, JPEG, PBM or PGM; - reads standard input")
      ->required();
  command.add_option("--pages", o->pages, "print only these pages of the job, e.g. 1-3,7 or 5-")
      ->type_name("LIST")
      ->check(CLI::Validator(
          [](std::string& text) -> std::string {
            return PageRanges::Parse(text) ? "" : "'" + text + "' is not allowed: it takes pages and ranges such "
                                                              "as 1-3,7 or 5-, counted from 1";
          },
          ""));
  AddPrinterOption(command, o->printer);
  AddOutputOption(command, o->output,
                  "write the job stream into FILE instead of the printer's queue; - writes standard output");
  command.add_option("--document-name", o->documentName, "the job's name (default: the first file's name)")
      ->type_name("TEXT");
  AddSettingsOptions(command);
  return [o, &command] { return Run(command, *o); };
}

const Registrar reg({"print", "print PDF, PNG, JPEG, PBM or PGM files on a printer or into a file", &Define});

}  // namespace
}  // namespace marvo::cli
