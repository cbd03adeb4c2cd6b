// Draws the pictures of the resource libraries at build time and writes them as C++ sources of PNG
// bytes, so that the pictures always match the rules they illustrate:
//   draw_pictures OUT_DIR [PNG_DIR]
// writes OUT_DIR/marvorc_pictures.cpp and OUT_DIR/marvoui_pictures.cpp (and every picture as
// PNG_DIR/<id>.png, to look at).
//
// Collation previews (the Basic page, 78 x 52 pixels): the printed pages fanned out in the order
// they leave the printer, two sets of "1 2 3" when collated, "1 1 2 2 3 3" when not, each turned
// round by reverse order. They are drawn as a mask (white where the page's background shows, black
// under the pages) and an image (the pages, black elsewhere), combined with AND then XOR; the two
// orders of one collation share a mask, as their outlines are the same.
// About buttons (117 x 20 and 117 x 30): a printer with the product's name.
// Page previews (the Layout page's sheet pictures, layout_pictures.h): a sheet with a frame for
// every page it holds, numbered in the page order, turned and mirrored as the printout is; the
// border pictures put a solid or dashed line on exactly those frames.
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "resources/pictures/layout_pictures.h"

namespace {

using Draw = std::function<void(cairo_t*)>;
using Png = std::vector<unsigned char>;

cairo_status_t Collect(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<Png*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

Png ToPng(cairo_surface_t* surface) {
  Png png;
  cairo_surface_write_to_png_stream(surface, &Collect, &png);
  return png;
}

cairo_surface_t* Render(int width, int height, const Draw& draw) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  draw(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return surface;
}

// Splits a drawing with transparency into the mask and the image of an AND/XOR pair.
std::pair<Png, Png> MaskAndImage(cairo_surface_t* drawing) {
  const int w = cairo_image_surface_get_width(drawing), h = cairo_image_surface_get_height(drawing);
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  const int stride = cairo_image_surface_get_stride(drawing);
  for (int y = 0; y < h; ++y) {
    const auto* in = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(drawing) + y * stride);
    auto* m = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(mask) + y * cairo_image_surface_get_stride(mask));
    auto* i = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image));
    for (int x = 0; x < w; ++x) {
      const bool covered = (in[x] >> 24) != 0;
      m[x] = covered ? 0x000000 : 0xFFFFFF;
      i[x] = covered ? (in[x] & 0xFFFFFF) : 0x000000;  // drawn opaque, so not premultiplied away
    }
  }
  cairo_surface_mark_dirty(mask);
  cairo_surface_mark_dirty(image);
  std::pair<Png, Png> out{ToPng(mask), ToPng(image)};
  cairo_surface_destroy(mask);
  cairo_surface_destroy(image);
  return out;
}

// ---- collation previews ----

constexpr int kCollationWidth = 78, kCollationHeight = 52;
constexpr int kSheetWidth = 16, kSheetHeight = 24;
constexpr int kFanX = 8, kFanY = 5;  // each page lies this far right of and below the one before

// A white sheet of paper with a one-pixel edge of the given grey.
void Paper(cairo_t* cr, double x, double y, double width, double height, double edgeGrey) {
  cairo_rectangle(cr, x + 0.5, y + 0.5, width - 1, height - 1);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, edgeGrey, edgeGrey, edgeGrey);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

void Sheet(cairo_t* cr, int x, int y, int number) {
  Paper(cr, x, y, kSheetWidth, kSheetHeight, 0.25);
  // The number sits in the part the next page leaves visible.
  cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 9);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_move_to(cr, x + 2, y + 10);
  cairo_show_text(cr, std::to_string(number).c_str());
}

// Groups of pages fanned left to right; `groups` lists each group's page numbers in output order.
cairo_surface_t* Collation(const std::vector<std::vector<int>>& groups) {
  return Render(kCollationWidth, kCollationHeight, [&](cairo_t* cr) {
    int total = 0;
    for (const auto& g : groups) total += kSheetWidth + kFanX * static_cast<int>(g.size() - 1);
    const int gap = groups.size() > 1 ? (kCollationWidth - total) / static_cast<int>(groups.size() - 1) : 0;
    const int top = (kCollationHeight - (kSheetHeight + kFanY * 2)) / 2;
    int x = 0;
    for (const auto& g : groups) {
      for (size_t i = 0; i < g.size(); ++i) Sheet(cr, x + kFanX * static_cast<int>(i), top + kFanY * static_cast<int>(i), g[i]);
      x += kSheetWidth + kFanX * static_cast<int>(g.size() - 1) + gap;
    }
  });
}

// ---- About buttons ----

