#pragma once
// Pictures of the dialogs: what an owner-drawn control shows, and the bitmaps the resource libraries
// hold (as PNG). An image is 32-bit pixels 0xAARRGGBB, not premultiplied; alpha 0 lets the
// window's own background show through, as the background of a control the program does not paint.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace marvo::dialog {

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // rows top to bottom, width pixels each

  Image() = default;
  // An image of the size filled with one pixel value.
  Image(Size size, uint32_t fill);

  Size Dimensions() const { return {width, height}; }
  bool Empty() const { return pixels.empty(); }
  uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  bool operator==(const Image&) const = default;
};

inline constexpr uint32_t kTransparentWhite = 0x00FFFFFF;
inline constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
inline constexpr uint32_t kOpaqueBlack = 0xFF000000;

// A PNG file's picture; nothing when the bytes are not a PNG image.
std::optional<Image> DecodePng(std::span<const uint8_t> png);
// The picture as a PNG file.
std::vector<uint8_t> EncodePng(const Image& image);

// `source` resized to `size` by nearest pixels (the size of a control that differs from its bitmap).
Image Stretch(const Image& source, Size size);

// The two raster operations a masked picture is drawn with, over the whole of `target` (the source
// stretched to it when the sizes differ). AND keeps the target's colour where the mask is white and
// makes the pixel opaque where the mask is not; XOR then puts the picture's colours in.
void DrawAnd(Image& target, const Image& mask);
void DrawXor(Image& target, const Image& picture);

// A short fingerprint of the pixels, for telling pictures apart in scripted runs.
uint32_t Fingerprint(const Image& image);

}  // namespace marvo::dialog
