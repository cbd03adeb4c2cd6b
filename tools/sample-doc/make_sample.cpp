// Writes the bundled sample document: a few A4 pages that exercise what a monochrome page printer
// must get right - text at several sizes, hairlines and thick rules, flat greys and a smooth ramp,
// a photo-like grey picture, and a landscape page with a table.
#include <cairo-pdf.h>
#include <cairo.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr double kA4W = 595.28, kA4H = 841.89;  // points

// Font face, weight and size are set on every call, so no caller depends on a font left behind by
// an earlier one. y is the text baseline.
void Text(cairo_t* cr, double x, double y, double size, const char* text, bool bold = false,
          const char* face = "Liberation Sans") {
  cairo_select_font_face(cr, face, CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text);
}

// Words are taken in turn from the list, and the index carries over from line to line. A line ends
// once it reaches at least 80 characters, so lines vary in length. Lines are 1.35 times the size
// apart; at 11 pt they are 14.85 pt apart.
void Paragraph(cairo_t* cr, double x, double y, double size, int lines) {
  static const char* kWords[] = {"The", "printer", "renders", "nothing", "itself:", "every", "page", "is",
                                 "turned", "into", "bands", "of", "dots", "on", "the", "host,", "compressed",
                                 "with", "JBIG", "and", "framed", "in", "the", "job", "stream."};
  // The element count of kWords, used to wrap the word index.
  constexpr int kCount = sizeof kWords / sizeof *kWords;
  int w = 0;
  for (int line = 0; line < lines; ++line) {
    std::string text;
    while (text.size() < 80) {
      text += kWords[w++ % kCount];
      text += ' ';
    }
    Text(cr, x, y + line * size * 1.35, size, text.c_str(), false, "Liberation Serif");
  }
}

void TextPage(cairo_t* cr) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  Text(cr, 56, 90, 28, "Marvo sample document", true);
  Text(cr, 56, 120, 12, "Page 1 of 4 - text and lines");
  Paragraph(cr, 56, 160, 11, 14);
  // Each sample line moves down by 1.8 times its size, giving baselines at 400, 410.8, 425.2,
  // 443.2 and 468.4.
  double sizeY = 400;
  for (double size : {6.0, 8.0, 10.0, 14.0, 20.0}) {
    Text(cr, 56, sizeY, size, ("Liberation Sans at " + std::to_string(static_cast<int>(size)) + " pt").c_str());
    sizeY += size * 1.8;
  }
  // Rules from a hairline up to 4 points, and a box around them.
  double y = 520;
  // Six rules 16 pt apart, at 520 to 600; the loop leaves y at 616.
  for (double width : {0.1, 0.25, 0.5, 1.0, 2.0, 4.0}) {
    cairo_set_line_width(cr, width);
    cairo_move_to(cr, 56, y);
    cairo_line_to(cr, kA4W - 56, y);
    cairo_stroke(cr);
    y += 16;
  }
  cairo_set_line_width(cr, 1);
  // The box reaches from 508 down to 624, 12 pt above the first rule and 24 pt below the last, and
  // 8 pt outside the rules on each side.
  cairo_rectangle(cr, 48, 508, kA4W - 96, y - 500);
  cairo_stroke(cr);
  // A fan of lines shows the slopes.
  for (int i = 0; i <= 12; ++i) {
    // Thirteen rays in 7.5-degree steps from 0 to 90 degrees, each 140 pt long from (80, 780). y
    // is subtracted because cairo's y grows downward. All rays form one path, so the line width
    // set after them still applies when it is stroked.
    const double a = i * M_PI / 24;
    cairo_move_to(cr, 80, 780);
    cairo_line_to(cr, 80 + 140 * std::cos(a), 780 - 140 * std::sin(a));
  }
  cairo_set_line_width(cr, 0.5);
  cairo_stroke(cr);
  Text(cr, 260, 760, 10, "Circles:");
  for (int r = 10; r <= 50; r += 10) {
    // Without a new sub-path, the first arc would be joined by a straight line to the point where
    // the label's text ended.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 400, 740, r, 0, 2 * M_PI);
    cairo_stroke(cr);
  }
}

