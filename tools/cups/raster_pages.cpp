/*
 * Reads a CUPS raster stream page by page into 1- or 8-bit bitmaps. Source replays the bytes
 * already taken to tell the stream's kind before reading the descriptor, so cupsRasterOpenIO sees
 * the stream from its first byte. Next reads a header and checks its colour space, size,
 * resolution and line length before allocating anything. It then converts each line: RGB to grey,
 * black spaces inverted, white spaces copied. A bad page throws, and a header that cannot be read
 * ends the pages.
 */
#include "tools/cups/raster_pages.h"

#include <cups/raster.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace marvo::cups {

struct RasterPages::Source {
  int fd;
  std::vector<uint8_t> taken;
  size_t used = 0;

  // CUPS's read callback: the bytes taken first, then the descriptor.
  static ssize_t Read(void* context, unsigned char* buffer, size_t length) {
    auto* self = static_cast<Source*>(context);
    if (self->used < self->taken.size()) {
      // Hands out at most what is left of taken, so a larger request returns short and the next
      // call goes on to fd.
      const size_t n = std::min(length, self->taken.size() - self->used);
      std::memcpy(buffer, self->taken.data() + self->used, n);
      self->used += n;
      return static_cast<ssize_t>(n);
    }
    for (;;) {
      const ssize_t n = ::read(self->fd, buffer, length);
      // A read interrupted by a signal is retried; end of file (0) and other errors go back to
      // CUPS as they are.
      if (n >= 0 || errno != EINTR) return n;
    }
  }
};

namespace {

[[noreturn]] void Refuse(int page, const std::string& why) {
  throw std::runtime_error("raster page " + std::to_string(page) + " " + why);
}

enum class Kind { White, Black, Rgb };

Kind KindOf(const cups_page_header2_t& h, int page) {
  const unsigned bits = h.cupsBitsPerColor;
  switch (h.cupsColorSpace) {
    case CUPS_CSPACE_W:
    case CUPS_CSPACE_SW:
      // Only 1 and 8 bits a colour pass, and RGB only as chunked 8 bits (three bytes a pixel), the
      // layout the conversion loop in Next reads.
      if (bits == 1 || bits == 8) return Kind::White;
      break;
    case CUPS_CSPACE_K:
      if (bits == 1 || bits == 8) return Kind::Black;
      break;
    case CUPS_CSPACE_RGB:
    case CUPS_CSPACE_SRGB:
    case CUPS_CSPACE_ADOBERGB:
      if (bits == 8 && h.cupsColorOrder == CUPS_ORDER_CHUNKED) return Kind::Rgb;
      break;
    default: break;
  }
  Refuse(page, "is in colour space " + std::to_string(h.cupsColorSpace) + " with " + std::to_string(bits) +
                   " bits a colour, which the printer's filter does not read (grey, black or RGB, 1 or 8 bits)");
}

}  // namespace

bool IsRaster(std::span<const uint8_t> start) {
  if (start.size() < 4) return false;
  const std::string_view sync(reinterpret_cast<const char*>(start.data()), 4);
  return sync == "RaSt" || sync == "tSaR" || sync == "RaS2" || sync == "2SaR" || sync == "RaS3" || sync == "3SaR";
}

RasterPages::RasterPages(int fd, std::vector<uint8_t> taken)
    : source_(std::make_unique<Source>(Source{fd, std::move(taken)})) {
  raster_ = cupsRasterOpenIO(&Source::Read, source_.get(), CUPS_RASTER_READ);
  if (!raster_) throw std::runtime_error("the input is not a CUPS or PWG raster stream");
}

RasterPages::~RasterPages() {
  if (raster_) cupsRasterClose(raster_);
}

std::optional<RasterPage> RasterPages::Next() {
  cups_page_header2_t h{};
  if (!cupsRasterReadHeader2(raster_, &h)) return std::nullopt;
  // Pages are counted from 1, so error messages name a page as a reader counts it.
  const int page = ++pages_;
  const Kind kind = KindOf(h, page);
  const bool bitmap = h.cupsBitsPerColor == 1;
  const int64_t width = h.cupsWidth, height = h.cupsHeight;
  std::string error;
  if (width == 0 || height == 0 || width > inputs::kMaxImageSide || height > inputs::kMaxImageSide ||
      !inputs::CheckImageSize(width, height, bitmap ? BMF_1BPP : BMF_8BPP, &error)) {
    Refuse(page, "has a size the printer cannot take (" + std::to_string(width) + " x " + std::to_string(height) +
                     (error.empty() ? "" : ": " + error) + ")");
  }
  if (h.HWResolution[0] == 0 || h.HWResolution[1] == 0) Refuse(page, "has no resolution");
  // Makes sure each line read holds at least the bytes the conversion reads; for example, a width
  // of 100 at 1 bit a pixel needs (100 + 7) / 8 = 13 bytes.
  if (h.cupsBytesPerLine < (width * h.cupsBitsPerPixel + 7) / 8) Refuse(page, "has lines shorter than its width");

  auto image = std::make_shared<gdi::Bitmap>(SIZEL{static_cast<LONG>(width), static_cast<LONG>(height)},
                                             bitmap ? BMF_1BPP : BMF_8BPP);
  if (!image->Valid()) Refuse(page, "does not fit in memory");
  std::vector<uint8_t> line(h.cupsBytesPerLine);
  for (LONG y = 0; y < height; ++y) {
    if (cupsRasterReadPixels(raster_, line.data(), h.cupsBytesPerLine) != h.cupsBytesPerLine) {
      Refuse(page, "ends after " + std::to_string(y) + " of its " + std::to_string(height) + " lines");
    }
    BYTE* out = image->Line(y);
    if (kind == Kind::Rgb) {
      for (LONG x = 0; x < width; ++x) {
        const uint8_t* p = &line[static_cast<size_t>(x) * 3];
        // The weights sum to 1000 and the 500 rounds to the nearest value: white (255,255,255)
        // stays 255, and pure red (255,0,0) gives (76245 + 500) / 1000 = 76.
        out[x] = static_cast<BYTE>((299 * p[0] + 587 * p[1] + 114 * p[2] + 500) / 1000);
      }
    } else {
      // White spaces keep 1 (or 255) for white, as the engine does; black spaces are turned around.
      const size_t bytes = bitmap ? static_cast<size_t>((width + 7) / 8) : static_cast<size_t>(width);
      std::transform(line.begin(), line.begin() + static_cast<ptrdiff_t>(bytes), out,
                     [&](uint8_t b) { return static_cast<BYTE>(kind == Kind::Black ? ~b : b); });
    }
  }
  // HWResolution in the header is in dots per inch and is handed on as the page's horizontal and
  // vertical resolution.
  return RasterPage{std::move(image), static_cast<double>(h.HWResolution[0]), static_cast<double>(h.HWResolution[1])};
}

}  // namespace marvo::cups
