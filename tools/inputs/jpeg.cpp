// JPEG images, through libjpeg: grey images stay 8-bit grey, colour images (YCbCr, RGB, CMYK
// and YCCK are all converted by the library or here) become 24-bit B, G, R. libjpeg reports a
// damaged file by calling an exit routine, which here jumps back to the decoder with the message.
#include <csetjmp>
#include <cstddef>
#include <cstdio>  // jpeglib.h needs size_t and FILE declared first
#include <memory>
#include <vector>

#include <jpeglib.h>

#include "tools/inputs/image_file.h"

namespace marvo::inputs {
namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf back;
  char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr info) {
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->back, 1);
}

void Silence(j_common_ptr, int) {}

// One decoded line into a line of the bitmap, in its order: grey as it is, RGB as B, G, R, and
// CMYK as Adobe writes it (inverted) turned into B, G, R.
void StoreLine(const uint8_t* in, int components, JDIMENSION width, uint8_t* out) {
  for (JDIMENSION x = 0; x < width; ++x, in += components) {
    if (components == 1) {
      out[x] = in[0];
    } else if (components == 3) {
      out[3 * x] = in[2];
      out[3 * x + 1] = in[1];
      out[3 * x + 2] = in[0];
    } else {
      const int k = in[3];
      out[3 * x] = static_cast<uint8_t>(in[2] * k / 255);
      out[3 * x + 1] = static_cast<uint8_t>(in[1] * k / 255);
      out[3 * x + 2] = static_cast<uint8_t>(in[0] * k / 255);
    }
  }
}

}  // namespace

Image DecodeJpeg(std::span<const uint8_t> data, std::string* error) {
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = OnError;
  errors.base.emit_message = Silence;
  // What changes after setjmp lives on the heap, so that a jump back finds it as it was left.
  struct Decoding {
    Image image;
    std::vector<uint8_t> line;
  };
  const auto decoding = std::make_unique<Decoding>();
  Image& image = decoding->image;
  std::vector<uint8_t>& line = decoding->line;
  if (setjmp(errors.back)) {
    *error = std::string("not a readable JPEG image (") + errors.message + ")";
    jpeg_destroy_decompress(&info);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&info, TRUE);
  if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
    info.out_color_space = JCS_CMYK;
  } else if (info.num_components != 1) {
    info.out_color_space = JCS_RGB;
  }
  const ULONG format = info.out_color_space == JCS_GRAYSCALE ? BMF_8BPP : BMF_24BPP;
  if (!CheckImageSize(info.image_width, info.image_height, format, error)) {
    jpeg_destroy_decompress(&info);
    return nullptr;
  }
  jpeg_start_decompress(&info);
  image = std::make_shared<gdi::Bitmap>(
      SIZEL{static_cast<LONG>(info.output_width), static_cast<LONG>(info.output_height)}, format);
  if (!image->Valid()) {
    *error = "not enough memory for the image";
    jpeg_destroy_decompress(&info);
    return nullptr;
  }
  line.resize(static_cast<size_t>(info.output_width) * info.output_components);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = line.data();
    const JDIMENSION y = info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
    StoreLine(line.data(), info.output_components, info.output_width, static_cast<uint8_t*>(image->Line(y)));
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return image;
}

}  // namespace marvo::inputs
