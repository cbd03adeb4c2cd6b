// Images turned by quarter turns, for pages that turn onto the sheet.
#include <cstring>

#include "base/last_error.h"
#include "tools/inputs/image_file.h"

namespace marvo::inputs {
namespace {

// Bits a pixel of the formats the decoders make; 0 for others.
int PixelBits(ULONG format) {
  switch (format) {
    case BMF_1BPP: return 1;
    case BMF_8BPP: return 8;
    case BMF_24BPP: return 24;
    default: return 0;
  }
}

}  // namespace

Image TurnImage(const gdi::Bitmap& image, int quarterTurns) {
  const int turns = ((quarterTurns % 4) + 4) % 4;
  const LONG width = image.Width(), height = image.Height();
  const ULONG format = image.Obj()->iBitmapFormat;
  const int bits = PixelBits(format);
  if (bits == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const SIZEL size = turns % 2 ? SIZEL{height, width} : SIZEL{width, height};
  auto turned = std::make_shared<gdi::Bitmap>(size, format);
  if (!turned->Valid()) return nullptr;
  // Each pixel of the turned image from the one it shows of the original.
  const auto source = [&](LONG x, LONG y) -> POINTL {
    switch (turns) {
      case 1: return {y, height - 1 - x};
      case 2: return {width - 1 - x, height - 1 - y};
      case 3: return {width - 1 - y, x};
      default: return {x, y};
    }
  };
  const size_t bytes = static_cast<size_t>(bits / 8);
  for (LONG y = 0; y < size.cy; ++y) {
    BYTE* line = turned->Line(y);
    for (LONG x = 0; x < size.cx; ++x) {
      const POINTL from = source(x, y);
      const BYTE* in = image.Line(from.y);
      if (bits == 1) {
        if ((in[from.x / 8] >> (7 - from.x % 8)) & 1) line[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
      } else {
        std::memcpy(line + x * bytes, in + from.x * bytes, bytes);
      }
    }
  }
  return turned;
}

}  // namespace marvo::inputs
