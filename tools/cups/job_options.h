#pragma once
// What a CUPS job asks of the printer, said as `marvo print` options: the queue's defaults from its
// PPD (where `lpadmin -o NAME-default=VALUE` keeps them), the job's own options over them, and the
// job's copies. The filter builds the settings record from these words exactly as `marvo print`
// builds it from its command line.
#include <istream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/inputs/page_fit.h"

namespace marvo::cups {

// The choices a PPD marks as its defaults: "*DefaultPageSize: A4" gives {"PageSize", "A4"}.
std::map<std::string, std::string> PpdDefaults(std::istream& ppd);

// The pages of a document a job asks for ("page-ranges=1-3,7,10-"); empty: every page.
struct PageRanges {
  std::vector<std::pair<int, int>> ranges;  // first and last page, from 1
  bool Wanted(int page) const;
};

struct JobChoices {
  std::vector<std::string> settings;  // the marvo print options
  PageRanges pages;
  inputs::PageFitting fitting;        // how a PDF document's pages meet the sheet
  std::vector<std::string> warnings;  // what the job asked for that prints otherwise, for the job's log
};

// What a job asks for: `options` as CUPS passes them to a filter ("PageSize=A4 PagesPerSheet=4
// ..."), over `defaults`, with `copies` copies. CUPS's standard options that the driver's own
// features carry out ask for them: "sides" the manual duplex, "number-up", "number-up-layout" and
// "page-border" the pages per sheet, "outputorder=reverse" the reverse order, "Collate" (or
// collated multiple-document-handling) collated copies; a printer option named in the job wins
// over them. "print-scaling" (or "fit-to-page") says how PDF pages are fitted to the sheet, and
// "orientation-requested" (or "landscape") chooses the sheet's orientation, which pages then keep;
// the reverse orientations print as the plain ones, with a warning, as the printer turns landscape
// sheets one way only. Other options are left to CUPS (raster pages come already fitted). Throws std::runtime_error naming the option when a
// value is not one of the printer's.
JobChoices ReadJobOptions(const std::string& options, const std::map<std::string, std::string>& defaults, int copies);

}  // namespace marvo::cups