void GreyPage(cairo_t* cr) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  Text(cr, 56, 90, 20, "Greys and a picture", true);
  Text(cr, 56, 115, 12, "Page 2 of 4 - flat greys, a smooth ramp and a photo-like image");
  // Eleven patches from white to black in 10% steps. Patch i has grey 1 - i/10, so patch 3 is 0.7.
  // They are 40 pt wide on a 44 pt pitch.
  for (int i = 0; i <= 10; ++i) {
    const double g = 1.0 - i / 10.0;
    cairo_set_source_rgb(cr, g, g, g);
    cairo_rectangle(cr, 56 + i * 44, 140, 40, 60);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    Text(cr, 60 + i * 44, 214, 8, (std::to_string(i * 10) + "%").c_str());
  }
  // The ramp runs along x from white at 56 to black at the right margin, matching the rectangle,
  // so both ends reach pure white and pure black.
  cairo_pattern_t* ramp = cairo_pattern_create_linear(56, 0, kA4W - 56, 0);
  cairo_pattern_add_color_stop_rgb(ramp, 0, 1, 1, 1);
  cairo_pattern_add_color_stop_rgb(ramp, 1, 0, 0, 0);
  cairo_set_source(cr, ramp);
  cairo_rectangle(cr, 56, 240, kA4W - 112, 50);
  cairo_fill(cr);
  cairo_pattern_destroy(ramp);

  // A synthetic photograph: soft light, a few round shapes and fine texture, in 8-bit grey.
  constexpr int kW = 600, kH = 420;
  // RGB24 uses four bytes per pixel, and the stride cairo picks may exceed kW * 4, so rows are
  // addressed through stride. Writing the same value to all three colour bytes makes their order
  // in memory irrelevant.
  cairo_surface_t* photo = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
  unsigned char* data = cairo_image_surface_get_data(photo);
  const int stride = cairo_image_surface_get_stride(photo);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      // A wave between 0.2 and 0.9, darkened around (180, 200), lightened around (430, 150), with
      // fine texture on top. The dark term falls to about 0.37 of its full 0.45 at a distance near
      // 77 pixels, the square root of 6000. The value is clamped before the cast, so it stays
      // within 0..255.
      double v = 0.55 + 0.35 * std::sin(x * 0.012) * std::cos(y * 0.017);
      const double d1 = std::hypot(x - 180.0, y - 200.0), d2 = std::hypot(x - 430.0, y - 150.0);
      v -= 0.45 * std::exp(-d1 * d1 / 6000.0);
      v += 0.35 * std::exp(-d2 * d2 / 3000.0);
      v += 0.06 * std::sin(x * 0.9 + y * 0.4) * std::sin(y * 0.7);
      v = std::fmin(1.0, std::fmax(0.0, v));
      const auto g = static_cast<unsigned char>(v * 255);
      unsigned char* px = data + y * stride + x * 4;
      px[0] = px[1] = px[2] = g;
      px[3] = 0xFF;
    }
  }
  // Needed after writing the pixels directly, so cairo reads the new contents.
  cairo_surface_mark_dirty(photo);
  cairo_save(cr);
  cairo_translate(cr, 56, 320);
  // Maps the 600 by 420 pixels onto 483.28 by 340 points. save and restore keep this transform
  // from reaching the text drawn afterwards.
  cairo_scale(cr, (kA4W - 112) / kW, 340.0 / kH);
  cairo_set_source_surface(cr, photo, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(photo);
  cairo_set_source_rgb(cr, 0, 0, 0);
  Paragraph(cr, 56, 700, 10, 6);
}

// w and h are the page's own size, passed in because this page is drawn with width and height
// swapped.
void LandscapePage(cairo_t* cr, double w, double h) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  Text(cr, 56, 70, 20, "A landscape page", true);
  Text(cr, 56, 92, 12, "Page 3 of 4 - a table across the long edge");
  const char* heads[] = {"Paper", "Width (mm)", "Length (mm)", "Code", "Notes"};
  const char* rows[][5] = {{"A4", "210.0", "297.0", "9", "metric default"},
                           {"Letter", "215.9", "279.4", "1", "default elsewhere"},
                           {"Legal", "215.9", "355.6", "5", ""},
                           {"A5", "148.0", "210.0", "11", "short or long edge"},
                           {"Executive", "184.0", "267.0", "7", ""},
                           {"DL envelope", "110.0", "220.0", "27", "envelope medium"}};
  // On the 841.89-pt wide page each of the five columns is (841.89 - 112) / 5, about 146 pt, wide.
  const double x0 = 56, y0 = 120, colW = (w - 112) / 5, rowH = 28;
  cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
  cairo_rectangle(cr, x0, y0, w - 112, rowH);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  // Each cell's text baseline sits 19 pt below the top of its row and 6 pt inside its column.
  for (int c = 0; c < 5; ++c) Text(cr, x0 + c * colW + 6, y0 + 19, 12, heads[c], true);
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 5; ++c) Text(cr, x0 + c * colW + 6, y0 + (r + 1) * rowH + 19, 11, rows[r][c]);
  cairo_set_line_width(cr, 0.75);
  // Eight horizontal lines bound the header and the six rows; six vertical lines bound the five
  // columns. All are stroked together at 0.75 pt.
  for (int r = 0; r <= 7; ++r) {
    cairo_move_to(cr, x0, y0 + r * rowH);
    cairo_line_to(cr, w - 56, y0 + r * rowH);
  }
  for (int c = 0; c <= 5; ++c) {
    cairo_move_to(cr, x0 + c * colW, y0);
    cairo_line_to(cr, x0 + c * colW, y0 + 7 * rowH);
  }
  cairo_stroke(cr);
  // An arrow that points to the top edge, so a turned page is easy to spot.
  cairo_move_to(cr, w - 120, h - 60);
  cairo_line_to(cr, w - 120, h - 160);
  cairo_rel_line_to(cr, -15, 25);
  cairo_move_to(cr, w - 120, h - 160);
  cairo_rel_line_to(cr, 15, 25);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  Text(cr, w - 150, h - 40, 10, "this way up");
}

