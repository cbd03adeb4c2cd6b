// Watermarks drawn by the library's own engine into the watermark bitmap: the text with its font,
// size, style, angle and darkness (a half-toned grey), and the bitmap file stretched over the page.
#include "driver/watermark.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/le.h"
#include "base/utf16.h"
#include "common/watermark_placement.h"
#include "driver/brush_origin.h"
#include "driver/process_state.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/font.h"

namespace marvo::driver {

namespace {

constexpr uint32_t kFirstPageOnly = 2;
constexpr size_t kFaceNameChars = 31;

// The page the application draws on and its clip, on the current band.
struct PageOnBand {
  LONG width;
  LONG height;
  POINTL band;  // the band's origin on the page

  RECTL Clip() const { return {-band.x, -band.y, width - band.x, height - band.y}; }
};

PageOnBand PageOf(const DeviceState& s) {
  return {s.reportedWidth, s.reportedHeight, {s.bandOriginX, s.bandOriginY}};
}

void ClearWatermarkBitmap(SURFOBJ* wm) {
  const LONG lineBytes = std::abs(wm->lDelta);
  for (LONG y = 0; y < wm->sizlBitmap.cy; ++y) {
    std::memset(static_cast<uint8_t*>(wm->pvScan0) + static_cast<ptrdiff_t>(y) * wm->lDelta, 0xFF, lineBytes);
  }
}

// Every band pixel becomes band AND watermark: black from either stays black.
void MergeIntoBand(SURFOBJ* band, const SURFOBJ* wm) {
  const LONG rows = std::min(band->sizlBitmap.cy, wm->sizlBitmap.cy);
  const LONG bytes = std::min(std::abs(band->lDelta), std::abs(wm->lDelta));
  for (LONG y = 0; y < rows; ++y) {
    auto* to = static_cast<uint8_t*>(band->pvScan0) + static_cast<ptrdiff_t>(y) * band->lDelta;
    const auto* from = static_cast<const uint8_t*>(wm->pvScan0) + static_cast<ptrdiff_t>(y) * wm->lDelta;
    for (LONG i = 0; i < bytes; ++i) to[i] &= from[i];
  }
  band->iUniq++;
}

// One watermark step: the drawing-watermark flag is set while `draw` runs, so the drawing hooks
// send whatever is drawn to the watermark bitmap; then the bitmap goes into the band.
template <class Draw>
void WatermarkStep(DeviceState& s, uint32_t pageRule, Draw draw) {
  if (!s.watermarkSurface || !s.lockedBandSurface || !s.watermarkSurface->pvScan0) return;
  s.drawingWatermark = 1;
  ClearWatermarkBitmap(s.watermarkSurface);
  const bool drawn = PageGetsWatermark(s, pageRule) && draw(s);
  s.drawingWatermark = 0;
  if (drawn) MergeIntoBand(s.lockedBandSurface, s.watermarkSurface);
}

gdi::FontSpec TextWatermarkFont(const DeviceState& s, LONG tenths) {
  const TextWatermark& t = s.textWatermark;
  const double dpiY = s.reportedHeightMm > 0 ? 25.4 * s.reportedHeight / s.reportedHeightMm : s.reportedYResolution;
  gdi::FontSpec request;
  request.face = Utf16ToUtf8(t.faceName.Text().substr(0, kFaceNameChars));
  request.height = -static_cast<LONG>(std::fabs(int16_t{t.fontSize} * 10 * dpiY / 72) / 10 + 0.5);
  request.weight = (int16_t{t.style} & 1) ? 700 : 400;
  request.italic = (int16_t{t.style} & 2) != 0;
  request.underline = (int16_t{t.style} & 4) != 0;
  request.strikeOut = (int16_t{t.style} & 8) != 0;
  request.escapement = tenths;
  return request;
}

bool DrawTextWatermark(DeviceState& s) {
  const std::u16string text = s.textWatermark.text.Text();
  if (text.empty()) return false;
  const LONG tenths = ((int16_t{s.textWatermark.angle} * 10) % 3600 + 3600) % 3600;
  const auto font = gdi::Font::Open(TextWatermarkFont(s, tenths), nullptr);
  if (!font) return false;
  const PageOnBand page = PageOf(s);
  const POINTL at = TextWatermarkPosition(s, page.width, page.height, font->Extent(text), tenths);
  const auto layout = font->Layout(text, at);
  const RECTL& ink = layout->ink;
  const RECTL band{page.band.x, page.band.y, page.band.x + s.watermarkSurface->sizlBitmap.cx,
                   page.band.y + s.watermarkSurface->sizlBitmap.cy};
  if (ink.right <= band.left || ink.left >= band.right || ink.bottom <= band.top || ink.top >= band.bottom) {
    return false;  // nothing of the text on this band
  }

  const int32_t darkness = std::clamp<int32_t>(int16_t{s.textWatermark.density}, 0, 100);
  const uint32_t grey = static_cast<uint32_t>((100 - darkness) * 255 / 100);
  const auto brush = gdi::Brush::OfColour(grey << 16 | grey << 8 | grey, s.watermarkSurface);
  if (!brush) return false;
  gdi::TextRun run(layout, -page.band.x, -page.band.y);
  gdi::Clip clip(page.Clip());
  POINTL origin = BandBrushOrigin(s, nullptr);
  return EngTextOut(s.watermarkSurface, run.Obj(), font->Obj(), clip.Obj(), nullptr, nullptr, brush->Obj(), nullptr,
                    &origin, R2_COPYPEN) != 0;
}

// What the bitmap file holds: its pixels in a format the engine reads, and their palette.
struct BitmapImage {
  SIZEL size{};
  bool bottomUp = true;
  ULONG format = 0;
  LONG stride = 0;
  const uint8_t* bits = nullptr;
  std::vector<ULONG> palette;  // 0x00RRGGBB per index
};

ULONG FormatOf(uint16_t bitCount) {
  switch (bitCount) {
    case 1: return BMF_1BPP;
    case 4: return BMF_4BPP;
    case 8: return BMF_8BPP;
    case 24: return BMF_24BPP;
    case 32: return BMF_32BPP;
    default: return 0;
  }
}

// Reads the headers of a loaded bitmap file; false for a layout the engine cannot draw
// (compressed, 16-bit, or bits that would run past the end of the file).
bool ReadBitmap(const std::vector<uint8_t>& file, BitmapImage* image) {
  constexpr size_t kFileHeader = 14;
  constexpr uint32_t kCoreHeader = 12, kInfoHeader = 40;
  if (file.size() < kFileHeader + kCoreHeader) return false;
  const uint32_t bitsAt = le::U32(file, 10), headerSize = le::U32(file, 14);
  uint16_t bitCount = 0;
  size_t paletteEntry = 4;
  uint32_t colours = 0;
  int64_t height = 0;
  if (headerSize == kCoreHeader) {
    image->size.cx = le::U16(file, 18);
    height = le::U16(file, 20);
    bitCount = le::U16(file, 24);
    paletteEntry = 3;
  } else {
    if (headerSize < kInfoHeader || file.size() < kFileHeader + kInfoHeader) return false;
    image->size.cx = static_cast<LONG>(le::U32(file, 18));
    height = static_cast<int32_t>(le::U32(file, 22));
    bitCount = le::U16(file, 28);
    if (le::U32(file, 30) != 0) return false;  // only uncompressed bits
    colours = le::U32(file, 46);
  }
  image->bottomUp = height > 0;
  image->size.cy = static_cast<LONG>(std::min<int64_t>(std::llabs(height), INT32_MAX));
  image->format = FormatOf(bitCount);
  if (!image->format || image->size.cx <= 0 || image->size.cy <= 0 || image->size.cx > (1 << 20)) return false;
  image->stride = static_cast<LONG>((int64_t{image->size.cx} * bitCount + 31) / 32 * 4);
  if (bitsAt > file.size() || (file.size() - bitsAt) / image->stride < static_cast<uint64_t>(image->size.cy)) {
    return false;
  }
  image->bits = file.data() + bitsAt;
  if (bitCount <= 8) {
    const uint32_t entries = colours == 0 || colours > (1u << bitCount) ? 1u << bitCount : colours;
    const size_t at = kFileHeader + headerSize;
    if (at + entries * paletteEntry > file.size()) return false;
    for (uint32_t i = 0; i < entries; ++i) {
      const uint8_t* e = file.data() + at + i * paletteEntry;
      image->palette.push_back(ULONG{e[2]} << 16 | ULONG{e[1]} << 8 | e[0]);
    }
    image->palette.resize(size_t{1} << bitCount, 0);
  }
  return true;
}

bool DrawBitmapWatermark(DeviceState& s) {
  BitmapImage image;
  if (s.bitmapWatermarkData.empty() || !ReadBitmap(s.bitmapWatermarkData, &image)) return false;
  gdi::Bitmap source(image.size, image.format, const_cast<uint8_t*>(image.bits), image.stride);
  if (!source.Valid()) return false;
  XLATEOBJ xlate{0, XO_TABLE, 0, 0, static_cast<ULONG>(image.palette.size()), image.palette.data()};
  const PageOnBand page = PageOf(s);
  const POINTL at = s.settings.priv.watermarkPlacement == 1
                        ? TextWatermarkPosition(s, page.width, page.height, {0, 0}, 0)
                        : POINTL{0, 0};
  RECTL dst{at.x - page.band.x, at.y - page.band.y, at.x - page.band.x + page.width, at.y - page.band.y + page.height};
  RECTL src{0, 0, image.size.cx, image.size.cy};
  if (image.bottomUp) std::swap(src.top, src.bottom);
  gdi::Clip clip(page.Clip());
  POINTL origin = BandBrushOrigin(s, nullptr);
  return EngStretchBlt(s.watermarkSurface, source.Obj(), nullptr, clip.Obj(), image.palette.empty() ? nullptr : &xlate,
                       nullptr, &origin, &dst, &src, nullptr, HALFTONE) != 0;
}

}  // namespace

void SetUpWatermarks(DeviceState& s, const GDIINFO& caps) {
  s.reportedWidth = static_cast<int32_t>(caps.ulHorzRes);
  s.reportedHeight = static_cast<int32_t>(caps.ulVertRes);
  s.reportedHeightMm = static_cast<int32_t>(caps.ulVertSize);
  s.bandHooks.textWatermark = [](DeviceState& state) { TextWatermarkStep(state); };
  s.bandHooks.bitmapWatermark = [](DeviceState& state) { BitmapWatermarkStep(state); };
}

bool PageGetsWatermark(const DeviceState& s, uint32_t pageRule) {
  if (pageRule != kFirstPageOnly) return true;
  return s.epPageCount == 1 || ((Process().appFlags & kAppExcel) && s.pagesSinceReset == 1);
}

void TextWatermarkStep(DeviceState& s) {
  if (s.Has(kTextWatermarkActive)) WatermarkStep(s, s.textWatermarkPages, DrawTextWatermark);
}

void BitmapWatermarkStep(DeviceState& s) {
  if (s.BitmapWatermarkActive()) WatermarkStep(s, s.bitmapWatermarkPages, DrawBitmapWatermark);
}

POINTL TextWatermarkPosition(const DeviceState& s, LONG w, LONG h, SIZEL extent, LONG tenths) {
  const PrivateSettings& p = s.settings.priv;
  if (p.watermarkPlacement == 1) {
    return {static_cast<LONG>(int64_t{w} * 100 * int32_t{p.watermarkX} / 10000),
            static_cast<LONG>(int64_t{h} * 100 * int32_t{p.watermarkY} / 10000)};
  }
  const WatermarkPoint at = TextWatermarkStart(w, h, extent.cx, extent.cy, tenths, 0, 0, 0);
  return {static_cast<LONG>(at.x), static_cast<LONG>(at.y)};
}

}  // namespace marvo::driver
