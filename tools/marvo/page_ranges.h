#pragma once
// --pages: which pages of a job print, as "1-3,7" or "5-" (page 5 to the end); pages are counted
// through the whole job, across its files, as lp's page-ranges are.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace marvo::cli {

class PageRanges {
 public:
  // Nothing when the text is not a list of pages and ranges from page 1 on.
  static std::optional<PageRanges> Parse(const std::string& text);
  // Every page.
  PageRanges() = default;

  bool Contains(int page) const;

 private:
  std::vector<std::pair<int, int>> ranges_;  // first, last (inclusive); empty: every page
};

}  // namespace marvo::cli
