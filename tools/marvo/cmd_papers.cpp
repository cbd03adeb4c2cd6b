// marvo papers: the printer's custom papers, as the custom paper dialog keeps them: list, add,
// delete and change them. Sizes are in 0.1 mm, within what the printer feeds.
#include <nlohmann/json.hpp>

#include <iostream>

#include "args.h"
#include "base/error_text.h"
#include "base/utf16.h"
#include "command.h"
#include "pi/custom_papers.h"
#include "platform/spooler/identity.h"
#include "print_job.h"
#include "ui/page_papers.h"

namespace marvo::cli {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kUsage =
    "papers [--printer NAME] list [--json]\n"
    "       marvo papers [--printer NAME] add NAME WIDTH LENGTH\n"
    "       marvo papers [--printer NAME] delete NAME\n"
    "       marvo papers [--printer NAME] update NAME WIDTH LENGTH\n"
    "       (WIDTH and LENGTH in 0.1 mm)";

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
  papers.resize(static_cast<size_t>(std::max(count, 0)));
  return papers;
}

const CustomPaperExchange* Find(const std::vector<CustomPaperExchange>& papers, std::u16string_view name) {
  for (const auto& p : papers) {
    if (p.name.Text() == name) return &p;
  }
  return nullptr;
}

// A size in 0.1 mm within [min, max], else an error naming the range.
long Size(const std::string& word, const char* what, int min, int max) {
  size_t used = 0;
  long value = -1;
  try {
    value = std::stol(word, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != word.size() || value < min || value > max) {
    throw std::runtime_error(std::string(what) + " '" + word + "' must be a whole number from " + std::to_string(min) +
                             " to " + std::to_string(max) + " (0.1 mm)");
  }
  return value;
}

std::u16string PaperName(const std::string& word) {
  const std::u16string name = Utf8ToUtf16(word);
  if (!IsValidUtf8(word) || name.find_first_not_of(u' ') == std::u16string::npos) {
    throw std::runtime_error("a custom paper needs a name");
  }
  if (name.size() > kPaperNameChars - 1) {
    throw std::runtime_error("the name '" + word + "' is longer than " + std::to_string(kPaperNameChars - 1) + " characters");
  }
  if (ui::IsBuiltInPaperName(name)) throw std::runtime_error("'" + word + "' is the name of a built-in paper");
  return name;
}

std::string WhyNotChanged(const std::string& printer) {
  if (GetLastError() == ERROR_ACCESS_DENIED) {
    return "only a print administrator (root or a member of " + platform::PrintAdminGroupName() +
           ") changes the custom papers of \"" + printer + "\"";
  }
  return "cannot change the custom papers of \"" + printer + "\": " + LastErrorText();
}

int List(HANDLE printer, const std::string& name, bool json) {
  Json all = Json::array();
  for (const auto& p : Listed(printer, name)) {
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
    std::cout << p["code"] << "  " << p["name"].get<std::string>() << "  " << w / 10 << '.' << w % 10 << " x " << l / 10
              << '.' << l % 10 << " mm\n";
  }
  return 0;
}

int Run(std::span<const std::string> words) {
  Args args(words, {"--printer"}, {"--json"});
  const auto& pos = args.Positional();
  if (!args.Error().empty() || pos.empty()) return Usage(kUsage);
  const std::string& verb = pos[0];
  const size_t expected = verb == "list" ? 1 : verb == "delete" ? 2 : verb == "add" || verb == "update" ? 4 : 0;
  if (expected == 0 || pos.size() != expected || (args.Has("--json") && verb != "list")) return Usage(kUsage);

  PrinterSession printer(args.Value("--printer").value_or(kDefaultPrinter));
  if (verb == "list") return List(printer.Handle(), printer.Name(), args.Has("--json"));

  const std::u16string name = verb == "delete" ? Utf8ToUtf16(pos[1]) : PaperName(pos[1]);
  const auto papers = Listed(printer.Handle(), printer.Name());
  const CustomPaperExchange* existing = Find(papers, name);
  if (verb != "add" && !existing) return Fail("\"" + printer.Name() + "\" has no custom paper named '" + pos[1] + "'");
  if (verb == "add" && existing) return Fail("a custom paper named '" + pos[1] + "' exists already ('marvo papers update' changes it)");
  if (verb == "add" && papers.size() >= ui::kMaxCustomPapers) {
    return Fail("\"" + printer.Name() + "\" has " + std::to_string(papers.size()) +
                " custom papers, the most the settings pages show; delete one first");
  }

  CustomPaperExchange paper = existing ? *existing : CustomPaperExchange{};
  paper.name.Set(name);
  if (verb != "delete") {
    paper.width = static_cast<uint32_t>(Size(pos[2], "the width", ui::kCustomWidthMin, ui::kCustomWidthMax) * 100);
    paper.length = static_cast<uint32_t>(Size(pos[3], "the length", ui::kCustomLengthMin, ui::kCustomLengthMax) * 100);
  }
  if (verb == "add") {
    uint32_t code = 0;
    if (!pi::AddCustomPaper(printer.Handle(), paper, code)) return Fail(WhyNotChanged(printer.Name()));
    std::cout << code << '\n';
    return 0;
  }
  const bool done = verb == "delete" ? pi::DeleteCustomPaper(printer.Handle(), paper)
                                     : pi::UpdateCustomPaper(printer.Handle(), paper);
  return done ? 0 : Fail(WhyNotChanged(printer.Name()));
}

const Registrar reg({"papers", kUsage, "list, add, delete and change a printer's custom papers", &Run});

}  // namespace
}  // namespace marvo::cli