void FinePage(cairo_t* cr) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  Text(cr, 56, 90, 20, "Fine detail", true);
  Text(cr, 56, 115, 12, "Page 4 of 4 - patterns that show resolution and registration");
  cairo_set_line_width(cr, 0.24);
  // Sixty vertical and sixty horizontal lines, each 0.24 pt wide on a 2 pt pitch, stroked
  // together.
  for (int i = 0; i < 60; ++i) {
    cairo_move_to(cr, 56 + i * 2, 140);
    cairo_line_to(cr, 56 + i * 2, 260);
  }
  for (int i = 0; i < 60; ++i) {
    cairo_move_to(cr, 200, 140 + i * 2);
    cairo_line_to(cr, 320, 140 + i * 2);
  }
  cairo_stroke(cr);
  // A 4 by 3 grid of 40 pt squares; odd squares are filled and even ones outlined, so they
  // alternate along each row.
  for (int i = 0; i < 12; ++i) {
    cairo_rectangle(cr, 360 + (i % 4) * 45, 140 + (i / 4) * 45, 40, 40);
    if (i % 2) cairo_fill(cr); else cairo_stroke(cr);
  }
  // Corner marks 10 mm inside the paper edge, to check the printable area and offsets.
  const double m = 10 / 25.4 * 72;
  cairo_set_line_width(cr, 1);
  // Each entry is a corner and the directions toward the page's inside; both arms of each mark are
  // 20 pt long.
  for (auto [x, y, dx, dy] : {std::array<double, 4>{m, m, 1, 1}, {kA4W - m, m, -1, 1}, {m, kA4H - m, 1, -1},
                              {kA4W - m, kA4H - m, -1, -1}}) {
    cairo_move_to(cr, x, y + dy * 20);
    cairo_line_to(cr, x, y);
    cairo_line_to(cr, x + dx * 20, y);
  }
  cairo_stroke(cr);
  // Thirty lines at 7 pt, 9.45 pt apart, end with a baseline near 634.
  Paragraph(cr, 56, 360, 7, 30);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-sample-doc OUT.pdf\n");
    return 2;
  }
  // Each size change is made after cairo_show_page and before any drawing on the next page, so it
  // applies to the page that follows.
  cairo_surface_t* pdf = cairo_pdf_surface_create(argv[1], kA4W, kA4H);
  cairo_t* cr = cairo_create(pdf);
  TextPage(cr);
  cairo_show_page(cr);
  GreyPage(cr);
  cairo_show_page(cr);
  cairo_pdf_surface_set_size(pdf, kA4H, kA4W);
  LandscapePage(cr, kA4H, kA4W);
  cairo_show_page(cr);
  cairo_pdf_surface_set_size(pdf, kA4W, kA4H);
  FinePage(cr);
  cairo_show_page(cr);
  cairo_destroy(cr);
  // Finishing writes the file. Its status, read before the surface is destroyed, also carries any
  // failure to create the file.
  cairo_surface_finish(pdf);
  const cairo_status_t status = cairo_surface_status(pdf);
  cairo_surface_destroy(pdf);
  // Exit code 2 means a usage error and 1 a failed write.
  if (status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "make-sample-doc: cannot write %s: %s\n", argv[1], cairo_status_to_string(status));
    return 1;
  }
  return 0;
}
