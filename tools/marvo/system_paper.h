#pragma once
// The paper this system prefers, as libpaper tells it: $PAPERSIZE, else the file $PAPERCONF names,
// else /etc/papersize (Debian's `paperconfig` sets it).
#include <cstdint>
#include <optional>

namespace marvo::cli {

struct PaperSize {
  uint32_t width;   // 0.001 mm
  uint32_t length;  // 0.001 mm
};

// Its size; nothing when none is set or libpaper does not know the name.
std::optional<PaperSize> SystemPaperSize();

}  // namespace marvo::cli
