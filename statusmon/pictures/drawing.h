#pragma once
// Cairo drawing helpers for the status monitor's pictures: colours, shapes, arrows, badges and the
// printer itself in its poses.
#include <cairo.h>

#include <string_view>

namespace marvo::statusmon::pictures {

struct Rgb {
  double r, g, b;
};
inline constexpr Rgb kInk{0.22, 0.25, 0.30};
inline constexpr Rgb kBody{0.88, 0.90, 0.93};
inline constexpr Rgb kBodyShade{0.72, 0.75, 0.80};
inline constexpr Rgb kPaper{1, 1, 1};
inline constexpr Rgb kGreen{0.18, 0.66, 0.30};
inline constexpr Rgb kOrange{0.96, 0.58, 0.08};
inline constexpr Rgb kRed{0.86, 0.17, 0.15};
inline constexpr Rgb kBlue{0.13, 0.45, 0.86};
inline constexpr Rgb kGrey{0.62, 0.64, 0.68};
inline constexpr Rgb kNight{0.30, 0.36, 0.62};

void Set(cairo_t* cr, Rgb colour, double alpha = 1);
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// Fills the current path and strokes its outline.
void FillStroke(cairo_t* cr, Rgb fill, Rgb stroke, double width = 2);
void Line(cairo_t* cr, double x1, double y1, double x2, double y2, Rgb colour, double width);
// A straight arrow from (x1, y1) to its head at (x2, y2).
void Arrow(cairo_t* cr, double x1, double y1, double x2, double y2, Rgb colour, double width = 5);
// An arc arrow around (cx, cy) from angle a1 to a2 (radians, head at a2).
void ArcArrow(cairo_t* cr, double cx, double cy, double radius, double a1, double a2, Rgb colour, double width = 5);
// A round badge with a symbol: '!' '?' 'x' 'v' (a tick) 'p' (pause).
void Badge(cairo_t* cr, double cx, double cy, double radius, Rgb colour, char symbol);
// A sheet of paper, printed with lines or blank, flat or crumpled.
void Sheet(cairo_t* cr, double x, double y, double w, double h, bool printed, bool crumpled = false);
void Text(cairo_t* cr, double x, double y, double size, std::string_view text, Rgb colour, bool bold = false);
// Text centred on (cx, cy).
void CentredText(cairo_t* cr, double cx, double cy, double size, std::string_view text, Rgb colour, bool bold);

// The printer seen from the front, in a 200 x 160 picture.
struct Printer {
  Rgb light = kGreen;
  bool lightOn = true;
  double coverOpen = 0;   // 0 closed .. 1 open
  double outputSheet = 0;  // a sheet coming out on top: 0 none .. 1 all out
  bool outputStack = false;  // printed sheets lying in the output tray on top
  double trayOut = 0;      // the paper tray pulled out: 0 in .. 1 out
  int trayPaper = 3;       // sheets in the tray (0: empty)
  bool cartridgeShown = false;  // the cartridge visible in the open printer
};
void DrawPrinter(cairo_t* cr, const Printer& printer);

// A print cartridge, its toner gauge filled to `level` (0..1).
void DrawCartridge(cairo_t* cr, double x, double y, double scale, double level);
// A computer screen.
void DrawComputer(cairo_t* cr, double x, double y);

}  // namespace marvo::statusmon::pictures
