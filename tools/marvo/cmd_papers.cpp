// marvo papers: the printer's custom papers, as the custom paper dialog keeps them: list, add,
// delete and change them. Sizes are in 0.1 mm, within what the printer feeds.
#include <nlohmann/json.hpp>

#include <iostream>

#include "base/error_text.h"
#include "base/utf16.h"
#include "command.h"
#include "despool_job.h"
#include "pi/custom_papers.h"
#include "platform/spooler/identity.h"
#include "print_job.h"
#include "ui/page_papers.h"

namespace marvo::cli {
namespace {

using Json = nlohmann::ordered_json;

// Calls the enumeration twice, first without a buffer to learn the count and then to fill a vector
// of that size; either failure throws with the system's error text.
std::vector<CustomPaperExchange> Listed(HANDLE printer, const std::string& name) {
  uint32_t bytes = 0;
  int32_t count = 0;
  if (!pi::EnumCustomPapers(printer, std::nullopt, bytes, count) || count < 0) {
    throw std::runtime_error("cannot read the custom papers of \"" + name + "\": " + LastErrorText());
  }
  std::vector<CustomPaperExchange> papers(static_cast<size_t>(count));
  if (!pi::EnumCustomPapers(printer, std::span(papers), bytes, count)) {
    throw std::runtime_error("cannot read the custom papers of \"" + name + "\": " + LastErrorText());
  }
  // The second call's count, never below zero, decides how many entries are kept, so a smaller
  // count trims the unused ones.
  papers.resize(static_cast<size_t>(std::max(count, 0)));
  return papers;
}

// An exact, case-sensitive name match; the first paper with that name wins, and nullptr means
// none.
const CustomPaperExchange* Find(const std::vector<CustomPaperExchange>& papers, std::u16string_view name) {
  for (const auto& p : papers) {
    if (p.name.Text() == name) return &p;
  }
  return nullptr;
}

// A size in 0.1 mm within [min, max], else an error naming the range.
long Size(const std::string& word, const char* what, int min, int max) {
  // std::stol throws on an empty, non-numeric or out-of-range word; that resets `used`, so every
  // such word ends in the range error.
  size_t used = 0;
  long value = -1;
  try {
    value = std::stol(word, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // `used` must cover the whole word, so "210mm" and "12.5" are refused as well as values outside
  // [min, max].
  if (used != word.size() || value < min || value > max) {
    throw std::runtime_error(std::string(what) + " '" + word + "' must be a whole number from " + std::to_string(min) +
                             " to " + std::to_string(max) + " (0.1 mm)");
  }
  return value;
}

std::u16string PaperName(const std::string& word) {
  const std::u16string name = Utf8ToUtf16(word);
  // Invalid UTF-8, an empty name and a name of only spaces are all refused.
  if (!IsValidUtf8(word) || name.find_first_not_of(u' ') == std::u16string::npos) {
    throw std::runtime_error("a custom paper needs a name");
  }
  // The limit is one less than kPaperNameChars, so a name of kPaperNameChars characters is
  // refused.
  if (name.size() > kPaperNameChars - 1) {
    throw std::runtime_error("the name '" + word + "' is longer than " + std::to_string(kPaperNameChars - 1) + " characters");
  }
  if (ui::IsBuiltInPaperName(name)) throw std::runtime_error("'" + word + "' is the name of a built-in paper");
  return name;
}

std::string WhyNotChanged(const std::string& printer) {
  // Reads the error of the pi call that just failed, so it must be called before anything else can
  // change the last error.
  if (GetLastError() == ERROR_ACCESS_DENIED) {
    return "only a print administrator (root or a member of " + platform::PrintAdminGroupName() +
           ") changes the custom papers of \"" + printer + "\"";
  }
  return "cannot change the custom papers of \"" + printer + "\": " + LastErrorText();
}

int List(HANDLE printer, const std::string& name, bool json) {
  Json all = Json::array();
  for (const auto& p : Listed(printer, name)) {
    // Widths and lengths are stored at 100 times the 0.1 mm unit, so dividing by 100 lists them in
    // 0.1 mm.
    all.push_back({{"code", uint16_t{p.code}},
                   {"name", Utf16ToUtf8(p.name.Text())},
                   {"width", uint32_t{p.width} / 100},
                   {"length", uint32_t{p.length} / 100}});
  }
  if (json) {
    std::cout << all.dump(2) << '\n';
    return 0;
  }
  for (const auto& p : all) {
    const uint32_t w = p["width"], l = p["length"];
    // 2100 tenths of a millimetre prints as "210.0 mm"; the name is taken as a string so that it
    // prints without JSON quotes.
    std::cout << p["code"] << "  " << p["name"].get<std::string>() << "  " << w / 10 << '.' << w % 10 << " x " << l / 10
              << '.' << l % 10 << " mm\n";
  }
  return 0;
}

struct Options {
  std::string printer = kDefaultPrinter;
  std::string name, width, length;
  bool json = false;
};

int Run(const std::string& verb, const Options& o) {
  PrinterSession printer(o.printer);
  if (verb == "list") return List(printer.Handle(), printer.Name(), o.json);

  // delete takes the name as given, with no checks, so it can match any paper that exists; add and
  // update go through PaperName's checks.
  const std::u16string name = verb == "delete" ? Utf8ToUtf16(o.name) : PaperName(o.name);
  const auto papers = Listed(printer.Handle(), printer.Name());
  const CustomPaperExchange* existing = Find(papers, name);
  if (verb != "add" && !existing) return Fail("\"" + printer.Name() + "\" has no custom paper named '" + o.name + "'");
  if (verb == "add" && existing) return Fail("a custom paper named '" + o.name + "' exists already ('marvo papers update' changes it)");
  // add is refused once the printer has kMaxCustomPapers papers.
  if (verb == "add" && papers.size() >= ui::kMaxCustomPapers) {
    return Fail("\"" + printer.Name() + "\" has " + std::to_string(papers.size()) +
                " custom papers, the most the settings pages show; delete one first");
  }

  // update and delete start from the stored paper, so fields other than the name and size keep
  // their values; add starts from an empty one.
  CustomPaperExchange paper = existing ? *existing : CustomPaperExchange{};
  paper.name.Set(name);
  if (verb != "delete") {
    // A size in 0.1 mm is stored times 100, so a width of "2100" (210 mm) becomes 210000.
    paper.width = static_cast<uint32_t>(Size(o.width, "the width", ui::kCustomWidthMin, ui::kCustomWidthMax) * 100);
    paper.length = static_cast<uint32_t>(Size(o.length, "the length", ui::kCustomLengthMin, ui::kCustomLengthMax) * 100);
  }
  if (verb == "add") {
    uint32_t code = 0;
    // On success the code the new paper got is printed on its own line.
    if (!pi::AddCustomPaper(printer.Handle(), paper, code)) return Fail(WhyNotChanged(printer.Name()));
    std::cout << code << '\n';
    return 0;
  }
  const bool done = verb == "delete" ? pi::DeleteCustomPaper(printer.Handle(), paper)
                                     : pi::UpdateCustomPaper(printer.Handle(), paper);
  return done ? 0 : Fail(WhyNotChanged(printer.Name()));
}

Action Define(CLI::App& command) {
  auto o = std::make_shared<Options>();
  AddPrinterOption(command, o->printer);
  command.require_subcommand(1);
  const auto verb = [&](const char* name, const char* help) {
    CLI::App* sub = command.add_subcommand(name, help);
    // With fallthrough, an option the verb does not know, such as --printer, is passed to the
    // parent command.
    sub->fallthrough();  // --printer may follow the verb
    return sub;
  };
  const auto named = [&](CLI::App* sub) { sub->add_option("NAME", o->name, "the paper's name")->required(); };
  const auto sized = [&](CLI::App* sub) {
    named(sub);
    sub->add_option("WIDTH", o->width, "its width in 0.1 mm")->required();
    sub->add_option("LENGTH", o->length, "its length in 0.1 mm")->required();
  };
  verb("list", "list the custom papers: code, name and size")->add_flag("--json", o->json, "list them as JSON");
  sized(verb("add", "add a custom paper; prints the code it gets"));
  named(verb("delete", "delete a custom paper"));
  sized(verb("update", "change the size of a custom paper"));
  // require_subcommand(1) leaves exactly one parsed verb, so front() is the verb given; `command`
  // is captured by reference and read only when the action runs after parsing.
  return [o, &command] { return Run(command.get_subcommands().front()->get_name(), *o); };
}

const Registrar reg({"papers", "list, add, delete and change a printer's custom papers (sizes in 0.1 mm)", &Define});

}  // namespace
}  // namespace marvo::cli
