/*
 * Builds a printer's paper list and checks a settings record's paper against it. BuildPaperList
 * reads the printer's custom records and, when names are wanted, loads the resource library;
 * PaperListOf turns both into PaperEntry values in 0.001 mm. SelectPaper rewrites a DevMode's
 * paper from a list entry or the locale default, and ValidatePaper uses them, except for free
 * sizes, which it only clamps.
 */
#include "common/paper_list.h"

#include <algorithm>

#include "common/install_layout.h"
#include "common/paper_tables.h"

namespace marvo {
namespace {

// Free user sizes the printer feeds, in 0.1 mm.
constexpr int16_t kMinFreeWidth = 750, kMaxFreeWidth = 2180;
// Same 0.1 mm unit as dmPaperWidth and dmPaperLength: a width of 700 becomes 750, a length of 4000
// becomes 3600.
constexpr int16_t kMinFreeLength = 1480, kMaxFreeLength = 3600;

// List entries are in 0.001 mm and DevMode sizes in 0.1 mm, so A4's 210000 becomes 2100.
void SetPaper(DevMode& dm, const PaperEntry& paper) {
  dm.dmPaperWidth = static_cast<int16_t>(paper.width / 100);
  dm.dmPaperLength = static_cast<int16_t>(paper.length / 100);
  dm.dmPaperSize = static_cast<int16_t>(paper.code);
  dm.dmFormName.Set(paper.name);
}

}  // namespace

std::vector<PaperEntry> PaperListOf(std::span<const CustomPaperRecord> custom, const platform::ResourceLibrary* names) {
  std::vector<PaperEntry> list;
  list.reserve(kBuiltInPapers.size() + custom.size());
  for (const BuiltInPaper& paper : kBuiltInPapers) {
    std::u16string name;
    // Without a library, or when the library yields no string, the entry's name stays empty.
    if (names) name = names->String(paper.nameId, kPaperNameChars).value_or(u"");
    // Built-in sizes are in 0.01 mm; multiplying by 10 gives the list's 0.001 mm, so Letter's
    // 21590 becomes 215900.
    list.push_back({static_cast<uint32_t>(paper.code), paper.width * 10, paper.length * 10, std::move(name)});
  }
  for (const CustomPaperRecord& record : custom) {
    // Custom sizes are taken unscaled; names are cut to kPaperNameChars - 1 characters.
    list.push_back({record.listCode, record.width, record.length, record.name.substr(0, kPaperNameChars - 1)});
  }
  return list;
}

std::optional<std::vector<PaperEntry>> BuildPaperList(HANDLE printer, PaperNames names) {
  const auto printerName = PrinterNameOfHandle(printer);
  if (!printerName) return std::nullopt;
  std::vector<CustomPaperRecord> custom;
  // A printer that cannot be reopened leaves `custom` empty; one that reopens but whose store
  // cannot be read fails the whole list.
  if (const PrinterHandle reopened = OpenForCustomPapers(*printerName)) {
    auto stored = ReadCustomPapers(reopened.get());
    if (!stored) return std::nullopt;
    custom = std::move(*stored);
  }
  std::optional<platform::ResourceLibrary> library;
  if (names == PaperNames::With) {
    library = install::LoadMarvorc();
    if (!library) return std::nullopt;
  }
  return PaperListOf(custom, library ? &*library : nullptr);
}

void SelectPaper(DevMode& dm, std::span<const PaperEntry> list, bool metric) {
  const PaperEntry* found = nullptr;
  if (dm.dmFields & DM_PAPERSIZE) {
    const int code = dm.dmPaperSize;
    // Codes are compared as int, so the record's signed dmPaperSize matches the list's unsigned
    // code.
    const auto it = std::ranges::find_if(list, [code](const PaperEntry& e) { return int(e.code) == code; });
    if (it != list.end()) found = &*it;
  } else if (dm.dmFields & DM_FORMNAME) {
    const std::u16string form = dm.dmFormName.Text();
    const auto it = std::ranges::find(list, form, &PaperEntry::name);
    if (it != list.end()) found = &*it;
  }
  if (found) {
    SetPaper(dm, *found);
    return;
  }
  // Codes 9 and 1 are both in kBuiltInPapers, so the lookup always succeeds; the form name is set
  // empty and DM_PAPERSIZE is added so the code counts.
  const BuiltInPaper paper = *FindBuiltInPaper(metric ? kPaperA4 : kPaperLetter);
  SetPaper(dm, {static_cast<uint32_t>(paper.code), paper.width * 10, paper.length * 10, u""});
  dm.dmFields |= DM_PAPERSIZE;
}

void ValidatePaper(HANDLE printer, PrintSettings& record, PaperNames names, bool metric) {
  DevMode& dm = record.dm;
  if (IsFreePaperSize(dm)) {
    dm.dmPaperWidth = std::clamp<int16_t>(dm.dmPaperWidth, kMinFreeWidth, kMaxFreeWidth);
    dm.dmPaperLength = std::clamp<int16_t>(dm.dmPaperLength, kMinFreeLength, kMaxFreeLength);
    return;
  }
  const auto list = BuildPaperList(printer, names);
  // A list that cannot be built leaves the record's paper untouched.
  if (list) SelectPaper(dm, *list, metric);
}

}  // namespace marvo