cairo_surface_t* AboutBanner(int width, int height) {
  return Render(width, height, [&](cairo_t* cr) {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    // A small printer: body, paper tray and the sheet coming out.
    const double s = height / 20.0;
    const double x = 4 * s, y = (height - 16 * s) / 2;
    Paper(cr, x + 3 * s, y, 10 * s, 5 * s, 0.45);
    cairo_set_source_rgb(cr, 0.20, 0.24, 0.30);
    cairo_rectangle(cr, x, y + 4 * s, 16 * s, 8 * s);
    cairo_fill(cr);
    Paper(cr, x + 3 * s, y + 10 * s, 10 * s, 6 * s, 0.45);
    cairo_set_source_rgb(cr, 0.35, 0.65, 0.35);
    cairo_arc(cr, x + 13.5 * s, y + 6.5 * s, 1 * s, 0, 6.2832);
    cairo_fill(cr);
    // The product's name beside it.
    cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    const double left = x + 20 * s, room = width - left - 3;
    cairo_text_extents_t extents;
    // The largest size up to 13 pixels at which the name fits beside the printer.
    for (double size = 13; size >= 6; size -= 0.5) {
      cairo_set_font_size(cr, size);
      cairo_text_extents(cr, "Olvane Marvo", &extents);
      if (extents.x_advance <= room) break;
    }
    cairo_set_source_rgb(cr, 0.20, 0.24, 0.30);
    cairo_move_to(cr, left, (height - extents.height) / 2 - extents.y_bearing);
    cairo_show_text(cr, "Olvane Marvo");
  });
}

// ---- page previews ----

struct Rect {
  int x, y, width, height;
};

// Splits `length` pixels into `count` equal cells with gaps between them and equal margins at
// both ends, so that the frames of a sheet land on the same pixels when the sheet is turned or
// mirrored.
std::vector<std::pair<int, int>> Cells(int length, int count) {
  constexpr int kMargin = 4;
  for (int cell = (length - 2 * kMargin) / count;; --cell) {
    for (int gap : {3, 4}) {
      const int left = length - count * cell - (count - 1) * gap;
      if (left < 2 * kMargin || left % 2 != 0) continue;
      std::vector<std::pair<int, int>> cells;
      for (int i = 0; i < count; ++i) cells.emplace_back(left / 2 + i * (cell + gap), cell);
      return cells;
    }
  }
}

// The frames of a sheet in page order: order 1 fills rows left to right, 2 columns top to bottom
// from the left, 3 rows right to left, 4 columns from the right. A landscape sheet of 2 pages
// stacks them, the first on top, whatever the order.
std::vector<Rect> Frames(int width, int height, int pagesPerSheet, int order) {
  int columns = 1, rows = 1;
  if (pagesPerSheet == 2) (width > height ? columns : rows) = 2;
  if (pagesPerSheet == 4) columns = rows = 2;
  if (pagesPerSheet == 9) columns = rows = 3;
  const auto xs = Cells(width, columns), ys = Cells(height, rows);
  std::vector<Rect> frames;
  for (int k = 0; k < pagesPerSheet; ++k) {
    const bool byColumns = order == 2 || order == 4;
    int column = byColumns ? k / rows : k % columns;
    const int row = byColumns ? k % rows : k / columns;
    if (order == 3 || order == 4) column = columns - 1 - column;
    frames.push_back({xs[column].first, ys[row].first, xs[column].second, ys[row].second});
  }
  return frames;
}

void Frame(cairo_t* cr, const Rect& r, double grey) {
  cairo_rectangle(cr, r.x + 0.5, r.y + 0.5, r.width - 1, r.height - 1);
  cairo_set_source_rgb(cr, grey, grey, grey);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// One page in its frame: a few lines of text at its head and its number in the middle.
void NumberedPage(cairo_t* cr, const Rect& r, int number, bool poster) {
  Frame(cr, r, 0.45);
  cairo_set_source_rgb(cr, 0.72, 0.72, 0.72);
  const int inset = std::max(2, r.width / 8), lines = r.height > 40 ? 3 : 1;
  for (int i = 0; i < lines; ++i) {
    const int top = r.y + inset + i * std::max(3, r.height / 14);
    cairo_rectangle(cr, r.x + inset, top, (r.width - 2 * inset) * (i == lines - 1 ? 0.6 : 1.0), std::max(1, r.height / 40));
    cairo_fill(cr);
  }
  if (poster) {
    // The page is printed enlarged over four sheets: the lines where it is cut.
    const double dash[] = {3, 2};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
    cairo_move_to(cr, r.x + r.width / 2 + 0.5, r.y + 1);
    cairo_line_to(cr, r.x + r.width / 2 + 0.5, r.y + r.height - 1);
    cairo_move_to(cr, r.x + 1, r.y + r.height / 2 + 0.5);
    cairo_line_to(cr, r.x + r.width - 1, r.y + r.height / 2 + 0.5);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
  }
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
  cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, std::min(r.width, r.height) * (poster ? 0.45 : 0.55));
  const std::string text = std::to_string(number);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_move_to(cr, r.x + (r.width - e.width) / 2 - e.x_bearing, r.y + (r.height - e.height) / 2 - e.y_bearing + r.height / 10.0);
  cairo_show_text(cr, text.c_str());
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
}

