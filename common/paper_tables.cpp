/*
 * Lookups over the fixed tables: a built-in paper by code, a paper's margins, and whether a dpi is
 * offered.
 */
#include "common/paper_tables.h"

#include <algorithm>

namespace marvo {

std::optional<BuiltInPaper> FindBuiltInPaper(int code) {
  const auto it = std::ranges::find(kBuiltInPapers, code, &BuiltInPaper::code);
  if (it == kBuiltInPapers.end()) return std::nullopt;
  return *it;
}

PaperMargins MarginsOf(int code) { return code == kPaper32K ? kPrinterMargins32K : kPrinterMargins; }

// Only xDpi is compared; 360 is listed but disabled, so it is false.
bool IsEnabledResolution(int dpi) {
  return std::ranges::any_of(kResolutions, [dpi](const Resolution& r) { return r.enabled && r.xDpi == dpi; });
}

}  // namespace marvo
