/*
 * Checks image sizes against the fixed limits, and reads an image file whose decoder is chosen by
 * its first bytes: the PNG signature, the JPEG start marker, or 'P' followed by 1, 2, 4 or 5 for
 * Netpbm. Any other start fails with a message that also names the document kinds, and each
 * failure LoadImage reports begins with the path.
 */
#include "tools/inputs/image_file.h"

#include <vector>

#include "base/file_io.h"

namespace marvo::inputs {

bool CheckImageSize(int64_t width, int64_t height, ULONG format, std::string* error) {
  if (width <= 0 || height <= 0) {
    *error = "the image has no pixels (" + std::to_string(width) + " x " + std::to_string(height) + ")";
    return false;
  }
  if (width > kMaxImageSide || height > kMaxImageSide) {
    *error = "the image is too large (" + std::to_string(width) + " x " + std::to_string(height) +
             " pixels; at most " + std::to_string(kMaxImageSide) + " a side)";
    return false;
  }
  // The side check above keeps the width within LONG, and the product is taken in 64 bits, so even
  // 100000 x 100000 pixels cannot overflow.
  const int64_t bytes = int64_t{gdi::StrideFor(static_cast<LONG>(width), format)} * height;
  if (bytes > kMaxImageBytes) {
    *error = "the image is too large (" + std::to_string(bytes >> 20) + " MiB; at most " +
             std::to_string(kMaxImageBytes >> 20) + " MiB)";
    return false;
  }
  return true;
}

Image LoadImage(const std::filesystem::path& path, std::string* error) {
  // The raster of the largest image accepted, with room for a generous header.
  auto read = TryReadFileBytes(path, static_cast<uint64_t>(kMaxImageBytes) * 3, FileOrigin::Named);
  if (const auto* failure = std::get_if<FileFailure>(&read)) {
    switch (failure->kind) {
      case FileFailure::Kind::TooLarge: *error = path.string() + ": the file is too large to be an image we print"; break;
      case FileFailure::Kind::NotRegular: *error = path.string() + ": " + failure->reason; break;
      default: *error = path.string() + ": cannot read the file (" + failure->reason + ")"; break;
    }
    return nullptr;
  }
  const std::vector<uint8_t>& data = std::get<std::vector<uint8_t>>(read);
  std::string why;
  Image image;
  static constexpr uint8_t kPng[] = {0x89, 'P', 'N', 'G'};
  static constexpr uint8_t kJpeg[] = {0xFF, 0xD8, 0xFF};
  // Each length test comes before its comparison, so a file shorter than a signature is never read
  // past its end.
  if (data.size() >= 4 && std::equal(std::begin(kPng), std::end(kPng), data.begin())) {
    image = DecodePng(data, &why);
  } else if (data.size() >= 3 && std::equal(std::begin(kJpeg), std::end(kJpeg), data.begin())) {
    image = DecodeJpeg(data, &why);
  } else if (data.size() >= 2 && data[0] == 'P' && std::string_view("1245").find(static_cast<char>(data[1])) !=
                                                        std::string_view::npos) {
    image = DecodeNetpbm(data, &why);
  } else {
    why = "not a PDF, PostScript or EPS document, nor a PNG, JPEG, PBM or PGM image";
  }
  // A null image from a decoder counts as failure, and the decoder's reason gets the path put in
  // front of it.
  if (!image) *error = path.string() + ": " + why;
  return image;
}

}  // namespace marvo::inputs
