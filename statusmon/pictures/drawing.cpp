/*
 * Provides the shared Cairo primitives that every status picture is built from: colours, rounded
 * rectangles, lines, straight and curved arrows, badges, sheets, text, and the printer, cartridge
 * and computer figures. Most helpers build a path and paint it straight away. RoundedRect only
 * builds a sub-path, and the caller fills or strokes it, usually with FillStroke. DrawPrinter
 * layers the other helpers in a fixed back-to-front order that the Printer fields steer.
 * DrawCartridge wraps its work in save/restore so that its transform does not reach the caller.
 */
#include "statusmon/pictures/drawing.h"

#include <cmath>
#include <string>

namespace marvo::statusmon::pictures {

void Set(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// Traces the four corner arcs clockwise from the top-right. It starts a new sub-path so that an
// earlier current point adds no connecting line. With r over half of w or h, the corners cross.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// fill_preserve keeps the path so that the same outline can be stroked afterwards, with the stroke
// lying on top of the fill's edge.
void FillStroke(cairo_t* cr, Rgb fill, Rgb stroke, double width) {
  Set(cr, fill);
  cairo_fill_preserve(cr);
  Set(cr, stroke);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

void Line(cairo_t* cr, double x1, double y1, double x2, double y2, Rgb colour, double width) {
  Set(cr, colour);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  cairo_stroke(cr);
}

namespace {
// A filled triangle with its tip `size` away from (x, y) along angle and its back corners at angle
// ±2.4 radians, which gives a wide head.
void Head(cairo_t* cr, double x, double y, double angle, double size, Rgb colour) {
  Set(cr, colour);
  cairo_move_to(cr, x + std::cos(angle) * size, y + std::sin(angle) * size);
  cairo_line_to(cr, x + std::cos(angle + 2.4) * size, y + std::sin(angle + 2.4) * size);
  cairo_line_to(cr, x + std::cos(angle - 2.4) * size, y + std::sin(angle - 2.4) * size);
  cairo_close_path(cr);
  cairo_fill(cr);
}
}  // namespace

// The shaft stops `size` short of (x2, y2), and the head's centre sits 0.4*size back, so the tip
// lands 0.6*size beyond the point and the round cap is hidden inside the head. With width 5, size
// is 11, the shaft ends 11 before the point and the tip lies 6.6 past it.
void Arrow(cairo_t* cr, double x1, double y1, double x2, double y2, Rgb colour, double width) {
  const double angle = std::atan2(y2 - y1, x2 - x1);
  const double size = width * 2.2;
  Line(cr, x1, y1, x2 - std::cos(angle) * size, y2 - std::sin(angle) * size, colour, width);
  Head(cr, x2 - std::cos(angle) * size * 0.4, y2 - std::sin(angle) * size * 0.4, angle, size, colour);
}

// The arc stops 0.25 radians short of a2, and the head sits on the circle at a2, pointing along
// the tangent in the direction of travel, so the stroke's round end lies under the head. a2 > a1
// runs with increasing angle through cairo_arc; otherwise cairo_arc_negative runs backwards.
void ArcArrow(cairo_t* cr, double cx, double cy, double radius, double a1, double a2, Rgb colour, double width) {
  Set(cr, colour);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  const double stop = a2 - (a2 > a1 ? 0.25 : -0.25);
  if (a2 > a1) {
    cairo_arc(cr, cx, cy, radius, a1, stop);
  } else {
    cairo_arc_negative(cr, cx, cy, radius, a1, stop);
  }
  cairo_stroke(cr);
  const double hx = cx + std::cos(a2) * radius, hy = cy + std::sin(a2) * radius;
  const double tangent = a2 + (a2 > a1 ? M_PI / 2 : -M_PI / 2);
  Head(cr, hx, hy, tangent, width * 2.2, colour);
}

// The disc is filled with the colour and ringed in white. The symbol is then drawn in white with a
// stroke of 0.28 r; an unlisted symbol leaves a plain disc.
void Badge(cairo_t* cr, double cx, double cy, double r, Rgb colour, char symbol) {
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  FillStroke(cr, colour, kPaper, 2);
  const double w = r * 0.28;
  switch (symbol) {
    case '!':
      Line(cr, cx, cy - r * 0.5, cx, cy + r * 0.12, kPaper, w);
      // A line only 0.01 r long, which its round caps turn into the dot of the '!'.
      Line(cr, cx, cy + r * 0.45, cx, cy + r * 0.46, kPaper, w);
      break;
    case 'x':
      Line(cr, cx - r * 0.4, cy - r * 0.4, cx + r * 0.4, cy + r * 0.4, kPaper, w);
      Line(cr, cx + r * 0.4, cy - r * 0.4, cx - r * 0.4, cy + r * 0.4, kPaper, w);
      break;
    case 'v':
      Set(cr, kPaper);
      cairo_set_line_width(cr, w);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_move_to(cr, cx - r * 0.45, cy);
      cairo_line_to(cr, cx - r * 0.1, cy + r * 0.35);
      cairo_line_to(cr, cx + r * 0.45, cy - r * 0.35);
      cairo_stroke(cr);
      break;
    case 'p':
      Line(cr, cx - r * 0.25, cy - r * 0.4, cx - r * 0.25, cy + r * 0.4, kPaper, w);
      Line(cr, cx + r * 0.25, cy - r * 0.4, cx + r * 0.25, cy + r * 0.4, kPaper, w);
      break;
    case '?': CentredText(cr, cx, cy, r * 1.4, "?", kPaper, true); break;
    default: break;
  }
}

// A crumpled sheet is a ten-point outline that pokes slightly above y and ignores printed. A flat
// sheet is a rectangle.
void Sheet(cairo_t* cr, double x, double y, double w, double h, bool printed, bool crumpled) {
  if (crumpled) {
    cairo_move_to(cr, x, y + h * 0.1);
    cairo_line_to(cr, x + w * 0.3, y);
    cairo_line_to(cr, x + w * 0.55, y + h * 0.12);
    cairo_line_to(cr, x + w * 0.8, y - h * 0.02);
    cairo_line_to(cr, x + w, y + h * 0.15);
    cairo_line_to(cr, x + w * 0.92, y + h * 0.55);
    cairo_line_to(cr, x + w, y + h);
    cairo_line_to(cr, x + w * 0.6, y + h * 0.88);
    cairo_line_to(cr, x + w * 0.3, y + h);
    cairo_line_to(cr, x + w * 0.08, y + h * 0.6);
    cairo_close_path(cr);
    FillStroke(cr, kPaper, kInk, 1.5);
    Line(cr, x + w * 0.3, y + h * 0.2, x + w * 0.55, y + h * 0.6, kGrey, 1);
    Line(cr, x + w * 0.7, y + h * 0.25, x + w * 0.5, y + h * 0.75, kGrey, 1);
    return;
  }
  cairo_rectangle(cr, x, y, w, h);
  FillStroke(cr, kPaper, kInk, 1.5);
  if (!printed) return;
  // Lines start 6 below the top and continue while more than 4 remain above the bottom. The first
  // line ends 16 from the right edge, shorter like a heading. For h = 56 the lines fall at y+6
  // through y+48, eight in all.
  for (double ly = y + 6; ly < y + h - 4; ly += 6) Line(cr, x + 6, ly, x + w - (ly - y < 8 ? 16 : 6), ly, kGrey, 1.5);
}

// (x, y) is the baseline start. The view is copied into a std::string because Cairo needs a
// NUL-terminated string.
void Text(cairo_t* cr, double x, double y, double size, std::string_view text, Rgb colour, bool bold) {
  cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  Set(cr, colour);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, std::string(text).c_str());
}

// Horizontal centring uses the ink extents, subtracting x_bearing so that the glyphs' ink is
// centred rather than their advance.
void CentredText(cairo_t* cr, double cx, double cy, double size, std::string_view text, Rgb colour, bool bold) {
  cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t extents;
  cairo_font_extents_t font;
  const std::string s(text);
  cairo_text_extents(cr, s.c_str(), &extents);
  cairo_font_extents(cr, &font);
  Set(cr, colour);
  // Centred on the font's own height, so that labels with and without descenders sit alike.
  cairo_move_to(cr, cx - extents.width / 2 - extents.x_bearing, cy + (font.ascent - font.descent) / 2);
  cairo_show_text(cr, s.c_str());
}

// Drawn in its own 64 x 22 space, moved to (x, y) and scaled. A level of 0 or less leaves the
// gauge white. Otherwise the bar fills 36*level of it, red below 0.2: level 0.05 gives a 1.8-wide
// red bar.
void DrawCartridge(cairo_t* cr, double x, double y, double scale, double level) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, scale, scale);
  RoundedRect(cr, 0, 0, 64, 22, 5);
  FillStroke(cr, {0.25, 0.27, 0.30}, kInk, 1.5);
  // The handle and the toner gauge.
  RoundedRect(cr, 4, 5, 10, 12, 2);
  FillStroke(cr, {0.45, 0.47, 0.50}, kInk, 1);
  cairo_rectangle(cr, 20, 8, 38, 6);
  FillStroke(cr, kPaper, kInk, 1);
  if (level > 0) {
    cairo_rectangle(cr, 21, 9, 36 * level, 4);
    Set(cr, level < 0.2 ? kRed : kGreen);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

void DrawComputer(cairo_t* cr, double x, double y) {
  RoundedRect(cr, x, y, 56, 40, 4);
  FillStroke(cr, kBody, kInk, 2);
  cairo_rectangle(cr, x + 5, y + 5, 46, 28);
  FillStroke(cr, {0.75, 0.85, 0.97}, kInk, 1);
  cairo_rectangle(cr, x + 22, y + 40, 12, 8);
  FillStroke(cr, kBodyShade, kInk, 1.5);
  RoundedRect(cr, x + 12, y + 48, 32, 5, 2);
  FillStroke(cr, kBodyShade, kInk, 1.5);
}

// Draws in fixed 200 x 160 coordinates, back to front: tray floor, body, panel and light, tray
// front, cover, output stack, and last the outgoing sheet.
void DrawPrinter(cairo_t* cr, const Printer& p) {
  // The paper tray, pulled out towards the viewer (down in the picture).
  const double trayDrop = 16 * p.trayOut;
  if (p.trayOut > 0) {
    cairo_rectangle(cr, 50, 118, 100, 8 + trayDrop);
    FillStroke(cr, kBodyShade, kInk, 1.5);
  }
  // The body.
  RoundedRect(cr, 34, 62, 132, 62, 7);
  FillStroke(cr, kBody, kInk, 2.5);
  // The control panel and its light.
  RoundedRect(cr, 116, 76, 38, 16, 3);
  FillStroke(cr, kBodyShade, kInk, 1.5);
  cairo_arc(cr, 145, 84, 5, 0, 2 * M_PI);
  FillStroke(cr, p.lightOn ? p.light : Rgb{0.55, 0.57, 0.60}, kInk, 1.2);
  if (p.lightOn) {
    cairo_arc(cr, 145, 84, 9, 0, 2 * M_PI);
    Set(cr, p.light, 0.25);
    cairo_fill(cr);
  }
  // The tray front with its paper and handle.
  RoundedRect(cr, 48, 118 + trayDrop, 104, 18, 3);
  FillStroke(cr, kBody, kInk, 2);
  // Tray sheets are drawn only while the tray is out, each 2.5 above the last, so trayPaper 5
  // stacks them from y 116 up to 106 (plus trayDrop).
  for (int sheet = 0; sheet < p.trayPaper && p.trayOut > 0; ++sheet) {
    cairo_rectangle(cr, 54, 116 + trayDrop - sheet * 2.5, 92, 2);
    FillStroke(cr, kPaper, kInk, 0.8);
  }
  RoundedRect(cr, 86, 124 + trayDrop, 28, 5, 2);
  FillStroke(cr, kBodyShade, kInk, 1.2);
  // The top: the cover over the cartridge, and the output slot behind it.
  if (p.coverOpen > 0) {
    cairo_rectangle(cr, 44, 54, 112, 10);
    FillStroke(cr, {0.18, 0.20, 0.24}, kInk, 1.5);
    if (p.cartridgeShown) DrawCartridge(cr, 68, 50, 1.0, 0.6);
    const double top = 54 - 38 * p.coverOpen;
    cairo_move_to(cr, 44, 54);
    cairo_line_to(cr, 156, 54);
    cairo_line_to(cr, 150, top);
    cairo_line_to(cr, 50, top);
    cairo_close_path(cr);
    FillStroke(cr, kBodyShade, kInk, 2);
  } else {
    cairo_move_to(cr, 40, 63);
    cairo_line_to(cr, 160, 63);
    cairo_line_to(cr, 150, 50);
    cairo_line_to(cr, 50, 50);
    cairo_close_path(cr);
    FillStroke(cr, kBodyShade, kInk, 2);
    Line(cr, 66, 52, 134, 52, kInk, 3);
  }
  if (p.outputStack) {
    for (int sheet = 0; sheet < 4; ++sheet) {
      cairo_rectangle(cr, 62 + sheet, 44 - sheet * 3, 76, 6);
      FillStroke(cr, kPaper, kInk, 1);
    }
  }
  // The sheet grows upwards from y 52 with a height of 44*outputSheet, so 0.5 draws a 22-high
  // sheet starting at y 30.
  if (p.outputSheet > 0) {
    const double h = 44 * p.outputSheet;
    Sheet(cr, 70, 52 - h, 60, h, true);
  }
}

}  // namespace marvo::statusmon::pictures
