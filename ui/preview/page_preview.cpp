/*
 * Draws the page preview. PreviewPicturesFor picks the sheet's picture and an optional border
 * picture from the layout settings. ApplyPreviewEffects alters the sheet's pixels. DrawPagePreview
 * then overlays the border and crops the picture by the scale. It stretches the result into the
 * rectangle from PreviewPageSize, which PreviewPaperSize feeds, and centres it with a black
 * outline.
 */
#include "ui/preview/page_preview.h"

#include <algorithm>
#include <utility>

#include "resources/pictures/layout_pictures.h"
#include "ui/page_papers.h"
#include "ui/ui_pictures.h"

namespace marvo::ui {
namespace {

using dialog::Image;
using dialog::Size;
using resources::kLayoutPictures;

// The picture's nominal size, which the scale is measured against.
Size NominalSize(const PrintSettings& record) {
  // A wide picture swaps the nominal sides. dmOrientation 2 is treated as landscape, as everywhere
  // in this file.
  const bool wide = resources::LayoutPictureIsWide(static_cast<uint8_t>(record.priv.pagesPerSheet), record.dm.dmOrientation == 2);
  return wide ? Size{resources::kLayoutPictureLong, resources::kLayoutPictureShort}
              : Size{resources::kLayoutPictureShort, resources::kLayoutPictureLong};
}

// The page order as the pictures are told apart: none for one page, "from the right" (3) or the
// others (1) for two, 1 to 4 for four and nine (any other order counts as 1).
uint8_t PictureOrder(uint32_t pagesPerSheet, uint32_t order) {
  if (pagesPerSheet == 1) return 0;
  // For two pages, orders 3 and 4 share one picture and every other order uses order 1's picture.
  // For example, order 2 gives 1.
  if (pagesPerSheet == 2) return order == 3 || order == 4 ? 3 : 1;
  return order >= 1 && order <= 4 ? static_cast<uint8_t>(order) : 1;
}

uint32_t Grey(int level) {
  const auto g = static_cast<uint32_t>(std::clamp(level, 0, 255));
  // The alpha is opaque and the level, clamped to 0..255, is repeated in all three colour
  // channels.
  return 0xFF000000 | g << 16 | g << 8 | g;
}

// Every colour channel of an opaque pixel through `f`.
template <typename F>
uint32_t MapChannels(uint32_t pixel, F f) {
  uint32_t out = 0xFF000000;
  // The alpha is always set opaque, and each result of f is clamped to 0..255.
  for (int shift : {0, 8, 16}) out |= static_cast<uint32_t>(std::clamp(f(static_cast<int>((pixel >> shift) & 0xFF)), 0, 255)) << shift;
  return out;
}

// `source` at `size` from its top left corner; beyond the source the sheet is white.
Image Part(const Image& source, Size size) {
  Image out(size, dialog::kOpaqueWhite);
  for (int y = 0; y < std::min(size.height, source.height); ++y) {
    for (int x = 0; x < std::min(size.width, source.width); ++x) out.At(x, y) = source.At(x, y);
  }
  return out;
}

// A larger scale shows a smaller part of the picture. A nominal side of 100 at scale 200 gives 50;
// at scale 50 it gives 200, and Part fills the excess with white.
Size Scaled(Size nominal, int scale) { return {nominal.width * 100 / scale, nominal.height * 100 / scale}; }

}  // namespace

Size PreviewPaperSize(const PrintSettings& record) {
  const int code = record.dm.dmPaperSize;
  // The built-in size is used for codes below kFirstPageCustomCode, except 256, that have a
  // built-in paper. Every other code uses the record's own size.
  if (code < kFirstPageCustomCode && code != 256) {
    if (const auto paper = FindPagePaper(code)) {
      return {static_cast<int>(paper->width / 100), static_cast<int>(paper->length / 100)};
    }
  }
  return {record.dm.dmPaperWidth, record.dm.dmPaperLength};
}

Size PreviewPageSize(const PrintSettings& record) {
  const Size paper = PreviewPaperSize(record);
  // 0.1 mm times 1.5 / 33 gives pixels. A4's width of 2100 gives 95, made even as 96. Its length
  // of 2970 gives 135, capped at 130.
  int width = std::min(paper.width * 3 / 2 / 33, 130);
  int height = std::min(paper.height * 3 / 2 / 33, 130);
  if (record.dm.dmOrientation == 2) std::swap(width, height);
  // The two swaps cancel, so landscape with two pages per sheet keeps the portrait shape.
  if (record.priv.pagesPerSheet == 2) std::swap(width, height);
  return {width + (width & 1), height + (height & 1)};
}

PreviewPictures PreviewPicturesFor(const PrintSettings& record) {
  const PrivateSettings& p = record.priv;
  const bool landscape = record.dm.dmOrientation == 2;
  const uint32_t perSheet = p.pagesPerSheet;
  const bool nUp = perSheet == 2 || perSheet == 4 || perSheet == 9;
  const uint32_t sheetPages = nUp ? perSheet : 1;
  // This one combination of two-up, landscape, turn, mirror and an order outside 1..4 has a
  // picture of its own and no border.
  if (sheetPages == 2 && landscape && p.rotate180 == 1 && p.mirror == 1 && (p.pageOrder < 1 || p.pageOrder > 4)) {
    return {resources::kOddOrderTwoUpPicture, std::nullopt};
  }
  const uint8_t order = PictureOrder(sheetPages, p.pageOrder);
  const bool poster = sheetPages == 1 && p.poster == 1;
  // With no match the first library picture is used. When several pictures match, the last one
  // wins.
  PreviewPictures out{kLayoutPictures[0].id, std::nullopt};
  for (const auto& picture : kLayoutPictures) {
    if (picture.pagesPerSheet == sheetPages && picture.landscape == landscape && picture.rotate180 == (p.rotate180 == 1) &&
        picture.mirror == (p.mirror == 1) && picture.poster == poster && picture.order == order) {
      out.sheet = picture.id;
    }
  }
  // Only N-up sheets get a border, and only for border styles 1 and 2; style 2 picks the dashed
  // picture.
  if (nUp && (p.borderStyle == 1 || p.borderStyle == 2)) {
    for (const auto& border : resources::kBorderPictures) {
      if (border.pagesPerSheet == perSheet && border.landscape == landscape && border.dashed == (p.borderStyle == 2)) {
        out.border = border.id;
      }
    }
  }
  return out;
}

void ApplyPreviewEffects(Image& picture, const PrivateSettings& settings) {
  // The toner-save grey is darker the higher the density: density 0 gives 250 and density 4 gives
  // 50.
  const int g = (5 - settings.density) * 50;
  const bool negative = settings.negative == 1, tonerSave = settings.tonerSave == 1;
  // Without negative or toner save the picture is faded towards white, less the darker the density.
  constexpr int kFade[] = {150, 110, 65, 35, 0};
  // A density outside 0..4 gets no fade.
  const int fade = settings.density >= 0 && settings.density <= 4 ? kFade[settings.density] : 0;
  for (uint32_t& pixel : picture.pixels) {
    // Whiteness is judged on the colour channels alone, ignoring alpha.
    const bool white = (pixel & 0x00FFFFFF) == 0x00FFFFFF;
    if (negative) {
      // Negative turns white pixels black, or the density grey under toner save, and every other
      // pixel white.
      pixel = white ? (tonerSave ? Grey(g) : dialog::kOpaqueBlack) : dialog::kOpaqueWhite;
    } else if (tonerSave) {
      // Toner save lifts each channel of a non-white pixel to at least g. With g = 50, 0 becomes
      // 50 and 255 becomes 152.
      if (!white) pixel = MapChannels(pixel, [&](int c) { return g + c * (255 - g) / 512; });
    } else if (fade != 0) {
      // Black moves to the fade level and white stays white. With fade 150, 0 becomes 150.
      pixel = MapChannels(pixel, [&](int c) { return (255 * fade + c * (255 - fade)) / 255; });
    }
  }
}

Image DrawPagePreview(const PrintSettings& record, Size area) {
  Image canvas(area, dialog::kTransparentWhite);
  const Size page = PreviewPageSize(record);
  const Size nominal = NominalSize(record);
  // Clamping the scale to 25..400 keeps Scaled from dividing by zero.
  const int scale = std::clamp<int>(record.dm.dmScale, 25, 400);
  const PreviewPictures ids = PreviewPicturesFor(record);
  // A missing sheet picture is replaced by a white sheet of the nominal size.
  Image picture = UiPicture(ids.sheet).value_or(Image(nominal, dialog::kOpaqueWhite));
  ApplyPreviewEffects(picture, record.priv);
  if (ids.border) {
    if (const auto border = UiPicture(*ids.border)) {
      // The border is stretched to the scaled size and then cropped to the picture, so it lines up
      // with the part that is shown. It is combined through DrawAnd.
      dialog::DrawAnd(picture, Part(dialog::Stretch(*border, Scaled(picture.Dimensions(), scale)), picture.Dimensions()));
    }
  }
  const Image shown = dialog::Stretch(Part(picture, Scaled(nominal, scale)), page);
  // If the rectangle is larger than the area, left and top go negative, and the loops clip to the
  // area.
  const int left = area.width / 2 - page.width / 2, top = area.height / 2 - page.height / 2;
  for (int y = std::max(top, 0); y < std::min(top + page.height, area.height); ++y) {
    for (int x = std::max(left, 0); x < std::min(left + page.width, area.width); ++x) {
      const bool edge = x == left || y == top || x == left + page.width - 1 || y == top + page.height - 1;
      // The rectangle's outermost pixels form a one-pixel black outline. Pixels inside it are
      // forced opaque, and the rest of the canvas stays transparent.
      canvas.At(x, y) = edge ? dialog::kOpaqueBlack : shown.At(x - left, y - top) | 0xFF000000;
    }
  }
  return canvas;
}

}  // namespace marvo::ui
