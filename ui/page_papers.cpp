#include "ui/page_papers.h"

#include <algorithm>

#include "ui/ui_text.h"

namespace marvo::ui {

std::optional<PagePaper> FindPagePaper(int code) {
  const auto it = std::find_if(kPagePapers.begin(), kPagePapers.end(), [&](const PagePaper& p) { return p.code == code; });
  return it == kPagePapers.end() ? std::nullopt : std::optional(*it);
}

bool IsBuiltInPaperName(std::u16string_view name) {
  return std::any_of(kPagePapers.begin(), kPagePapers.end(), [&](const PagePaper& p) { return UiText(p.textKey) == name; });
}

}  // namespace marvo::ui
