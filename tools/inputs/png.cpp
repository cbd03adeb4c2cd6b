// PNG images, through libpng's simplified reader: grey images stay 8-bit grey, colour images
// become 24-bit B, G, R; transparency is composed onto white paper.
#include <png.h>

#include "tools/inputs/image_file.h"

namespace marvo::inputs {

Image DecodePng(std::span<const uint8_t> data, std::string* error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, data.data(), data.size())) {
    *error = std::string("not a readable PNG image (") + png.message + ")";
    png_image_free(&png);
    return nullptr;
  }
  const bool colour = (png.format & PNG_FORMAT_FLAG_COLOR) != 0;
  png.format = colour ? PNG_FORMAT_BGR : PNG_FORMAT_GRAY;
  const ULONG format = colour ? BMF_24BPP : BMF_8BPP;
  if (!CheckImageSize(png.width, png.height, format, error)) {
    png_image_free(&png);
    return nullptr;
  }
  auto image = std::make_shared<gdi::Bitmap>(SIZEL{static_cast<LONG>(png.width), static_cast<LONG>(png.height)},
                                             format);
  if (!image->Valid()) {
    *error = "not enough memory for the image";
    png_image_free(&png);
    return nullptr;
  }
  const png_color white{255, 255, 255};
  // The row stride counts components, which are bytes for 8-bit channels.
  if (!png_image_finish_read(&png, &white, image->Line(0), image->Obj()->lDelta, nullptr)) {
    *error = std::string("the PNG image is damaged (") + png.message + ")";
    png_image_free(&png);
    return nullptr;
  }
  return image;
}

}  // namespace marvo::inputs
