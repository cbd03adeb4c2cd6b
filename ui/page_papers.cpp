/*
 * Looks up the pages' built-in paper table by code or by shown name, and formats the size label
 * from sizes in 0.001 mm.
 */
#include "ui/page_papers.h"

#include <algorithm>
#include <cstdio>

#include "base/utf16.h"
#include "ui/ui_text.h"

namespace marvo::ui {

std::optional<PagePaper> FindPagePaper(int code) {
  // A linear search over the 24 entries; unknown codes, custom ones included, give nothing.
  const auto it = std::find_if(kPagePapers.begin(), kPagePapers.end(), [&](const PagePaper& p) { return p.code == code; });
  return it == kPagePapers.end() ? std::nullopt : std::optional(*it);
}

bool IsBuiltInPaperName(std::u16string_view name) {
  return std::any_of(kPagePapers.begin(), kPagePapers.end(), [&](const PagePaper& p) { return UiText(p.textKey) == name; });
}

std::u16string PaperSizeLabel(uint32_t width, uint32_t length, bool inch) {
  char text[64];
  if (inch) {
    std::snprintf(text, sizeof text, " %u.%02u x %u.%02u inch", width / 25400, (width / 254) % 100, length / 25400,
                  (length / 254) % 100);
  } else {
    std::snprintf(text, sizeof text, " %u.%01u x %u.%01u mm", width / 1000, (width / 100) % 10, length / 1000,
                  (length / 100) % 10);
  }
  return Utf8ToUtf16(text);
}

}  // namespace marvo::ui
