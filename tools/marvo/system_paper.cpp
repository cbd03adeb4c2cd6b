/*
 * Asks libpaper for the system's preferred paper between paperinit and paperdone, and converts its
 * size from points to micrometres, rounded to nearest.
 */
#include "system_paper.h"

#include <paper.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace marvo::cli {

std::optional<PaperSize> SystemPaperSize() {
  paperinit();
  const std::unique_ptr<char, decltype(&std::free)> name(systempapername(), &std::free);
  const struct paper* paper = name ? paperinfo(name.get()) : nullptr;
  std::optional<PaperSize> size;
  if (paper) {
    // libpaper measures in PostScript points (1/72 inch).
    const auto micrometres = [](double points) { return static_cast<uint32_t>(std::lround(points * 25400.0 / 72.0)); };
    size = PaperSize{micrometres(paperpswidth(paper)), micrometres(paperpsheight(paper))};
  }
  paperdone();
  return size;
}

}  // namespace marvo::cli
