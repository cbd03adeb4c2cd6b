#pragma once
// The Basic page's collation preview (control 108): the printer's resource library's pictures of
// the pages in the order they come out, a mask drawn with AND and an image drawn with XOR over the
// control's whole area.
#include <cstdint>

#include "platform/dialog/image.h"
#include "platform/resources.h"

namespace marvo::ui {

struct CollationPictures {
  uint32_t mask;
  uint32_t image;
};

// 4003 with 4001 (collated, reverse) or 4010; 4004 with 4002 (reverse) or 4005.
CollationPictures CollationPicturesFor(bool collate, bool reverse);
// The preview at `size`; transparent where (or when) the library has no picture.
dialog::Image DrawCollationPreview(const platform::ResourceLibrary& marvorc, bool collate, bool reverse, dialog::Size size);

}  // namespace marvo::ui
