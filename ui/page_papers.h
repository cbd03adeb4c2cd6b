#pragma once
// The settings pages' own list of the built-in papers, in the order the Paper page lists them, with
// the sizes the pages show and preview (a few differ slightly from the printer interface library's
// table) and whether a size is shown in inches.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace marvo::ui {

struct PagePaper {
  std::u16string_view textKey;  // the paper's name in the text table
  int16_t code;
  uint32_t width;   // 0.001 mm
  uint32_t length;  // 0.001 mm
  bool inch;        // the size label is in inches
};

inline constexpr std::array<PagePaper, 24> kPagePapers = {{
    {u"PAPER_PAPER_LETTER", 1, 215900, 279400, true},
    {u"PAPER_PAPER_A4", 9, 210000, 297000, false},
    {u"PAPER_PAPER_A5", 11, 148000, 210000, false},
    {u"PAPER_PAPER_A6", 70, 105000, 148000, false},
    {u"PAPER_PAPER_JIS_B5", 13, 182000, 257000, false},
    {u"PAPER_PAPER_ISO_B5", 34, 176000, 250000, false},
    {u"PAPER_PAPER_B6", 271, 125000, 176000, false},
    {u"PAPER_PAPER_EXECUTIVE", 7, 184200, 266700, true},
    {u"PAPER_PAPER_STATEMENT", 6, 139700, 215900, true},
    {u"PAPER_PAPER_FOLIO", 14, 215900, 330200, true},
    {u"PAPER_PAPER_OFICIO", 269, 216000, 343000, false},
    {u"PAPER_PAPER_POSTCARD", 43, 100000, 148000, false},
    {u"PAPER_PAPER_ENV_MONARCH", 37, 98400, 190500, true},
    {u"PAPER_PAPER_ENV_DL", 27, 110000, 220000, false},
    {u"PAPER_PAPER_ENV_C5", 28, 162000, 229000, false},
    {u"PAPER_PAPER_ENV_10", 20, 104800, 241300, true},
    {u"PAPER_PAPER_ENV_C6", 31, 114000, 162000, false},
    {u"PAPER_PAPER_ZL", 270, 120000, 230000, false},
    {u"PAPER_PAPER_ENV_B6", 35, 125000, 176000, false},
    {u"PAPER_PAPER_LEGAL_14", 5, 215900, 355600, true},
    {u"PAPER_PAPER_PRC_32K", 260, 135000, 195000, false},
    {u"PAPER_PAPER_PRC_16K", 262, 195000, 270000, false},
    {u"PAPER_PAPER_PRC_32K_L", 266, 130000, 185000, false},
    {u"PAPER_PAPER_PRC_16K_L", 267, 185000, 260000, false},
}};

// The pages accept these codes as the printer's custom papers.
inline constexpr int kFirstPageCustomCode = 272;
inline constexpr int kLastPageCustomCode = 292;

// The sizes a custom paper may have, in 0.1 mm (what the custom paper dialog takes), and how many
// the pages show.
inline constexpr int kCustomWidthMin = 750, kCustomWidthMax = 2180;
inline constexpr int kCustomLengthMin = 1480, kCustomLengthMax = 3600;
inline constexpr size_t kMaxCustomPapers = 20;

std::optional<PagePaper> FindPagePaper(int code);
// Whether `name` is the shown name (from the text table) of a built-in paper; custom papers may not
// take those names.
bool IsBuiltInPaperName(std::u16string_view name);
// The size label the pages show for a paper (sizes in 0.001 mm): " 8.50 x 11.00 inch" in inches
// and hundredths, " 210.0 x 297.0 mm" in millimetres and tenths, each truncated.
std::u16string PaperSizeLabel(uint32_t width, uint32_t length, bool inch);
inline bool IsPageCustomCode(int code) { return code >= kFirstPageCustomCode && code <= kLastPageCustomCode; }

}  // namespace marvo::ui
