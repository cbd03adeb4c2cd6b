// The PPD is written from the printer's tables, every choice it offers is a setting marvo print
// takes with the meaning the PPD gives it, and CUPS's own checker passes it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>

#include "common/paper_list.h"
#include "common/paper_tables.h"
#include "support/run_program.h"
#include "support/temp_root.h"
#include "tools/cups/ppd.h"
#include "tools/cups/ppd_options.h"
#include "tools/marvo/print_options.h"

namespace marvo::test {
namespace {

// Collects every `*PaperDimension keyword: "w l"` line of the PPD text into a map from keyword to
// width and length. A keyword listed twice keeps only its last pair, so a duplicate shows up as a
// map smaller than the paper table.
std::map<std::string, std::pair<double, double>> PaperDimensions(const std::string& ppd) {
  std::map<std::string, std::pair<double, double>> sizes;
  // The numbers are matched as digits and dots only, so a line written with a sign or an exponent
  // is not collected and the size checks below fail on it.
  const std::regex line(R"re(\*PaperDimension (\S+): "([0-9.]+) ([0-9.]+)")re");
  for (auto it = std::sregex_iterator(ppd.begin(), ppd.end(), line); it != std::sregex_iterator(); ++it) {
    sizes[(*it)[1]] = {std::stod((*it)[2]), std::stod((*it)[3])};
  }
  return sizes;
}

TEST(Ppd, OffersEveryBuiltInPaperAtItsSizeWithTheDeviceIdAndTheFilter) {
  const std::string ppd = cups::GeneratePpd();
  const auto sizes = PaperDimensions(ppd);
  // Equal counts, plus a successful lookup for each table entry, mean the PPD offers exactly the
  // table's papers, provided their keywords differ.
  ASSERT_EQ(sizes.size(), kBuiltInPapers.size());
  for (const BuiltInPaper& paper : kBuiltInPapers) {
    const auto found = sizes.find(cups::PaperKeyword(paper.code));
    ASSERT_NE(found, sizes.end()) << paper.code;
    // The table's sizes are scaled by 72/2540 before comparing, so a table value of 2540 must
    // appear in the PPD as 72.00, give or take 0.01.
    EXPECT_NEAR(found->second.first, paper.width * 72.0 / 2540, 0.01) << found->first;
    EXPECT_NEAR(found->second.second, paper.length * 72.0 / 2540, 0.01) << found->first;
  }
  // Only the start of the device ID is checked, so the fields after the model may change without
  // failing this test.
  EXPECT_NE(ppd.find("*1284DeviceID: \"MFG:Olvane;MDL:Marvo;"), std::string::npos);
  // Two filter lines, with costs 50 and 0, route both PDF input and CUPS raster input to the same
  // filter program.
  EXPECT_NE(ppd.find("*cupsFilter2: \"application/pdf application/vnd.olvane-marvo 50 marvo\""), std::string::npos);
  EXPECT_NE(ppd.find("*cupsFilter2: \"application/vnd.cups-raster application/vnd.olvane-marvo 0 marvo\""),
            std::string::npos);
  // 360 dpi is in the resolution table but not offered.
  EXPECT_NE(ppd.find("*Resolution 1200dpi/"), std::string::npos);
  // The whole text is searched, so 360dpi must not appear in any option, not only in Resolution.
  EXPECT_EQ(ppd.find("360dpi"), std::string::npos);
}

// Parses a choice's words the way the print command line would, with the default printer name, no
// extra options and only the built-in paper list. The tests below treat a throw from it as a
// rejected choice.
PrintSettings SettingsOf(const std::vector<std::string>& words) {
  return cli::BuildSettings(words, u"Olvane Marvo", {}, PaperListOf({}, nullptr));
}

// Every option's default must name one of its own choices, and every fixed choice, plus both ends
// of any custom range, must parse.
TEST(Ppd, EveryChoiceIsASettingMarvoPrintTakes) {
  TempRoot root;
  for (const cups::PpdOption& option : cups::PrinterOptions()) {
    ASSERT_NE(option.Find(option.defaultChoice), nullptr) << option.keyword;
    for (const cups::PpdChoice& choice : option.choices) {
      EXPECT_NO_THROW(SettingsOf(choice.words)) << option.keyword << "=" << choice.keyword;
    }
    if (const auto& custom = option.custom) {
      for (const int n : {custom->min, custom->max}) {
        // For a text custom option the bounds are lengths, so the value is a string of that many
        // 'x'. For a numeric option the bound itself is passed, so a max of 400 is sent as "400".
        const std::string value = custom->text ? std::string(static_cast<size_t>(n), 'x') : std::to_string(n);
        EXPECT_NO_THROW(SettingsOf({custom->option, value})) << option.keyword << " custom " << value;
      }
    }
  }
}

// Each case looks up an option and a choice by their PPD keywords and checks one raw field of the
// resulting settings against a fixed number. A wrong mapping shows up as that option=choice pair
// in the failure message.
TEST(Ppd, ChoicesMeanWhatTheySay) {
  TempRoot root;
  struct Case {
    const char* option;
    const char* choice;
    // The field is read as int64_t so that device-mode fields and private fields, whatever their
    // integer widths, compare against a single type.
    std::function<int64_t(const PrintSettings&)> field;
    int64_t expected;
  };
  const std::vector<Case> cases = {
      {"PageSize", "A5", [](auto& r) { return r.dm.dmPaperSize; }, 11},
      {"PageSize", "195x270mm", [](auto& r) { return r.dm.dmPaperSize; }, 262},
      {"Resolution", "300dpi", [](auto& r) { return r.dm.dmPrintQuality; }, 300},
      {"MediaType", "Thick", [](auto& r) { return r.dm.dmMediaType; }, 257},
      {"InputSlot", "Tray1", [](auto& r) { return r.dm.dmDefaultSource; }, 14},
      {"ManualDuplex", "True", [](auto& r) { return r.dm.dmDuplex; }, 5},
      {"PagesPerSheet", "9", [](auto& r) { return r.priv.pagesPerSheet; }, 9},
      {"SheetLayout", "DownLeft", [](auto& r) { return r.priv.pageOrder; }, 4},
      {"PageFrame", "Dashed", [](auto& r) { return r.priv.borderStyle; }, 2},
      {"Poster", "True", [](auto& r) { return r.priv.poster; }, 1},
      {"ScalePercent", "200", [](auto& r) { return r.dm.dmScale; }, 200},
      {"Rotate180", "True", [](auto& r) { return r.priv.rotate180; }, 1},
      {"MirrorPage", "True", [](auto& r) { return r.priv.mirror; }, 1},
      {"Density", "Darkest", [](auto& r) { return r.priv.density; }, 4},
      {"TonerSave", "True", [](auto& r) { return r.priv.tonerSave; }, 1},
      {"Negative", "True", [](auto& r) { return r.priv.negative; }, 1},
      {"WatermarkDarkness", "80", [](auto& r) { return r.priv.textWatermark.density; }, 80},
      {"WatermarkFirstPageOnly", "True", [](auto& r) { return r.priv.watermarkPages; }, 2},
  };
  for (const Case& c : cases) {
    // Both ASSERTs stop the test at the first missing option or choice, before the null pointer
    // could be dereferenced.
    const cups::PpdOption* option = cups::FindOption(c.option);
    ASSERT_NE(option, nullptr) << c.option;
    const cups::PpdChoice* choice = option->Find(c.choice);
    ASSERT_NE(choice, nullptr) << c.option << "=" << c.choice;
    EXPECT_EQ(c.field(SettingsOf(choice->words)), c.expected) << c.option << "=" << c.choice;
  }
}

// Runs the real CUPS checker with every warning enabled, against a PPD written by the command-line
// tool, with the filter reachable under a private server-bin folder.
TEST(Ppd, CupstestppdPassesWithTheFilterInstalled) {
  TempRoot root;
  const auto serverBin = root.Path() / "serverbin";
  std::filesystem::create_directories(serverBin / "filter");
  // The filter is linked into serverbin/filter under the name the PPD uses, and CUPS_SERVERBIN is
  // pointed at serverbin below.
  std::filesystem::create_symlink(BinPath("marvo-cups-filter"), serverBin / "filter" / cups::kFilterName);
  const auto ppd = root.Path() / cups::kPpdFileName;
  ASSERT_EQ(RunProgram("marvo", {"ppd", "-o", ppd.string()}).exitCode, 0);
  // The variable is set only around the checker run and cleared before the assertions, so later
  // tests in the same process do not inherit it.
  setenv("CUPS_SERVERBIN", serverBin.c_str(), 1);
  const ProgramResult checked = RunProgram("/usr/bin/cupstestppd", {"-W", "all", ppd.string()});
  unsetenv("CUPS_SERVERBIN");
  EXPECT_EQ(checked.exitCode, 0) << checked.out << checked.err;
  // A zero exit is not enough on its own: the output must also say PASS and must contain no WARN.
  EXPECT_NE(checked.out.find(": PASS"), std::string::npos) << checked.out;
  EXPECT_EQ(checked.out.find("WARN"), std::string::npos) << checked.out;
}

}  // namespace
}  // namespace marvo::test
