/*
 * Decodes PNG pictures from this library's own picture table or from a resource library's bitmaps,
 * and gives nothing when no picture is found.
 */
#include "ui/ui_pictures.h"

#include "resources/pictures/picture_table.h"

namespace marvo::ui {

std::optional<dialog::Image> UiPicture(uint32_t id) {
  const auto png = resources::FindPicture(resources::MarvouiPictures(), id);
  if (png.empty()) return std::nullopt;
  return dialog::DecodePng(png);
}

std::optional<dialog::Image> LibraryPicture(const platform::ResourceLibrary& library, uint32_t id) {
  const auto png = library.Bitmap(id);
  if (!png) return std::nullopt;
  return dialog::DecodePng(*png);
}

}  // namespace marvo::ui
