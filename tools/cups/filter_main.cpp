// marvo-cups-filter: CUPS's filter for the Olvane Marvo (installed as the filter "marvo"). It
// prints a job's document - PDF through the same Ghostscript road as `marvo print`, or the raster
// pages CUPS's own converters make of images, text and PostScript - with the rendering library
// into the printer's job stream on standard output, with the settings the job's options and the
// queue's defaults ask for. It says "PAGE:" after each page and "ERROR:" when it cannot print.
//
//   marvo-cups-filter job-id user title copies options [file]
#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "base/error_text.h"
#include "base/utf16.h"
#include "tools/cups/filter_input.h"
#include "tools/cups/job_options.h"
#include "tools/cups/service_root.h"
#include "tools/marvo/documents.h"
#include "tools/marvo/print_job.h"
#include "tools/marvo/print_options.h"

namespace {

using namespace marvo;

volatile sig_atomic_t g_cancelled = 0;
void OnTerminate(int) { g_cancelled = 1; }

struct Cancelled : std::runtime_error {
  Cancelled() : std::runtime_error("the job was cancelled") {}
};

int Copies(const char* text) {
  int copies = 0;
  const std::string_view s(text);
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), copies);
  if (error != std::errc() || end != s.data() + s.size() || copies < 1) {
    throw std::runtime_error(std::string("the copies argument '") + text + "' is not a number of copies");
  }
  return copies;
}

std::map<std::string, std::string> QueueDefaults() {
  const char* ppd = std::getenv("PPD");
  if (!ppd || !*ppd) return {};
  std::ifstream in(ppd);
  if (!in) throw std::runtime_error(std::string("cannot read the queue's PPD ") + ppd);
  return cups::PpdDefaults(in);
}

PrintSettings JobSettings(const cli::PrinterSession& printer, const std::vector<std::string>& words) {
  return cli::BuildSettings(words, printer.Info().driverName, printer.Info().devMode, printer.Papers());
}

void PagePrinted(int page, const PrintSettings& record) {
  if (g_cancelled) throw Cancelled();
  std::cerr << "PAGE: " << page << ' ' << record.dm.dmCopies << std::endl;
}

// Raster pages cover the whole sheet from its corner, at their own resolution.
void PrintRaster(gdi::DeviceContext& dc, cups::RasterPages& pages, const cups::PageRanges& wanted,
                 const PrintSettings& record) {
  const GDIINFO& caps = dc.Caps();
  int printed = 0;
  for (int number = 1; auto page = pages.Next(); ++number) {
    if (!wanted.Wanted(number)) continue;
    const RECTL at{-caps.ptlPhysOffset.x, -caps.ptlPhysOffset.y,
                   -caps.ptlPhysOffset.x + static_cast<LONG>(page->image->Width() * caps.ulLogPixelsX / page->dpiX),
                   -caps.ptlPhysOffset.y + static_cast<LONG>(page->image->Height() * caps.ulLogPixelsY / page->dpiY)};
    if (!dc.StartPage() || !dc.DrawImage(page->image, at) || !dc.EndPage()) {
      throw std::runtime_error("raster page " + std::to_string(printed + 1) + " failed: " + LastErrorText());
    }
    PagePrinted(++printed, record);
  }
  if (printed == 0) throw std::runtime_error("the raster document has no pages to print");
}

void Print(const char* title, const char* options, int copies, const char* file, int stream) {
  cups::FilterInput input(file);
  std::string why;
  if (!cups::ServiceReady(&why)) throw std::runtime_error(why);
  const cli::PrinterSession printer(cli::kDefaultPrinter);
  const cups::JobChoices job = cups::ReadJobOptions(options, QueueDefaults(), copies);
  for (const std::string& warning : job.warnings) std::cerr << "WARNING: " << warning << '\n';
  const PrintSettings record = JobSettings(printer, job.settings);
  const auto documents = input.IsPdf() ? cli::OpenDocuments({input.PdfFile()}) : std::vector<cli::Document>{};
  auto dc = printer.OpenDevice(record, stream);
  if (!dc->StartDoc(Utf8ToUtf16(title), u"")) {
    throw std::runtime_error("cannot start the job: " + LastErrorText());
  }
  try {
    if (input.IsPdf()) {
      int page = 0;
      const auto counted = [&](const cli::Document&, int, int) { PagePrinted(++page, record); };
      const auto wanted = [&](int number) { return job.pages.Wanted(number); };
      if (!cli::PrintPages(*dc, documents, counted, wanted, job.fitting)) {
        throw std::runtime_error("the document could not be printed: " + LastErrorText());
      }
    } else {
      PrintRaster(*dc, input.Raster(), job.pages, record);
    }
  } catch (...) {
    dc->AbortDoc();
    throw;
  }
  if (!dc->EndDoc()) throw std::runtime_error("the job could not be finished: " + LastErrorText());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6 || argc > 7) {
    std::cerr << "Usage: " << argv[0] << " job-id user title copies options [file]\n";
    return 1;
  }
  // The job stream goes out on stdout; whatever else the libraries print goes to stderr, which CUPS logs.
  const int stream = ::dup(1);
  if (stream < 0 || ::dup2(2, 1) < 0) {
    std::cerr << "ERROR: cannot set up the filter's output\n";
    return 1;
  }
  struct sigaction action {};
  action.sa_handler = OnTerminate;
  sigaction(SIGTERM, &action, nullptr);
  cups::EnterServiceRoot();
  try {
    Print(argv[3], argv[5], Copies(argv[4]), argc == 7 ? argv[6] : nullptr, stream);
  } catch (const Cancelled&) {
    std::cerr << "INFO: the job was cancelled\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "ERROR: " << e.what() << std::endl;
    return 1;
  }
  return 0;
}
