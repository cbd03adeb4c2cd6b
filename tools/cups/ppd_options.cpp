/*
 * Builds the printer's option table, which both the PPD and job parsing use. Each PpdOption pairs
 * its choices' PPD keywords and display texts with the `marvo print` words they stand for and any
 * PostScript code; some options also accept a typed custom value within bounds. PrinterOptions
 * builds the table once and then returns the same vector, so pointers from Find and FindOption
 * stay valid. Keywords compare without case, and Points and PaperKeyword turn the paper tables'
 * hundredths of a millimetre and codes into PPD terms.
 */
#include "tools/cups/ppd_options.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "common/paper_tables.h"
#include "base/utf16.h"
#include "common/install_layout.h"
#include "platform/resources.h"

namespace marvo::cups {
namespace {

// Lengths are compared first, so std::equal never reads past b; each character goes through
// unsigned char before tolower.
bool SameWord(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

struct PaperName {
  int16_t code;
  std::string_view keyword;
};
// Standard PPD names where the size is a standard one, the size in millimetres for the others.
constexpr PaperName kPaperNames[] = {
    {1, "Letter"},       {9, "A4"},
    {5, "Legal"},        {13, "B5"},
    {37, "EnvMonarch"},  {27, "EnvDL"},
    {28, "EnvC5"},       {20, "Env10"},
    {11, "A5"},          {43, "Postcard"},
    {267, "185x260mm"},     {262, "195x270mm"},
    {266, "130x185mm"},     {260, "135x195mm"},
    {70, "A6"},          {34, "ISOB5"},
    {7, "Executive"},    {14, "216x330mm"},
    {269, "216x343mm"}, {6, "Statement"},
    {31, "EnvC6"},       {270, "120x230mm"},
    {35, "EnvISOB6"},    {271, "ISOB6"},
};

std::string PageSizeCode(const BuiltInPaper& paper) {
  return "<</PageSize[" + Points(paper.width) + " " + Points(paper.length) + "]/ImagingBBox null>>setpagedevice";
}

// Without the resource library, or without a string for a paper, the display text falls back to
// the PPD keyword.
PpdOption PageSizes() {
  // The display names are the printer interface's own (its resource library); without the library
  // the PPD names stand in.
  const auto library = install::Locate(install::Deliverable::Marvorc);
  const auto names = library ? platform::ResourceLibrary::Load(*library) : std::nullopt;
  PpdOption option{"PageSize", "Media Size", "General", false, "A4", {}, {}};
  for (const BuiltInPaper& paper : kBuiltInPapers) {
    const std::string keyword = PaperKeyword(paper.code);
    const auto name = names ? names->String(paper.nameId, 32) : std::nullopt;
    // Each paper's words pass its numeric code; A4 in kPaperNames gives --paper 9.
    option.choices.push_back({keyword, name ? Utf16ToUtf8(*name) : keyword, {"--paper", std::to_string(paper.code)},
                              PageSizeCode(paper)});
  }
  return option;
}

PpdOption Resolutions() {
  PpdOption option{"Resolution", "Resolution", "General", false, "600dpi", {}, {}};
  for (const Resolution& r : kResolutions) {
    // Disabled resolutions are left out of both the PPD and the accepted values. The keyword uses
    // only the horizontal dpi, while the PostScript code gives both.
    if (!r.enabled) continue;
    const std::string dpi = std::to_string(r.xDpi);
    option.choices.push_back({dpi + "dpi", dpi + " dpi", {"--resolution", dpi},
                              "<</HWResolution[" + dpi + " " + std::to_string(r.yDpi) + "]>>setpagedevice"});
  }
  return option;
}

PpdOption MediaTypes() {
  PpdOption option{"MediaType", "Media Type", "General", false, "Plain", {}, {}};
  for (const MediaType& type : kMediaTypes) {
    std::string keyword(type.name);
    // Only the first letter is raised, so a name such as plain gives the keyword Plain, while the
    // words keep the table's own spelling.
    keyword[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(keyword[0])));
    option.choices.push_back({keyword, keyword, {"--media", std::string(type.name)}, ""});
  }
  return option;
}

PpdOption Sources() {
  struct SourceName {
    int16_t code;
    const char* keyword;
    const char* text;
    const char* word;
  };
  constexpr SourceName kNames[] = {{kBinAuto, "Auto", "Automatic", "auto"}, {kBinTray1, "Tray1", "Tray 1", "tray1"}};
  PpdOption option{"InputSlot", "Media Source", "General", false, "Auto", {}, {}};
  for (const Bin& bin : kBins) {
    const auto name = std::find_if(std::begin(kNames), std::end(kNames), [&](const auto& n) { return n.code == bin.code; });
    // A bin is offered only when it is enabled and named in kNames; other bins are skipped.
    if (!bin.enabled || name == std::end(kNames)) continue;
    option.choices.push_back({name->keyword, name->text, {"--source", name->word}, ""});
  }
  return option;
}

// The False choice carries no words, so a false value adds nothing to the settings; True adds the
// single flag.
PpdOption OnOff(std::string keyword, std::string text, std::string group, std::string flag) {
  return {std::move(keyword), std::move(text), std::move(group), true, "False",
          {{"False", "Off", {}, ""}, {"True", "On", {std::move(flag)}, ""}}, {}};
}

// This order is both the order of the PPD's options and the order of the settings ReadJobOptions
// emits.
std::vector<PpdOption> MakeOptions() {
  std::vector<PpdOption> options = {PageSizes(), Resolutions(), MediaTypes(), Sources()};
  options.push_back(OnOff("ManualDuplex", "Two-Sided (Manual Duplex)", "General", ""));
  // ManualDuplex is made with an empty flag, then its True choice is given the two words --duplex
  // manual.
  options.back().choices[1].words = {"--duplex", "manual"};

  options.push_back({"PagesPerSheet", "Pages per Sheet", "Layout", false, "1", {}, {}});
  for (const char* n : {"1", "2", "4", "9"}) options.back().choices.push_back({n, n, {"--nup", n}, ""});
  options.push_back({"SheetLayout",
                     "Page Order on a Sheet",
                     "Layout",
                     false,
                     "RightDown",
                     {{"RightDown", "Right, then Down", {"--order", "right-down"}, ""},
                      {"DownRight", "Down, then Right", {"--order", "down-right"}, ""},
                      {"LeftDown", "Left, then Down", {"--order", "left-down"}, ""},
                      {"DownLeft", "Down, then Left", {"--order", "down-left"}, ""}},
                     {}});
  options.push_back({"PageFrame",
                     "Frame around Each Page",
                     "Layout",
                     false,
                     "None",
                     {{"None", "None", {"--border", "none"}, ""},
                      {"Solid", "Solid Line", {"--border", "solid"}, ""},
                      {"Dashed", "Dashed Line", {"--border", "dashed"}, ""}},
                     {}});
  options.push_back(OnOff("Poster", "Poster (2 x 2 Sheets)", "Layout", "--poster"));
  // ScalePercent lists fixed percentages but also accepts a typed whole number from 25 to 400,
  // passed as --scale N.
  options.push_back({"ScalePercent", "Scale", "Layout", false, "100", {}, PpdCustom{"Percent", false, 25, 400, "--scale"}});
  for (const char* n : {"25", "50", "75", "100", "125", "150", "200", "300", "400"}) {
    options.back().choices.push_back({n, std::string(n) + " %", {"--scale", n}, ""});
  }
  options.push_back(OnOff("Rotate180", "Turn by 180 Degrees", "Layout", "--rotate180"));
  options.push_back(OnOff("MirrorPage", "Mirror Image", "Layout", "--mirror"));

  options.push_back({"Density",
                     "Print Density",
                     "Quality",
                     false,
                     "Normal",
                     {{"Lightest", "Lightest", {"--density", "0"}, ""},
                      {"Light", "Light", {"--density", "1"}, ""},
                      {"Normal", "Normal", {"--density", "2"}, ""},
                      {"Dark", "Dark", {"--density", "3"}, ""},
                      {"Darkest", "Darkest", {"--density", "4"}, ""}},
                     {}});
  options.push_back(OnOff("TonerSave", "Toner Save", "Quality", "--toner-save"));
  options.push_back(OnOff("Negative", "Negative (White on Black)", "Quality", "--negative"));

  // WatermarkText has one choice, None, with no words; any other value must be a custom text of 1
  // to 31 characters, passed with --watermark-text.
  options.push_back({"WatermarkText", "Watermark Text", "Watermark", false, "None", {{"None", "None", {}, ""}},
                     PpdCustom{"Text", true, 1, 31, "--watermark-text"}});
  options.push_back({"WatermarkDarkness", "Watermark Darkness", "Watermark", false, "60", {}, {}});
  for (const char* n : {"20", "40", "60", "80", "100"}) {
    options.back().choices.push_back({n, std::string(n) + " %", {"--watermark-darkness", n}, ""});
  }
  options.push_back(OnOff("WatermarkFirstPageOnly", "Watermark on the First Page Only", "Watermark",
                          "--watermark-first-page"));
  return options;
}

}  // namespace

const PpdChoice* PpdOption::Find(std::string_view wanted) const {
  const auto it = std::find_if(choices.begin(), choices.end(), [&](const PpdChoice& c) { return SameWord(c.keyword, wanted); });
  return it == choices.end() ? nullptr : &*it;
}

const std::vector<PpdOption>& PrinterOptions() {
  // The static is initialised once, on first call, so the resource library is loaded only then.
  static const std::vector<PpdOption> options = MakeOptions();
  return options;
}

// Matches without case and returns the first option with the keyword, or null when none matches.
const PpdOption* FindOption(std::string_view keyword) {
  const auto& options = PrinterOptions();
  const auto it = std::find_if(options.begin(), options.end(), [&](const PpdOption& o) { return SameWord(o.keyword, keyword); });
  return it == options.end() ? nullptr : &*it;
}

// There are 72 points and 2540 hundredths of a millimetre to the inch, so 21000 gives 595.28,
// rounded to two decimals.
std::string Points(double hundredthsMm) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", hundredthsMm * 72.0 / 2540.0);
  return text;
}

std::string PaperKeyword(int code) {
  const auto it = std::find_if(std::begin(kPaperNames), std::end(kPaperNames), [&](const PaperName& p) { return p.code == code; });
  // Codes absent from kPaperNames give an empty keyword.
  return it == std::end(kPaperNames) ? std::string() : std::string(it->keyword);
}

}  // namespace marvo::cups
