/*
 * Converts between the straight-alpha Image and cairo's premultiplied ARGB surfaces, reading and
 * writing PNG through in-memory stream callbacks. DecodePng fails, rather than guessing, on
 * truncated bytes or on surface formats other than ARGB32 and RGB24. Stretch does nearest-pixel
 * resizing. Fitted uses it so that the masked drawing steps DrawAnd and DrawXor can index mask,
 * picture and target pixel for pixel. Fingerprint hashes the size and pixels so that pictures can
 * be compared without dumping them.
 */
#include "platform/dialog/image.h"

#include <cairo.h>

#include <cstring>
#include <memory>

namespace marvo::dialog {
namespace {

struct SurfaceCloser {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceCloser>;

// This is the cursor over the PNG bytes for cairo's read callback. `at` grows only after a bounds
// check, so it never exceeds the size.
struct Reader {
  std::span<const uint8_t> bytes;
  size_t at = 0;
};

cairo_status_t ReadChunk(void* closure, unsigned char* data, unsigned int length) {
  auto* reader = static_cast<Reader*>(closure);
  // Subtracting first cannot underflow because at <= size. A request past the end, as with a
  // truncated file, fails the read and with it DecodePng.
  if (reader->bytes.size() - reader->at < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, reader->bytes.data() + reader->at, length);
  reader->at += length;
  return CAIRO_STATUS_SUCCESS;
}

cairo_status_t WriteChunk(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::vector<uint8_t>*>(closure)->insert(static_cast<std::vector<uint8_t>*>(closure)->end(), data,
                                                      data + length);
  return CAIRO_STATUS_SUCCESS;
}

// Cairo keeps premultiplied pixels; images here keep straight colours.
uint32_t Unpremultiply(uint32_t p) {
  const uint32_t a = p >> 24;
  // Colour cannot be recovered at alpha 0, so such pixels decode as transparent white.
  if (a == 0) return kTransparentWhite;
  if (a == 255) return p;
  // Division is rounded: alpha 128 with a premultiplied red of 64 gives (64*255+64)/128 = 128.
  auto channel = [&](int shift) { return ((((p >> shift) & 0xFF) * 255 + a / 2) / a) << shift; };
  return (a << 24) | channel(16) | channel(8) | channel(0);
}

uint32_t Premultiply(uint32_t p) {
  const uint32_t a = p >> 24;
  if (a == 255) return p;
  // Rounded inverse of Unpremultiply: alpha 128 with red 128 gives (128*128+127)/255 = 64. At
  // alpha 0 every channel becomes 0.
  auto channel = [&](int shift) { return ((((p >> shift) & 0xFF) * a + 127) / 255) << shift; };
  return (a << 24) | channel(16) | channel(8) | channel(0);
}

// Returns `source` itself when it already has `size`, otherwise a stretched copy held in
// `scratch`. The caller's scratch must outlive the returned reference.
const Image& Fitted(const Image& source, Size size, Image& scratch) {
  if (source.Dimensions() == size) return source;
  scratch = Stretch(source, size);
  return scratch;
}

}  // namespace

// The size_t cast comes before the multiply, so width times height is not computed in int.
Image::Image(Size size, uint32_t fill)
    : width(size.width), height(size.height), pixels(static_cast<size_t>(size.width) * size.height, fill) {}

std::optional<Image> DecodePng(std::span<const uint8_t> png) {
  Reader reader{png};
  Surface surface(cairo_image_surface_create_from_png_stream(&ReadChunk, &reader));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
  // Cairo needs a flush before its pixel data is read directly.
  cairo_surface_flush(surface.get());
  const cairo_format_t format = cairo_image_surface_get_format(surface.get());
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return std::nullopt;
  Image image({cairo_image_surface_get_width(surface.get()), cairo_image_surface_get_height(surface.get())}, 0);
  const int stride = cairo_image_surface_get_stride(surface.get());
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  for (int y = 0; y < image.height; ++y) {
    // Rows are `stride` bytes apart, which can be more than width*4.
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < image.width; ++x) {
      // RGB24 leaves the top byte unused, so it is forced to opaque here.
      image.At(x, y) = format == CAIRO_FORMAT_RGB24 ? (row[x] | 0xFF000000) : Unpremultiply(row[x]);
    }
  }
  return image;
}

std::vector<uint8_t> EncodePng(const Image& image) {
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height));
  const int stride = cairo_image_surface_get_stride(surface.get());
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  for (int y = 0; y < image.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < image.width; ++x) row[x] = Premultiply(image.At(x, y));
  }
  // This tells cairo the pixels were written directly, before it encodes them.
  cairo_surface_mark_dirty(surface.get());
  std::vector<uint8_t> png;
  cairo_surface_write_to_png_stream(surface.get(), &WriteChunk, &png);
  return png;
}

Image Stretch(const Image& source, Size size) {
  Image out(size, kTransparentWhite);
  if (source.Empty()) return out;
  for (int y = 0; y < size.height; ++y) {
    // The source coordinate is the floor of the scaled one, computed in 64 bits against overflow.
    // Stretching width 4 to 6 takes source columns 0, 0, 1, 2, 2, 3.
    const int sy = static_cast<int>(static_cast<int64_t>(y) * source.height / size.height);
    for (int x = 0; x < size.width; ++x) {
      out.At(x, y) = source.At(static_cast<int>(static_cast<int64_t>(x) * source.width / size.width), sy);
    }
  }
  return out;
}

void DrawAnd(Image& target, const Image& mask) {
  Image scratch;
  const Image& m = Fitted(mask, target.Dimensions(), scratch);
  // Index i is the same pixel in both images because Fitted gave the mask the target's size. The
  // mask's alpha is ignored.
  for (size_t i = 0; i < target.pixels.size(); ++i) {
    const uint32_t rgb = m.pixels[i] & 0x00FFFFFF;
    uint32_t& p = target.pixels[i];
    // A white mask pixel leaves the background as it is, transparent or not.
    p = rgb == 0x00FFFFFF ? p : (0xFF000000 | (p & rgb));
  }
}

void DrawXor(Image& target, const Image& picture) {
  Image scratch;
  const Image& s = Fitted(picture, target.Dimensions(), scratch);
  // Only the colour bits change and alpha stays as DrawAnd left it. After a black mask made a
  // pixel 0xFF000000, a picture pixel 0x00123456 gives 0xFF123456.
  for (size_t i = 0; i < target.pixels.size(); ++i) target.pixels[i] ^= s.pixels[i] & 0x00FFFFFF;
}

uint32_t Fingerprint(const Image& image) {
  uint32_t hash = 2166136261u;  // FNV-1a over the size and the pixels' bytes
  auto mix = [&](uint32_t word) {
    // Bytes go in from low to high, so the hash does not depend on the host's byte order. Mixing
    // the size first separates images with equal pixels but a different shape.
    for (int i = 0; i < 4; ++i) hash = (hash ^ ((word >> (8 * i)) & 0xFF)) * 16777619u;
  };
  mix(static_cast<uint32_t>(image.width));
  mix(static_cast<uint32_t>(image.height));
  for (uint32_t p : image.pixels) mix(p);
  return hash;
}

}  // namespace marvo::dialog
