#pragma once
// The pictures of a resource library: PNG files under numeric identifiers, drawn at build time
// (draw_pictures.cpp) and compiled into the library.
#include <cstddef>
#include <cstdint>
#include <span>

namespace marvo::resources {

struct PictureEntry {
  uint32_t id;
  const uint8_t* png;
  size_t size;
};

// The pictures of the printer's resource library (the collation previews) and of the settings
// library (the About buttons), sorted by identifier.
std::span<const PictureEntry> MarvorcPictures();
std::span<const PictureEntry> MarvouiPictures();

// The PNG bytes of a picture, empty when the table holds none of that identifier.
std::span<const uint8_t> FindPicture(std::span<const PictureEntry> table, uint32_t id);

}  // namespace marvo::resources
