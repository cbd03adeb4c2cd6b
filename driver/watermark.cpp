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
#include "driver/watermark_file.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/font.h"

namespace marvo::driver {

namespace {

// The page rule value that limits a watermark to the first page; any other value puts it on every
// page.
constexpr uint32_t kFirstPageOnly = 2;
constexpr size_t kFaceNameChars = 31;

// The page the application draws on and its clip, on the current band.
struct PageOnBand {
  LONG width;
  LONG height;
  POINTL band;  // the band's origin on the page

  // The page rectangle in band coordinates: page 2480 x 3508 with band origin (0, 1000) gives {0,
  // -1000, 2480, 2508}.
  RECTL Clip() const { return {-band.x, -band.y, width - band.x, height - band.y}; }
};

PageOnBand PageOf(const DeviceState& s) {
  return {s.reportedWidth, s.reportedHeight, {s.bandOriginX, s.bandOriginY}};
}

void ClearWatermarkBitmap(SURFOBJ* wm) {
  // Each line is set to white, stepping by lDelta so a bottom-up bitmap with a negative pitch is
  // walked line by line.
  const LONG lineBytes = std::abs(wm->lDelta);
  for (LONG y = 0; y < wm->sizlBitmap.cy; ++y) {
    std::memset(static_cast<uint8_t*>(wm->pvScan0) + static_cast<ptrdiff_t>(y) * wm->lDelta, 0xFF, lineBytes);
  }
}

// Every band pixel becomes band AND watermark: black from either stays black.
void MergeIntoBand(SURFOBJ* band, const SURFOBJ* wm) {
  // Only the rows and bytes both bitmaps have are merged, so neither is read or written past its
  // end.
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
  // draw runs only on pages the rule allows; a draw that reports nothing drawn leaves the band
  // untouched.
  const bool drawn = PageGetsWatermark(s, pageRule) && draw(s);
  s.drawingWatermark = 0;
  if (drawn) MergeIntoBand(s.lockedBandSurface, s.watermarkSurface);
}

gdi::FontSpec TextWatermarkFont(const DeviceState& s, LONG tenths) {
  const TextWatermark& t = s.textWatermark;
  // Vertical dots per inch from the reported page: 3508 pixels over 297 mm give about 300; a zero
  // height in mm falls back to the reported resolution.
  const double dpiY = s.reportedHeightMm > 0 ? 25.4 * s.reportedHeight / s.reportedHeightMm : s.reportedYResolution;
  gdi::FontSpec request;
  request.face = Utf16ToUtf8(t.faceName.Text().substr(0, kFaceNameChars));
  // Points to pixels, rounded: 36 points at 300 dpi give 36 * 10 * 300 / 72 = 1500 tenths, 150.5
  // after the +0.5, so a height of -150.
  request.height = -static_cast<LONG>(std::fabs(int16_t{t.fontSize} * 10 * dpiY / 72) / 10 + 0.5);
  // Style bits: 1 bold (weight 700), 2 italic, 4 underline, 8 strike-out.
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
  // Degrees to tenths in 0 to 3599: -45 gives -450, -450 % 3600 = -450, plus 3600 is 3150.
  const LONG tenths = ((int16_t{s.textWatermark.angle} * 10) % 3600 + 3600) % 3600;
  const auto font = gdi::Font::Open(TextWatermarkFont(s, tenths), nullptr);
  if (!font) return false;
  const PageOnBand page = PageOf(s);
  const POINTL at = TextWatermarkPosition(s, page.width, page.height, font->Extent(text), tenths);
  const auto layout = font->Layout(text, at);
  const RECTL& ink = layout->ink;
  const RECTL band{page.band.x, page.band.y, page.band.x + s.watermarkSurface->sizlBitmap.cx,
                   page.band.y + s.watermarkSurface->sizlBitmap.cy};
  // Both rectangles are in page coordinates; a text whose ink misses the band draws nothing, so no
  // merge happens.
  if (ink.right <= band.left || ink.left >= band.right || ink.bottom <= band.top || ink.top >= band.bottom) {
    return false;  // nothing of the text on this band
  }

  const int32_t darkness = std::clamp<int32_t>(int16_t{s.textWatermark.density}, 0, 100);
  // Darkness 0 to 100 becomes an equal grey in each colour channel: 30 gives 70 * 255 / 100 = 178.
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
bool DrawBitmapWatermark(DeviceState& s) {
  BitmapImage image;
  if (s.bitmapWatermarkData.empty() || !ReadBitmap(s.bitmapWatermarkData, &image)) return false;
  gdi::Bitmap source(image.size, image.format, const_cast<uint8_t*>(image.bits), image.stride);
  if (!source.Valid()) return false;
  XLATEOBJ xlate{0, XO_TABLE, 0, 0, static_cast<ULONG>(image.palette.size()), image.palette.data()};
  const PageOnBand page = PageOf(s);
  // Placement 1 puts the image's top-left at the placement point; otherwise it starts at the
  // page's top-left.
  const POINTL at = s.settings.priv.watermarkPlacement == 1
                        ? TextWatermarkPosition(s, page.width, page.height, {0, 0}, 0)
                        : POINTL{0, 0};
  // The image is stretched to the full page size from that point, given in band coordinates.
  RECTL dst{at.x - page.band.x, at.y - page.band.y, at.x - page.band.x + page.width, at.y - page.band.y + page.height};
  RECTL src{0, 0, image.size.cx, image.size.cy};
  // Swapping the source top and bottom flips the stretch vertically, so a bottom-up image comes
  // out upright.
  if (image.bottomUp) std::swap(src.top, src.bottom);
  gdi::Clip clip(page.Clip());
  POINTL origin = BandBrushOrigin(s, nullptr);
  return EngStretchBlt(s.watermarkSurface, source.Obj(), nullptr, clip.Obj(), image.palette.empty() ? nullptr : &xlate,
                       nullptr, &origin, &dst, &src, nullptr, HALFTONE) != 0;
}

}  // namespace

// Records the reported page size and height in mm, which the position and font math use, and
// installs both watermark steps as band hooks.
void SetUpWatermarks(DeviceState& s, const GDIINFO& caps) {
  s.reportedWidth = static_cast<int32_t>(caps.ulHorzRes);
  s.reportedHeight = static_cast<int32_t>(caps.ulVertRes);
  s.reportedHeightMm = static_cast<int32_t>(caps.ulVertSize);
  s.bandHooks.textWatermark = [](DeviceState& state) { TextWatermarkStep(state); };
  s.bandHooks.bitmapWatermark = [](DeviceState& state) { BitmapWatermarkStep(state); };
}

bool PageGetsWatermark(const DeviceState& s, uint32_t pageRule) {
  if (pageRule != kFirstPageOnly) return true;
  // Under the first-page rule: the job's first page, or, with kAppExcel set, the first page since
  // pagesSinceReset restarted.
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
    // Placement 1 reads watermarkX and watermarkY as percents: width 2480 at 50 gives 2480 * 100 *
    // 50 / 10000 = 1240; int64 keeps the product from overflowing.
    return {static_cast<LONG>(int64_t{w} * 100 * int32_t{p.watermarkX} / 10000),
            static_cast<LONG>(int64_t{h} * 100 * int32_t{p.watermarkY} / 10000)};
  }
  const WatermarkPoint at = TextWatermarkStart(w, h, extent.cx, extent.cy, tenths, 0, 0, 0);
  return {static_cast<LONG>(at.x), static_cast<LONG>(at.y)};
}

}  // namespace marvo::driver
