/*
 * Finds a picture's PNG bytes by identifier with a binary search, which needs the table sorted by
 * identifier.
 */
#include "resources/pictures/picture_table.h"

#include <algorithm>

namespace marvo::resources {

std::span<const uint8_t> FindPicture(std::span<const PictureEntry> table, uint32_t id) {
  const auto it = std::lower_bound(table.begin(), table.end(), id,
                                   [](const PictureEntry& entry, uint32_t wanted) { return entry.id < wanted; });
  // lower_bound gives the first entry whose id is not below `id`, so an absent id lands on a
  // larger id or on the end, and either way yields empty bytes.
  if (it == table.end() || it->id != id) return {};
  return {it->png, it->size};
}

}  // namespace marvo::resources
