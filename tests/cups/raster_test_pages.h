#pragma once
// CUPS raster documents made for tests, through CUPS's own raster writer.
#include <cups/raster.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <vector>

namespace marvo::test {

struct RasterPageSpec {
  unsigned width = 64, height = 32, dpi = 300;
  cups_cspace_t space = CUPS_CSPACE_W;
  unsigned bitsPerColor = 8;
  // The bytes of line y (cupsBytesPerLine of them).
  std::function<std::vector<uint8_t>(unsigned y, unsigned bytesPerLine)> line;
  unsigned linesWritten = ~0u;  // fewer than height: a truncated page
};

// Writes the pages as a CUPS raster (version 3) file.
inline void WriteRaster(const std::filesystem::path& file, const std::vector<RasterPageSpec>& pages) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  cups_raster_t* raster = cupsRasterOpen(fd, CUPS_RASTER_WRITE);
  if (fd < 0 || !raster) throw std::runtime_error("cannot write " + file.string());
  for (const RasterPageSpec& page : pages) {
    cups_page_header2_t h;
    std::memset(&h, 0, sizeof h);
    h.cupsWidth = page.width;
    h.cupsHeight = page.height;
    h.HWResolution[0] = h.HWResolution[1] = page.dpi;
    h.cupsColorSpace = page.space;
    h.cupsColorOrder = CUPS_ORDER_CHUNKED;
    h.cupsBitsPerColor = page.bitsPerColor;
    const unsigned colours = page.space == CUPS_CSPACE_RGB ? 3 : page.space == CUPS_CSPACE_CMYK ? 4 : 1;
    h.cupsBitsPerPixel = page.bitsPerColor * colours;
    h.cupsBytesPerLine = (page.width * h.cupsBitsPerPixel + 7) / 8;
    h.PageSize[0] = page.width * 72 / page.dpi;
    h.PageSize[1] = page.height * 72 / page.dpi;
    cupsRasterWriteHeader2(raster, &h);
    for (unsigned y = 0; y < std::min(page.height, page.linesWritten); ++y) {
      std::vector<uint8_t> bytes = page.line(y, h.cupsBytesPerLine);
      cupsRasterWritePixels(raster, bytes.data(), h.cupsBytesPerLine);
    }
  }
  cupsRasterClose(raster);
  ::close(fd);
}

}  // namespace marvo::test
