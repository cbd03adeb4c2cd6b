/*
 * Parses comma-separated page numbers and ranges into inclusive pairs and tests pages against
 * them; an empty list means every page.
 */
#include "page_ranges.h"

#include <climits>
#include <sstream>

#include "options.h"

namespace marvo::cli {

std::optional<PageRanges> PageRanges::Parse(const std::string& text) {
  PageRanges pages;
  std::istringstream items(text);
  std::string item;
  while (std::getline(items, item, ',')) {
    const size_t dash = item.find('-');
    const auto first = ParseNumber(item.substr(0, dash));
    std::optional<long> last = first;
    // A dash at the end means up to the last page: "5-" gives 5 to INT_MAX.
    if (dash != std::string::npos) last = dash + 1 == item.size() ? INT_MAX : ParseNumber(item.substr(dash + 1));
    if (!first || !last || *first < 1 || *last < *first || *last > INT_MAX) return std::nullopt;
    pages.ranges_.emplace_back(static_cast<int>(*first), static_cast<int>(*last));
  }
  // getline yields no empty last item, so "1-3," would pass without the ends_with check.
  if (pages.ranges_.empty() || text.ends_with(',')) return std::nullopt;
  return pages;
}

bool PageRanges::Contains(int page) const {
  if (ranges_.empty()) return true;
  for (const auto& [first, last] : ranges_) {
    if (page >= first && page <= last) return true;
  }
  return false;
}

}  // namespace marvo::cli
