#pragma once
// A printer's paper list: the built-in papers followed by the printer's custom papers, in stored
// order. It answers the capability queries and is what a settings record's paper is checked against.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/custom_paper_store.h"
#include "common/print_settings.h"
#include "platform/resources.h"

namespace marvo {

struct PaperEntry {
  uint32_t code;
  uint32_t width;       // 0.001 mm
  uint32_t length;      // 0.001 mm
  std::u16string name;  // at most 31 characters; empty when the list was built without names
};

enum class PaperNames { Without, With };

// The list from the built-in table and these custom records; built-in names come from `names`
// when given, else they stay empty.
std::vector<PaperEntry> PaperListOf(std::span<const CustomPaperRecord> custom, const platform::ResourceLibrary* names);

// The paper list of a printer. Nothing, with the last error set, when the printer's name cannot
// be found, its custom paper store cannot be read, or names are wanted and the resource library
// cannot be loaded. A printer that cannot be opened again by name lists the built-in papers only.
std::optional<std::vector<PaperEntry>> BuildPaperList(HANDLE printer, PaperNames names);

// Makes the record's paper one of `list`: the entry with its dmPaperSize (or, by DM_FORMNAME, its
// exact dmFormName), else the locale's default paper (A4 when `metric`, else Letter).
void SelectPaper(DevMode& dm, std::span<const PaperEntry> list, bool metric);

// Checks the record's paper against the printer: a free user size is clamped to what the printer
// feeds, any other paper must be in the printer's paper list (see SelectPaper). When the list
// cannot be built the record is left as it is.
void ValidatePaper(HANDLE printer, PrintSettings& record, PaperNames names = PaperNames::With,
                   bool metric = IsMetricLocale());

}  // namespace marvo
