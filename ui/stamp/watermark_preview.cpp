/*
 * Draws the watermark preview image: DrawWatermarkPreview makes a transparent canvas, fits a white
 * page rectangle into it with PageRect, and then either draws the text watermark onto the page's
 * pixels with Cairo or decodes, fades and stretches a BMP file over the page. The text's start
 * point comes from TextWatermarkStart using the record's placement fields. The page is then copied
 * onto the canvas, opaque and with a one-pixel black border.
 */
#include "ui/stamp/watermark_preview.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "base/le.h"
#include "base/utf16.h"
#include "common/watermark_placement.h"
#include "ui/preview/page_preview.h"

namespace marvo::ui {
namespace {

using dialog::Image;
using dialog::Size;

constexpr int kLargestWidth = 2180, kLargestLength = 3600;  // the largest custom paper, 0.1 mm

struct Rect {
  int x, y, width, height;
};

// The page's rectangle in the control: its paper scaled as the largest custom paper (or the paper
// itself when longer) fits the control, centred.
Rect PageRect(const PrintSettings& record, Size area) {
  // Example: area 92x122 and paper 2000x3000 give scale min(90, 120) / 3600 = 0.025, a 50x75 page
  // at (21, 23); orientation 2 swaps the paper's sides first.
  Size paper = PreviewPaperSize(record);
  if (record.dm.dmOrientation == 2) std::swap(paper.width, paper.height);
  const double longest = std::max({kLargestLength, paper.width, paper.height});
  const double scale = std::min((area.width - 2) / longest, (area.height - 2) / longest);
  const int w = std::max(1, static_cast<int>(paper.width * scale)), h = std::max(1, static_cast<int>(paper.height * scale));
  return {(area.width - w) / 2, (area.height - h) / 2, w, h};
}

// A BMP file's pixels in grey, faded to v / 2 + 127.5 (8-bit and 24-bit files only).
std::optional<Image> FadedBitmap(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Offsets follow the BMP header: pixel data at 10, info header size at 14, width 18, height 22,
  // bits 28, compression 30.
  if (b.size() <= 54 || b[0] != 'B' || b[1] != 'M') return std::nullopt;
  const uint32_t offset = le::U32(b, 10), headerSize = le::U32(b, 14);
  const int32_t width = le::I32(b, 18), rawHeight = le::I32(b, 22);
  const uint16_t bits = le::U16(b, 28);
  const uint32_t compression = le::U32(b, 30);
  // A negative height marks top-down rows; it is made positive here and the sign picks the row
  // order below.
  const int32_t height = rawHeight < 0 ? -rawHeight : rawHeight;
  if ((bits != 8 && bits != 24) || compression != 0 || width <= 0 || height <= 0 || width > 20000 || height > 20000) return std::nullopt;
  // Rows are padded to four bytes: 10 pixels at 24 bits are 30 bytes, stored as 32.
  const size_t stride = (static_cast<size_t>(width) * bits / 8 + 3) / 4 * 4;
  // Both checks keep every row inside the file before any pixel is read.
  if (offset > b.size() || stride * static_cast<size_t>(height) > b.size() - offset) return std::nullopt;
  // The palette follows the 14-byte file header and the info header, four bytes per entry.
  const size_t palette = 14 + headerSize;
  Image out({width, height}, dialog::kOpaqueWhite);
  for (int32_t y = 0; y < height; ++y) {
    const size_t row = offset + stride * static_cast<size_t>(rawHeight < 0 ? y : height - 1 - y);
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* p = nullptr;
      if (bits == 24) {
        p = &b[row + static_cast<size_t>(x) * 3];
      } else {
        const size_t entry = palette + 4 * size_t{b[row + static_cast<size_t>(x)]};
        if (entry + 3 > b.size()) return std::nullopt;
        p = &b[entry];
      }
      // Bytes are in blue, green, red order, hence the weights reversed from the usual red-first
      // form.
      const double grey = 0.114 * p[0] + 0.587 * p[1] + 0.299 * p[2];
      // Black becomes 127 and white stays 255, so every bitmap shows at half contrast or lighter.
      const auto v = static_cast<uint32_t>(grey / 2 + 127.5);
      out.At(x, y) = 0xFF000000 | v << 16 | v << 8 | v;
    }
  }
  return out;
}

// The text watermark drawn on the page's pixels with Cairo, as the renderer places it.
void DrawText(Image& page, const PrintSettings& record, const WatermarkDefinition& d) {
  // The Cairo surface draws directly into the page's pixel buffer, so the text stays in `page`
  // after both Cairo objects are destroyed.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(page.pixels.data()),
                                                                 CAIRO_FORMAT_ARGB32, page.width, page.height, page.width * 4);
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, Utf16ToUtf8(d.face).c_str(), (d.style & 2) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                         (d.style & 1) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  // size x 10 / 9.15 tenths of a point, at the screen's 96 pixels to the inch.
  cairo_set_font_size(cr, d.size * 10 / 9.15 / 10 * 96 / 72);
  // Density 40 gives grey 0.6; densities outside 0..100 are held to that range.
  const double grey = (100 - std::clamp(d.density, 0, 100)) / 100.0;
  cairo_set_source_rgb(cr, grey, grey, grey);
  const std::string text = Utf16ToUtf8(d.text);
  cairo_text_extents_t e;
  cairo_font_extents_t fe;
  cairo_text_extents(cr, text.c_str(), &e);
  cairo_font_extents(cr, &fe);
  double degrees = d.angle;
  if (d.angleMode == 0) degrees = 0;
  if (d.angleMode == 1) degrees = 90;
  if (d.angleMode == 2) degrees = std::atan2(page.height, page.width) * 180 / M_PI;
  // An angle of 360 becomes 3600 tenths and then 0.
  const int32_t tenths = static_cast<int32_t>(std::lround(degrees * 10)) % 3600;
  const PrivateSettings& p = record.priv;
  const WatermarkPoint at = TextWatermarkStart(page.width, page.height, e.x_advance, fe.height, tenths, p.watermarkPlacement,
                                               p.watermarkX, p.watermarkY);
  cairo_translate(cr, at.x, at.y);
  // Cairo's y axis points down, so the negative angle turns the text counter-clockwise.
  cairo_rotate(cr, -tenths * M_PI / 1800);
  // The baseline is one ascent below the start point, so the start point is the top of the text.
  cairo_move_to(cr, 0, fe.ascent);
  cairo_show_text(cr, text.c_str());
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace

Image DrawWatermarkPreview(const PrintSettings& record, const WatermarkDefinition* text, const std::filesystem::path& bitmap,
                           Size area) {
  // The canvas stays transparent outside the page rectangle.
  Image canvas(area, dialog::kTransparentWhite);
  const Rect r = PageRect(record, area);
  Image page({r.width, r.height}, dialog::kOpaqueWhite);
  // Text wins over a bitmap; a bitmap that fails to decode leaves the page white.
  if (text) {
    DrawText(page, record, *text);
  } else if (!bitmap.empty()) {
    if (const auto faded = FadedBitmap(bitmap)) page = dialog::Stretch(*faded, page.Dimensions());
  }
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      const bool edge = x == 0 || y == 0 || x == r.width - 1 || y == r.height - 1;
      // OR-ing in 0xFF000000 makes every page pixel opaque whatever alpha the drawing left.
      canvas.At(r.x + x, r.y + y) = edge ? dialog::kOpaqueBlack : page.At(x, y) | 0xFF000000;
    }
  }
  return canvas;
}

}  // namespace marvo::ui
