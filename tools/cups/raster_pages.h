#pragma once
// Pages of a CUPS or PWG raster stream (what CUPS's image and PostScript converters and IPP
// clients send), each turned into an image the device context prints: grey and black-and-white
// pages as they are, colour pages as their luminance. Other colour spaces and depths are refused.
#include <cups/raster.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "tools/inputs/image_file.h"

namespace marvo::cups {

// Whether a stream starting with these bytes is raster (either byte order, any version).
bool IsRaster(std::span<const uint8_t> start);

struct RasterPage {
  inputs::Image image;
  double dpiX = 0;
  double dpiY = 0;
};

class RasterPages {
 public:
  // Reads the stream from `fd`, after `taken`: the bytes already read from it to tell its kind.
  RasterPages(int fd, std::vector<uint8_t> taken);
  ~RasterPages();
  RasterPages(const RasterPages&) = delete;
  RasterPages& operator=(const RasterPages&) = delete;

  // The next page; nothing at the end of the stream. Throws std::runtime_error for a page that
  // cannot be read, saying why.
  std::optional<RasterPage> Next();

 private:
  struct Source;
  std::unique_ptr<Source> source_;
  cups_raster_t* raster_ = nullptr;
  int pages_ = 0;
};

}  // namespace marvo::cups
