/*
 * Turns the options CUPS passes a filter into the words `marvo print` takes, checked against the
 * printer's option table. For each printer option, ReadJobOptions takes the job's own value, else
 * a CUPS standard option mapped through StandardOptions, else the queue's default read by
 * PpdDefaults, else the option's built-in default. Words then turns that value into flags, or
 * throws with the values the option allows. Copies, collation, order, page ranges, scaling and
 * orientation are read after that, so their words follow the printer options' words. JobOptions
 * owns the parsed option array for the length of one ReadJobOptions call.
 */
#include "tools/cups/job_options.h"

#include <cups/cups.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <optional>
#include <stdexcept>

#include "tools/cups/ppd_options.h"

namespace marvo::cups {
namespace {

// Each byte goes through unsigned char, so bytes above 127 never reach tolower as negative values.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The job's options, parsed the way CUPS writes them.
class JobOptions {
 public:
  // cupsParseOptions allocates the array and returns its count, and the destructor hands both to
  // cupsFreeOptions; copying is deleted so that no two objects free the same array.
  explicit JobOptions(const std::string& text) { count_ = cupsParseOptions(text.c_str(), 0, &options_); }
  ~JobOptions() { cupsFreeOptions(count_, options_); }
  JobOptions(const JobOptions&) = delete;
  JobOptions& operator=(const JobOptions&) = delete;
  // The value given for a name (compared without case), if any.
  std::optional<std::string> Get(const char* name) const {
    const char* value = cupsGetOption(name, count_, options_);
    return value ? std::optional<std::string>(value) : std::nullopt;
  }

