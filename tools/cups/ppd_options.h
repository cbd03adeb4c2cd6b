#pragma once
// The printer's options as CUPS offers them. Each PPD option lists its choices, and each choice the
// `marvo print` options it stands for: the PPD is written from this table, and the filter turns a
// job's choices into the settings record through the same options, so the two never part. Papers,
// resolutions, paper sources and media types come from the driver's own tables.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marvo::cups {

struct PpdChoice {
  std::string keyword;             // "A4", "600dpi", "True"
  std::string text;                // "A4", "600 dpi", "On"
  std::vector<std::string> words;  // the marvo print options it sets, e.g. {"--nup", "4"}
  std::string code;                // PostScript for CUPS's own raster filters; empty for none
};

// A value typed in instead of picked (a PPD custom option with one parameter).
struct PpdCustom {
  std::string param;   // "Text", "Percent"
  bool text = false;   // a string parameter (else an integer)
  int min = 0;         // the shortest text or the smallest number
  int max = 0;         // the longest text or the largest number
  std::string option;  // the marvo print option that takes the value
};

struct PpdOption {
  std::string keyword;  // "PagesPerSheet"
  std::string text;     // "Pages per Sheet"
  std::string group;    // the PPD group it is shown in
  bool boolean = false;
  std::string defaultChoice;
  std::vector<PpdChoice> choices;
  std::optional<PpdCustom> custom;

  // The choice with this keyword, compared without case as CUPS compares option values.
  const PpdChoice* Find(std::string_view keyword) const;
};

// Every option, in the order the PPD lists them: the paper first.
const std::vector<PpdOption>& PrinterOptions();
// The option with this keyword, compared without case; null when the printer has none.
const PpdOption* FindOption(std::string_view keyword);

// A length in 0.01 mm in PostScript points, as the PPD writes lengths ("595.28").
std::string Points(double hundredthsMm);

// The PPD name of a built-in paper: the standard name where there is one ("A4", "Env10"), else its
// size in millimetres ("195x270mm"). Empty for a code that is no built-in paper.
std::string PaperKeyword(int code);

}  // namespace marvo::cups