std::pair<int, int> LayoutPictureSize(int pagesPerSheet, bool landscape) {
  using namespace marvo::resources;
  return LayoutPictureIsWide(static_cast<uint8_t>(pagesPerSheet), landscape) ? std::pair{kLayoutPictureLong, kLayoutPictureShort}
                                                                             : std::pair{kLayoutPictureShort, kLayoutPictureLong};
}

cairo_surface_t* LayoutSheet(const marvo::resources::LayoutPicture& p) {
  const auto [width, height] = LayoutPictureSize(p.pagesPerSheet, p.landscape);
  return Render(width, height, [&](cairo_t* cr) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // The printout turned by 180 degrees and mirrored left to right, as the renderer does it.
    if (p.rotate180) {
      cairo_translate(cr, width, height);
      cairo_rotate(cr, M_PI);
    }
    if (p.mirror) {
      cairo_translate(cr, width, 0);
      cairo_scale(cr, -1, 1);
    }
    const auto frames = Frames(width, height, p.pagesPerSheet, p.order);
    for (size_t k = 0; k < frames.size(); ++k) NumberedPage(cr, frames[k], static_cast<int>(k + 1), p.poster);
  });
}

cairo_surface_t* Border(const marvo::resources::BorderPicture& b) {
  const auto [width, height] = LayoutPictureSize(b.pagesPerSheet, b.landscape);
  return Render(width, height, [&](cairo_t* cr) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    const double dash[] = {3, 2};
    if (b.dashed) cairo_set_dash(cr, dash, 2, 0);
    for (const Rect& r : Frames(width, height, b.pagesPerSheet, 1)) Frame(cr, r, 0);
  });
}

// ---- output ----

void WriteSource(const std::string& file, const std::string& tableFunction, const std::map<int, Png>& pictures) {
  std::ofstream out(file);
  out << "// Written by draw_pictures at build time.\n#include \"resources/pictures/picture_table.h\"\n\n"
         "namespace marvo::resources {\nnamespace {\n";
  for (const auto& [id, png] : pictures) {
    out << "const uint8_t k" << id << "[] = {";
    for (size_t i = 0; i < png.size(); ++i) out << (i % 20 ? "" : "\n    ") << static_cast<int>(png[i]) << ',';
    out << "\n};\n";
  }
  out << "const PictureEntry kTable[] = {\n";
  for (const auto& [id, png] : pictures) out << "    {" << id << ", k" << id << ", sizeof k" << id << "},\n";
  out << "};\n}  // namespace\n\nstd::span<const PictureEntry> " << tableFunction
      << "() { return kTable; }\n\n}  // namespace marvo::resources\n";
  if (!out) throw std::runtime_error("cannot write " + file);
}

void WritePngs(const std::string& folder, const std::map<int, Png>& pictures) {
  for (const auto& [id, png] : pictures) {
    std::ofstream(folder + "/" + std::to_string(id) + ".png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: draw_pictures OUT_DIR [PNG_DIR]\n";
    return 2;
  }
  try {
    std::map<int, Png> marvorc;
    auto masked = [&](int maskId, int imageId, const std::vector<std::vector<int>>& groups) {
      cairo_surface_t* drawing = Collation(groups);
      auto [mask, image] = MaskAndImage(drawing);
      cairo_surface_destroy(drawing);
      marvorc[maskId] = std::move(mask);
      marvorc[imageId] = std::move(image);
    };
    masked(4003, 4010, {{1, 2, 3}, {1, 2, 3}});      // collated
    masked(4003, 4001, {{3, 2, 1}, {3, 2, 1}});      // collated, reverse order
    masked(4004, 4005, {{1, 1}, {2, 2}, {3, 3}});    // not collated
    masked(4004, 4002, {{3, 3}, {2, 2}, {1, 1}});    // not collated, reverse order

    std::map<int, Png> marvoui;
    for (auto [id, height] : {std::pair{571, 20}, std::pair{572, 30}}) {
      cairo_surface_t* banner = AboutBanner(117, height);
      marvoui[id] = ToPng(banner);
      cairo_surface_destroy(banner);
    }
    auto add = [&](int id, cairo_surface_t* surface) {
      if (!marvoui.emplace(id, ToPng(surface)).second) throw std::runtime_error("picture " + std::to_string(id) + " twice");
      cairo_surface_destroy(surface);
    };
    for (const auto& p : marvo::resources::kLayoutPictures) add(p.id, LayoutSheet(p));
    for (const auto& b : marvo::resources::kBorderPictures) add(b.id, Border(b));

    const std::string out = argv[1];
    WriteSource(out + "/marvorc_pictures.cpp", "MarvorcPictures", marvorc);
    WriteSource(out + "/marvoui_pictures.cpp", "MarvouiPictures", marvoui);
    if (argc == 3) {
      WritePngs(argv[2], marvorc);
      WritePngs(argv[2], marvoui);
    }
  } catch (const std::exception& e) {
    std::cerr << "draw_pictures: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
