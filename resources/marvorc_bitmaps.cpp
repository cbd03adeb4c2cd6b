// The bitmaps of the printer's resource library: the collation previews of the Basic page.
#include <type_traits>

#include "platform/resources.h"
#include "resources/pictures/picture_table.h"

extern "C" __attribute__((visibility("default"))) const uint8_t* MarvoResourceBitmap(uint32_t id, size_t* size) {
  const auto png = marvo::resources::FindPicture(marvo::resources::MarvorcPictures(), id);
  if (size) *size = png.size();
  return png.empty() ? nullptr : png.data();
}

static_assert(std::is_same_v<decltype(&MarvoResourceBitmap), ResourceBitmapEntry>);
