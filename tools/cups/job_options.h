#pragma once
// What a CUPS job asks of the printer, said as `marvo print` options: the queue's defaults from its
// PPD (where `lpadmin -o NAME-default=VALUE` keeps them), the job's own options over them, and the
// job's copies. The filter builds the settings record from these words exactly as `marvo print`
// builds it from its command line.
#include <istream>
#include <map>
#include <string>
#include <vector>

namespace marvo::cups {

// The choices a PPD marks as its defaults: "*DefaultPageSize: A4" gives {"PageSize", "A4"}.
std::map<std::string, std::string> PpdDefaults(std::istream& ppd);

// The marvo print option words for a job: `options` as CUPS passes them to a filter
// ("PageSize=A4 PagesPerSheet=4 ..."), over `defaults`, with `copies` copies. Options the printer
// does not know are left to CUPS; "sides" asks for the manual duplex, "Collate" (or collated
// multiple-document-handling) for collated copies. Throws std::runtime_error naming the option
// when a value is not one of the printer's.
std::vector<std::string> SettingsWords(const std::string& options, const std::map<std::string, std::string>& defaults,
                                       int copies);

}  // namespace marvo::cups