 private:
  int count_ = 0;
  cups_option_t* options_ = nullptr;
};

// A value for a True/False option in any of the spellings CUPS users type.
std::string BooleanKeyword(const std::string& value) {
  // Spellings are compared lowered, so "YES" and "On" give True; any other value comes back
  // unchanged, so Find or a custom value can still accept it.
  const std::string v = Lower(value);
  if (v == "true" || v == "yes" || v == "on" || v == "1") return "True";
  if (v == "false" || v == "no" || v == "off" || v == "0") return "False";
  return value;
}

// The typed-in value of a custom option: "Custom.VALUE", "{Param=VALUE}" or the bare value.
std::string CustomValue(const std::string& value, const PpdCustom& custom) {
  // The length test keeps a bare "Custom." as it is; "Custom.250" gives "250".
  if (value.size() > 7 && Lower(value.substr(0, 7)) == "custom.") return value.substr(7);
  const std::string braced = "{" + custom.param + "=";
  // With param Percent, "{percent=250}" gives "250": the prefix compares without case, and the
  // closing brace must end the value.
  if (value.size() > braced.size() && Lower(value.substr(0, braced.size())) == Lower(braced) && value.back() == '}') {
    return value.substr(braced.size(), value.size() - braced.size() - 1);
  }
  return value;
}

// The message lists the choice keywords, then the custom range: ScalePercent ends ", or a whole
// number from 25 to 400", and WatermarkText ends ", or a text of 1 to 31 characters".
[[noreturn]] void Refuse(const PpdOption& option, const std::string& value) {
  std::string allowed;
  for (const PpdChoice& choice : option.choices) allowed += (allowed.empty() ? "" : ", ") + choice.keyword;
  if (option.custom) {
    const PpdCustom& c = *option.custom;
    allowed += option.custom->text ? ", or a text of " : ", or a whole number from ";
    allowed += std::to_string(c.min) + " to " + std::to_string(c.max) + (c.text ? " characters" : "");
  }
  throw std::runtime_error(option.keyword + "=" + value + " is not a choice of this printer (" + option.keyword +
                           " takes " + allowed + ")");
}

// A listed choice, matched without case and after boolean spellings are normalised, wins over a
// custom value. Otherwise the custom value must be a decimal int in [min, max], or a text whose
// byte length is in [min, max].
std::vector<std::string> Words(const PpdOption& option, const std::string& given) {
  const std::string value = option.boolean ? BooleanKeyword(given) : given;
  if (const PpdChoice* choice = option.Find(value)) return choice->words;
  if (!option.custom) Refuse(option, given);
  const PpdCustom& c = *option.custom;
  const std::string typed = CustomValue(value, c);
  if (c.text) {
    if (typed.size() < static_cast<size_t>(c.min) || typed.size() > static_cast<size_t>(c.max)) Refuse(option, given);
  } else {
    int number = 0;
    // from_chars must consume every character, so "25%", " 25", an empty value and numbers beyond
    // int's range are all refused.
    const auto [end, error] = std::from_chars(typed.data(), typed.data() + typed.size(), number);
    if (error != std::errc() || end != typed.data() + typed.size() || number < c.min || number > c.max) {
      Refuse(option, given);
    }
  }
  // For example, ScalePercent=Custom.250 gives {"--scale", "250"}: the custom flag, then the typed
  // value.
  return {c.option, typed};
}

// The value's entry in a table of (value, meaning); throws naming the option and the values it takes.
template <typename T>
const T& Lookup(const char* name, const std::string& value, const std::vector<std::pair<std::string, T>>& table) {
  // Table keys are lower case and the value is lowered for each comparison, so
  // "Two-Sided-Long-Edge" matches; the first matching entry wins.
  for (const auto& entry : table) {
    if (entry.first == Lower(value)) return entry.second;
  }
  std::string allowed;
  for (const auto& entry : table) allowed += (allowed.empty() ? "" : ", ") + entry.first;
  throw std::runtime_error(std::string(name) + "=" + value + " is not offered by this printer (" + name + " takes " +
                           allowed + ")");
}

// CUPS's standard options that ask for one of the printer's options, value by value.
struct StandardOption {
  const char* name;
  const char* option;
  std::vector<std::pair<std::string, std::string>> values;
};
// The table is built once, on first call. Each entry maps a standard option's lower-case values
// onto the printer option named second; for example, number-up=4 gives PagesPerSheet 4.
const std::vector<StandardOption>& StandardOptions() {
  static const std::vector<StandardOption> standard = {
      {"sides", "ManualDuplex",
       {{"one-sided", "False"}, {"two-sided-long-edge", "True"}, {"two-sided-short-edge", "True"}}},
      {"number-up", "PagesPerSheet", {{"1", "1"}, {"2", "2"}, {"4", "4"}, {"9", "9"}}},
      {"number-up-layout", "SheetLayout",
       {{"lrtb", "RightDown"}, {"tblr", "DownRight"}, {"rltb", "LeftDown"}, {"tbrl", "DownLeft"}}},
      {"page-border", "PageFrame",
       {{"none", "None"}, {"single", "Solid"}, {"single-thick", "Solid"}, {"double", "Solid"}, {"double-thick", "Solid"}}},
  };
  return standard;
}

// The printer option's value that a standard option of the job asks for, if any.
std::optional<std::string> StandardValue(const JobOptions& job, const PpdOption& option) {
  // The first entry for the printer option decides. When the job lacks that standard option, the
  // printer option falls through to the defaults.
  for (const StandardOption& standard : StandardOptions()) {
    if (standard.option != option.keyword) continue;
    const auto value = job.Get(standard.name);
    if (!value) return std::nullopt;
    // A value the table lacks throws rather than falling back to the defaults.
    return Lookup(standard.name, *value, standard.values);
  }
  return std::nullopt;
}

// How the job's pages meet the sheet: print-scaling, else fit-to-page; the default scales down
// only the pages that are larger than the printable area.
inputs::Scaling JobScaling(const JobOptions& job) {
  using inputs::Scaling;
  // fit-to-page counts only when print-scaling is absent.
  if (const auto scaling = job.Get("print-scaling")) {
    static const std::vector<std::pair<std::string, Scaling>> kScalings = {
        {"auto", Scaling::Shrink}, {"auto-fit", Scaling::Shrink}, {"fit", Scaling::Fit},
        {"fill", Scaling::Fill},   {"none", Scaling::None}};
    return Lookup("print-scaling", *scaling, kScalings);
  }
  if (const auto fit = job.Get("fit-to-page")) {
    static const std::vector<std::pair<std::string, Scaling>> kFits = {{"true", Scaling::Fit}, {"false", Scaling::None}};
    // BooleanKeyword gives "True" or "False" and Lookup lowers it, so fit-to-page=yes finds "true"
    // and gives Fit; an unrecognised spelling passes through unchanged and is refused.
    return Lookup("fit-to-page", BooleanKeyword(*fit), kFits);
  }
  return Scaling::Shrink;
}

// Both fields point at string literals in a static table or in the code, so a returned Orientation
// stays valid after the call.
struct Orientation {
  const char* word;      // the settings' orientation, empty for none chosen
  const char* reversed;  // what the printer cannot do of the choice, if anything
};

// The orientation the job asks for: orientation-requested (IPP's enum, or its keyword), else landscape.
Orientation JobOrientation(const JobOptions& job) {
  if (const auto requested = job.Get("orientation-requested")) {
    // "5" and "reverse-landscape" both give landscape with "reverse landscape" set, which later
    // becomes a warning; "7" and "none" give an empty word, so no orientation is chosen.
    static const std::vector<std::pair<std::string, Orientation>> kOrientations = {
        {"3", {"portrait", nullptr}},
        {"4", {"landscape", nullptr}},
        {"5", {"landscape", "reverse landscape"}},
        {"6", {"portrait", "reverse portrait"}},
        {"7", {"", nullptr}},
        {"portrait", {"portrait", nullptr}},
        {"landscape", {"landscape", nullptr}},
        {"reverse-landscape", {"landscape", "reverse landscape"}},
        {"reverse-portrait", {"portrait", "reverse portrait"}},
        {"none", {"", nullptr}}};
    return Lookup("orientation-requested", *requested, kOrientations);
  }
  // landscape counts only when orientation-requested is absent, and only as a true spelling;
  // landscape=false chooses nothing rather than portrait.
  if (const auto landscape = job.Get("landscape"); landscape && BooleanKeyword(*landscape) == "True") {
    return {"landscape", nullptr};
  }
  return {"", nullptr};
}

// "1-3,7,10-": the ranges, each from its first to its last page (an open end runs to the last).
PageRanges ParsePageRanges(const std::string& text) {
  PageRanges pages;
  // An empty digit string takes the fallback only when the fallback is positive. Fallback -1 or 0
  // sends it to from_chars, which fails on empty input and throws, as it does for non-digits and
  // numbers below 1.
  const auto number = [&](std::string_view digits, int fallback) {
    if (digits.empty() && fallback > 0) return fallback;
    int n = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (error != std::errc() || end != digits.data() + digits.size() || n < 1) {
      throw std::runtime_error("page-ranges=" + text + " is not a list of pages such as 1-3,7,10-");
    }
    return n;
  };
  // Tracing "1-3,7,10-": "1-3" gives (1,3); "7" has no dash, so last equals first, giving (7,7);
  // "10-" reads its empty end with fallback INT_MAX, giving (10,INT_MAX). "-5" falls back to 1 at
  // its start and gives (1,5).
  size_t start = 0;
  // Using <= lets the loop see the empty item after a trailing comma, or an empty text, so "1,"
  // and "" are refused. After the last item, end is text.size() and start moves past it.
  while (start <= text.size()) {
    const size_t end = std::min(text.find(',', start), text.size());
    const std::string_view item = std::string_view(text).substr(start, end - start);
    const size_t dash = item.find('-');
    // This call always throws, since fallback 0 is not taken and empty digits cannot parse.
    if (item.empty() || item == "-") number("", 0);  // refused as no page
    const int first = number(item.substr(0, dash), dash == std::string_view::npos ? -1 : 1);
    const int last = dash == std::string_view::npos ? first : number(item.substr(dash + 1), INT_MAX);
    // "5-3" is refused; "3-3" is a single page.
    if (first > last) throw std::runtime_error("page-ranges=" + text + " has a range that ends before it starts");
    pages.ranges.emplace_back(first, last);
    start = end + 1;
  }
  return pages;
}

}  // namespace

// Lines without a colon are skipped, and a later line for the same option overwrites an earlier
// one. substr(8) drops the eight characters of "*Default", and the value is trimmed of blanks,
// tabs and a trailing carriage return.
std::map<std::string, std::string> PpdDefaults(std::istream& ppd) {
  std::map<std::string, std::string> defaults;
  for (std::string line; std::getline(ppd, line);) {
    if (!line.starts_with("*Default")) continue;
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    value.erase(value.find_last_not_of(" \t\r") + 1);
    defaults[line.substr(8, colon - 8)] = value;
  }
  return defaults;
}

// Range ends are included; no ranges means every page.
bool PageRanges::Wanted(int page) const {
  return ranges.empty() || std::any_of(ranges.begin(), ranges.end(),
                                       [&](const auto& r) { return page >= r.first && page <= r.second; });
}

// Settings follow the order of PrinterOptions, then copies, collate, reverse and orientation.
// Every printer option is resolved to a value, so a value the job never names can still throw if
// the defaults hold one the option refuses.
JobChoices ReadJobOptions(const std::string& options, const std::map<std::string, std::string>& defaults,
                          int copies) {
  const JobOptions job(options);
  JobChoices choices;
  for (const PpdOption& option : PrinterOptions()) {
    std::optional<std::string> value = job.Get(option.keyword.c_str());
    // A printer option named in the job wins over the standard option that maps to it:
    // PagesPerSheet=2 with number-up=4 gives --nup 2.
    if (!value) value = StandardValue(job, option);
    if (!value) {
      const auto found = defaults.find(option.keyword);
      // The queue's PPD default comes before the option's built-in default.
      value = found != defaults.end() ? found->second : option.defaultChoice;
    }
    for (std::string& word : Words(option, *value)) choices.settings.push_back(std::move(word));
  }
  // One copy adds nothing.
  if (copies != 1) choices.settings.insert(choices.settings.end(), {"--copies", std::to_string(copies)});
  const auto collate = job.Get("Collate");
  const auto handling = job.Get("multiple-document-handling");
  // Comparing the optional with a string is false when the option is absent.
  if ((collate && BooleanKeyword(*collate) == "True") || handling == "separate-documents-collated-copies") {
    choices.settings.push_back("--collate");
  }
  if (job.Get("outputorder") == "reverse") choices.settings.push_back("--reverse");
  if (const auto ranges = job.Get("page-ranges")) choices.pages = ParsePageRanges(*ranges);
  choices.fitting.scaling = JobScaling(job);
  const Orientation orientation = JobOrientation(job);
  // An empty word (nothing requested) adds no flag and leaves fitting.turn at its default.
  if (*orientation.word) {
    // A chosen orientation is the sheet's, and the pages keep it.
    choices.settings.insert(choices.settings.end(), {"--orientation", orientation.word});
    choices.fitting.turn = false;
  }
  // reversed is set only together with a word, so the warning names a plain orientation: "the
  // reverse landscape orientation prints as landscape: …".
  if (orientation.reversed) {
    choices.warnings.push_back(std::string("the ") + orientation.reversed + " orientation prints as " +
                               orientation.word + ": the printer turns sheets one way only");
  }
  return choices;
}

}  // namespace marvo::cups
