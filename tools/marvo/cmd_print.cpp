// marvo print: prints documents (PDF, PostScript, EPS, PNG, JPEG, PBM, PGM) on a printer through
// the application device context, into the printer's queue or straight into a file. "-" reads a
// document from standard input or writes the job stream to standard output.
#include <algorithm>
#include <filesystem>
#include <iostream>

#include "base/error_text.h"
#include "base/utf16.h"
#include "command.h"
#include "despool_job.h"
#include "documents.h"
#include "interrupt.h"
#include "options.h"
#include "page_ranges.h"
#include "print_job.h"
#include "print_options.h"
#include "std_streams.h"

namespace marvo::cli {
namespace {

constexpr char kStandardInput[] = "-";

// Every document opens before anything prints, so a bad file stops the job before it starts.
// Standard input is kept in the scratch folder first: the document readers seek.
std::vector<Document> OpenNamedDocuments(const std::vector<std::string>& names, const ScratchFolder& scratch) {
  std::vector<std::string> files = names;
  const auto input = std::find(files.begin(), files.end(), kStandardInput);
  if (input != files.end()) {
    *input = (scratch.Path() / "stdin").string();
    SaveStandardInput(*input);
  }
  std::vector<Document> documents = OpenDocuments(files);
  if (input != files.end()) documents[input - files.begin()].file = "standard input";
  return documents;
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
  bool noFit = false;
};

int Run(const CLI::App& command, const Options& o) {
  if (std::count(o.files.begin(), o.files.end(), kStandardInput) > 1) {
    throw UsageError("standard input (-) can be read only once");
  }
  PrinterSession printer(o.printer);
  const PrintSettings record =
      BuildSettings(command, printer.Info().driverName, printer.Info().devMode, printer.Papers());
  const ScratchFolder scratch;
  const std::vector<Document> documents = OpenNamedDocuments(o.files, scratch);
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
    const std::string why = LastErrorText();
    if (!o.output.empty()) return Fail("cannot write " + output.Name() + ": " + why);
    return Fail("cannot start the job on \"" + printer.Name() + "\": " + why);
  }
  const auto rendered = [](const Document& document, int page, int pages) {
    std::cerr << "marvo: " << document.file << ": page " << page << " of " << pages << " rendered\n";
  };
  const auto wanted = [&selected](int page) { return selected.Contains(page); };
  // An orientation the user chose is kept for every page; otherwise pages turn to the sheet's.
  const inputs::PageFitting fitting{o.noFit ? inputs::Scaling::None : inputs::Scaling::Shrink,
                                    !Has(command, "--orientation")};
  if (!PrintPages(*dc, documents, rendered, wanted, fitting) || Interrupted()) {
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
      .add_option("FILE", o->files, "the documents to print: PDF, PostScript, EPS, PNG, JPEG, PBM or PGM; - reads standard input")
      ->required();
  command.add_option("--pages", o->pages, "print only these pages of the job, e.g. 1-3,7 or 5-")
      ->type_name("LIST")
      ->check(CLI::Validator(
          [](std::string& text) -> std::string {
            return PageRanges::Parse(text) ? "" : "'" + text + "' is not allowed: it takes pages and ranges such "
                                                              "as 1-3,7 or 5-, counted from 1";
          },
          ""));
  command.add_flag("--no-fit", o->noFit,
                   "print pages at their true size, also those larger than the printable area (which are "
                   "otherwise scaled down to fit it)");
  AddPrinterOption(command, o->printer);
  AddOutputOption(command, o->output,
                  "write the job stream into FILE instead of the printer's queue; - writes standard output");
  command.add_option("--document-name", o->documentName, "the job's name (default: the first file's name)")
      ->type_name("TEXT");
  AddSettingsOptions(command);
  return [o, &command] { return Run(command, *o); };
}

const Registrar reg({"print", "print PDF, PostScript, EPS, PNG, JPEG, PBM or PGM files on a printer or into a file", &Define});

}  // namespace
}  // namespace marvo::cli
