#include "tools/cups/job_options.h"

#include <cups/cups.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <stdexcept>

#include "tools/cups/ppd_options.h"

namespace marvo::cups {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The job's options, parsed the way CUPS writes them.
class JobOptions {
 public:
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
  const std::string v = Lower(value);
  if (v == "true" || v == "yes" || v == "on" || v == "1") return "True";
  if (v == "false" || v == "no" || v == "off" || v == "0") return "False";
  return value;
}

// The typed-in value of a custom option: "Custom.VALUE", "{Param=VALUE}" or the bare value.
std::string CustomValue(const std::string& value, const PpdCustom& custom) {
  if (value.size() > 7 && Lower(value.substr(0, 7)) == "custom.") return value.substr(7);
  const std::string braced = "{" + custom.param + "=";
  if (value.size() > braced.size() && Lower(value.substr(0, braced.size())) == Lower(braced) && value.back() == '}') {
    return value.substr(braced.size(), value.size() - braced.size() - 1);
  }
  return value;
}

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
    const auto [end, error] = std::from_chars(typed.data(), typed.data() + typed.size(), number);
    if (error != std::errc() || end != typed.data() + typed.size() || number < c.min || number > c.max) {
      Refuse(option, given);
    }
  }
  return {c.option, typed};
}

}  // namespace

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

std::vector<std::string> SettingsWords(const std::string& options, const std::map<std::string, std::string>& defaults,
                                       int copies) {
  const JobOptions job(options);
  std::vector<std::string> words;
  for (const PpdOption& option : PrinterOptions()) {
    std::optional<std::string> value = job.Get(option.keyword.c_str());
    if (!value && option.keyword == "ManualDuplex") {
      if (const auto sides = job.Get("sides")) value = sides->starts_with("two-sided") ? "True" : "False";
    }
    if (!value) {
      const auto found = defaults.find(option.keyword);
      value = found != defaults.end() ? found->second : option.defaultChoice;
    }
    for (std::string& word : Words(option, *value)) words.push_back(std::move(word));
  }
  if (copies != 1) words.insert(words.end(), {"--copies", std::to_string(copies)});
  const auto collate = job.Get("Collate");
  const auto handling = job.Get("multiple-document-handling");
  if ((collate && BooleanKeyword(*collate) == "True") || handling == "separate-documents-collated-copies") {
    words.push_back("--collate");
  }
  return words;
}

}  // namespace marvo::cups
