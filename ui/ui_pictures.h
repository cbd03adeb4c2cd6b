#pragma once
// The settings library's own pictures (the About buttons; the page previews' pictures later), and
// the pictures it takes from the printer's resource library.
#include <cstdint>
#include <optional>

#include "platform/dialog/image.h"
#include "platform/resources.h"

namespace marvo::ui {

// Picture `id` of this library; nothing when it holds none.
std::optional<dialog::Image> UiPicture(uint32_t id);
// Bitmap `id` of a resource library; nothing when it holds none (or not as a picture).
std::optional<dialog::Image> LibraryPicture(const platform::ResourceLibrary& library, uint32_t id);

}  // namespace marvo::ui
