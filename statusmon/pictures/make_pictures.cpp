// make-sm-pictures: draws the status monitor's pictures at build time into its SMData folder: the
// skin of the status window (background and buttons in every state), the title bar buttons, the
// animation frames of every status row (named by their resource ids), the about box, the icon,
// and the text table with every default.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "base/utf16.h"
#include "statusmon/model/sm_texts.h"
#include "statusmon/pictures/drawing.h"
#include "statusmon/skin/skin_layout.h"

namespace {

namespace fs = std::filesystem;
using namespace marvo::statusmon;
using namespace marvo::statusmon::pictures;

// Every animation frame is drawn at this size, the same space DrawPrinter draws in.
constexpr int kFrameWidth = 200, kFrameHeight = 160;

// A 24-bit bottom-up BMP of a Cairo image surface, as the skin's files are.
bool WriteBmp(cairo_surface_t* surface, const fs::path& file) {
  // The flush makes Cairo's pending drawing visible through the data pointer before it is read.
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  // BMP rows are padded to a multiple of 4 bytes: a 75-wide image needs 225 bytes per row and gets
  // 228.
  const int row = (w * 3 + 3) & ~3;
  // 54 is the 14-byte file header plus the 40-byte info header.
  const uint32_t imageSize = static_cast<uint32_t>(row * h), fileSize = 54 + imageSize;
  std::vector<unsigned char> out(fileSize, 0);
  const auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  // Header fields are written little-endian at their fixed offsets. Compression (offset 30) and
  // the palette counts stay 0 because the vector starts zeroed.
  out[0] = 'B';
  out[1] = 'M';
  put32(2, fileSize);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  put32(22, static_cast<uint32_t>(h));
  out[26] = 1;
  out[28] = 24;
  put32(34, imageSize);
  put32(38, 2835);  // 72 dpi
  put32(42, 2835);
  // A positive height makes the BMP bottom-up, so source row y goes to row h-1-y. The fourth byte
  // of each Cairo pixel is dropped.
  for (int y = 0; y < h; ++y) {
    const unsigned char* src = data + static_cast<size_t>(y) * stride;
    unsigned char* dst = out.data() + 54 + static_cast<size_t>(h - 1 - y) * row;
    for (int x = 0; x < w; ++x) {
      // Cairo's ARGB32 is native-endian B, G, R, A here; the surfaces are opaque.
      dst[x * 3 + 0] = src[x * 4 + 0];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
  // The stream is checked only once, through flush. A failed open or write leaves it failed, so
  // the result is false.
  std::ofstream file_(file, std::ios::binary | std::ios::trunc);
  file_.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(file_.flush());
}

// Draws a picture of the given size with `draw` and writes it.
bool Picture(const fs::path& file, int w, int h, const std::function<void(cairo_t*)>& draw, bool png = false) {
  // Cairo creates the surface zeroed, so the PNG icon stays transparent wherever the printer does
  // not cover it. Every BMP drawing paints its own background first.
  cairo_surface_t* surface = cairo_image_surface_create(png ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(surface);
  draw(cr);
  cairo_destroy(cr);
  const bool written = png ? cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS
                           : WriteBmp(surface, file);
  cairo_surface_destroy(surface);
  // Callers fold the result into ok with &=, so one failed file fails the run while the other
  // files are still written.
  if (!written) std::cerr << "make-sm-pictures: cannot write " << file << '\n';
  return written;
}

void Clear(cairo_t* cr, Rgb colour) {
  Set(cr, colour);
  cairo_paint(cr);
}

// ---- the animation frames ----------------------------------------------------------------------

using Frame = std::function<void(cairo_t*)>;

// printer is captured by value, so each frame keeps its pose even though Frames reuses and changes
// its Printer variables. extra is drawn on top.
Frame PrinterFrame(Printer printer, std::function<void(cairo_t*)> extra = {}) {
  return [printer, extra](cairo_t* cr) {
    DrawPrinter(cr, printer);
    if (extra) extra(cr);
  };
}

// Zs rising over a sleeping printer.
void Sleeping(cairo_t* cr, int count, bool moon) {
  // Each later z lies 14 further right and up and is 4 larger. Count 3 puts them at (150,44),
  // (164,30) and (178,16) in sizes 14, 18 and 22.
  for (int i = 0; i < count; ++i) CentredText(cr, 150 + i * 14, 44 - i * 14, 14 + i * 4, "z", kNight, true);
  if (moon) {
    // The moon is a yellow disc with a white disc over its upper right. The crescent only works on
    // the white frame background that main paints.
    cairo_arc(cr, 34, 26, 13, 0, 2 * M_PI);
    Set(cr, {0.95, 0.82, 0.30});
    cairo_fill(cr);
    cairo_arc(cr, 41, 21, 12, 0, 2 * M_PI);
    Set(cr, kPaper);
    cairo_fill(cr);
  }
}

// Heat rising over a warming printer.
void Warming(cairo_t* cr, int waves) {
  // One to three S-shaped strokes, 30 apart starting at x 70, each rising from y 44 to y 16.
  for (int i = 0; i < waves; ++i) {
    const double x = 70 + i * 30;
    Set(cr, kOrange);
    cairo_set_line_width(cr, 3.5);
    cairo_move_to(cr, x, 44);
    cairo_curve_to(cr, x - 8, 34, x + 8, 28, x, 16);
    cairo_stroke(cr);
  }
}

// The manual-duplex turn-over: take the printed sheets, turn them over, put them in the tray,
// click Continue.
Frame TurnOver(int step) {
  // Steps 0 to 3 show the printer with an orange light. Any other step shows only the Continue
  // button with a pointer.
  return [step](cairo_t* cr) {
    switch (step) {
      case 0: {
        Printer printer;
        printer.outputStack = true;
        printer.light = kOrange;
        DrawPrinter(cr, printer);
        // Take the printed sheets out of the output tray.
        Arrow(cr, 146, 40, 146, 6, kBlue, 5);
        break;
      }
      case 1: {
        Printer printer;
        printer.light = kOrange;
        DrawPrinter(cr, printer);
        Sheet(cr, 10, 18, 44, 56, true);
        Arrow(cr, 92, 36, 60, 36, kBlue, 5);
        break;
      }
      case 2: {
        Printer printer;
        printer.light = kOrange;
        DrawPrinter(cr, printer);
        // The sheets turned over: their blank backs face up.
        Sheet(cr, 10, 18, 44, 56, false);
        // a2 (0.9) is above a1 (-2.6), so the arc runs about 3.5 radians with increasing angle
        // around the sheet.
        ArcArrow(cr, 32, 46, 36, -2.6, 0.9, kBlue, 4.5);
        break;
      }
      case 3: {
        Printer printer;
        printer.light = kOrange;
        printer.trayOut = 1;
        printer.trayPaper = 5;
        DrawPrinter(cr, printer);
        Arrow(cr, 24, 96, 44, 130, kBlue, 5);
        break;
      }
      default: {
        // The Continue button and the pointer on it.
        RoundedRect(cr, 30, 52, 140, 46, 10);
        FillStroke(cr, kGreen, kInk, 2.5);
        CentredText(cr, 100, 75, 22, "Continue", kPaper, true);
        Set(cr, kPaper);
        cairo_move_to(cr, 128, 84);
        cairo_line_to(cr, 128, 124);
        cairo_line_to(cr, 138, 114);
        cairo_line_to(cr, 146, 130);
        cairo_line_to(cr, 152, 127);
        cairo_line_to(cr, 144, 112);
        cairo_line_to(cr, 156, 111);
        cairo_close_path(cr);
        FillStroke(cr, kPaper, kInk, 2);
        break;
      }
    }
  };
}

// The paper jam inside: open the cover, take the cartridge out, pull the sheet, put the cartridge
// back, close the cover.
Frame IntraJam(int step) {
  return [step](cairo_t* cr) {
    Printer printer;
    printer.light = kRed;
    // Cover closed at steps 0 and 6 (and at any other step that reaches default), 0.6 open with
    // the cartridge inside at 1 and 5, and fully open at 2 to 4, where the cartridge is drawn
    // outside the printer instead.
    printer.coverOpen = step == 0 || step == 6 ? 0 : step == 1 || step == 5 ? 0.6 : 1;
    printer.cartridgeShown = step == 1 || step == 5;
    DrawPrinter(cr, printer);
    switch (step) {
      case 0: Badge(cr, 160, 34, 15, kRed, '!'); break;
      case 1: Arrow(cr, 168, 56, 168, 22, kBlue, 5); break;
      case 2:
        DrawCartridge(cr, 124, 4, 0.9, 0.6);
        Arrow(cr, 100, 40, 124, 16, kBlue, 4);
        Sheet(cr, 76, 38, 48, 18, false, true);
        break;
      case 3:
        DrawCartridge(cr, 124, 4, 0.9, 0.6);
        Sheet(cr, 70, 14, 48, 30, false, true);
        Arrow(cr, 60, 40, 40, 14, kBlue, 5);
        break;
      case 4:
        DrawCartridge(cr, 124, 4, 0.9, 0.6);
        Sheet(cr, 8, 6, 40, 34, false, true);
        Badge(cr, 100, 30, 12, kGreen, 'v');
        break;
      case 5: Arrow(cr, 30, 16, 62, 46, kBlue, 5); break;
      default: Arrow(cr, 168, 20, 168, 52, kBlue, 5); break;
    }
  };
}

// Maps each picture id to its drawing. std::map keeps ascending id order, which is the order main
// writes the files, so reusing an id would replace the earlier drawing. The id arrays list their
// frames in animation order, not numeric order: the printing frames run 364, 365, 366, 417.
std::map<int, Frame> Frames() {
  std::map<int, Frame> frames;
  Printer ready;
  frames[414] = PrinterFrame(ready, [](cairo_t* cr) { Badge(cr, 166, 32, 15, kGreen, 'v'); });
  Printer dim = ready;
  dim.lightOn = false;
  frames[415] = PrinterFrame(dim);

  Printer warm;
  warm.light = kOrange;
  // The light goes off on the middle frame while the heat waves grow from one to three.
  for (int i = 0; i < 3; ++i) {
    Printer p = warm;
    p.lightOn = i != 1;
    frames[360 + i] = PrinterFrame(p, [i](cairo_t* cr) { Warming(cr, i + 1); });
  }

  const int printing[] = {364, 365, 366, 417};
  // The sheet comes out a quarter further each frame (0.25 to 1), and the light is on only in the
  // even frames.
  for (int i = 0; i < 4; ++i) {
    Printer p;
    p.outputSheet = (i + 1) / 4.0;
    p.lightOn = i % 2 == 0;
    frames[printing[i]] = PrinterFrame(p);
  }

  const int sleeping[] = {356, 357, 358, 413};
  // The first three frames add one z each with the light off. The last keeps three zs, adds the
  // moon and lights the lamp.
  for (int i = 0; i < 4; ++i) {
    Printer p;
    p.light = kNight;
    p.lightOn = i == 3;
    frames[sleeping[i]] = PrinterFrame(p, [i](cairo_t* cr) { Sleeping(cr, i < 3 ? i + 1 : 3, i == 3); });
  }

  Printer broken;
  broken.light = kRed;
  frames[350] = PrinterFrame(broken, [](cairo_t* cr) { Badge(cr, 160, 34, 18, kRed, '!'); });

  Printer paused;
  paused.light = kOrange;
  frames[432] = PrinterFrame(paused, [](cairo_t* cr) { Badge(cr, 160, 34, 18, kOrange, 'p'); });
  Printer pausedDim = paused;
  pausedDim.lightOn = false;
  frames[433] = PrinterFrame(pausedDim, [](cairo_t* cr) { Badge(cr, 160, 34, 18, kGrey, 'p'); });

  // The cover: open, then closing.
  Printer open;
  open.light = kOrange;
  open.coverOpen = 1;
  frames[367] = PrinterFrame(open, [](cairo_t* cr) { Badge(cr, 170, 30, 14, kOrange, '!'); });
  Printer closing = open;
  closing.coverOpen = 0.45;
  frames[418] = PrinterFrame(closing, [](cairo_t* cr) { ArcArrow(cr, 100, 60, 50, -2.2, -1.2, kBlue, 5); });

  // The cartridge going in.
  const int cartridge[] = {371, 396, 407};
  // Each frame starts from the open pose with a red light. The cartridge drops 18 per frame, from
  // y 4 to 40, and the last frame has no arrow.
  for (int i = 0; i < 3; ++i) {
    Printer p = open;
    p.light = kRed;
    frames[cartridge[i]] = PrinterFrame(p, [i](cairo_t* cr) {
      const double y = 4 + i * 18;
      DrawCartridge(cr, 68, y, 1.0, 0.8);
      if (i < 2) Arrow(cr, 176, 10 + i * 10, 176, 46, kBlue, 5);
    });
  }

  // The cartridge used up.
  for (int i = 0; i < 2; ++i) {
    // These frames show no printer, only the cartridge enlarged 2.3 times with its gauge at 0.05,
    // which draws red. Only the first frame has the badge.
    frames[422 + i] = [i](cairo_t* cr) {
      DrawCartridge(cr, 20, 50, 2.3, 0.05);
      if (i == 0) Badge(cr, 160, 36, 18, kRed, '!');
    };
  }

  // Paper out: the empty tray, then paper going in.
  for (int i = 0; i < 3; ++i) {
    Printer p;
    p.light = kRed;
    p.trayOut = 1;
    // The tray is out in all three frames: empty in the first two and holding five sheets in the
    // last. The middle frame draws the loose stack going in.
    p.trayPaper = i == 2 ? 5 : 0;
    frames[373 + i] = PrinterFrame(p, [i](cairo_t* cr) {
      if (i == 0) Badge(cr, 166, 32, 15, kRed, '!');
      if (i == 1) {
        for (int s = 0; s < 4; ++s) {
          cairo_rectangle(cr, 56 + s, 96 - s * 3, 88, 5);
          FillStroke(cr, kPaper, kInk, 1);
        }
        Arrow(cr, 180, 90, 180, 128, kBlue, 5);
      }
    });
  }

  // A sheet stuck at the tray entrance, pulled out.
  const int feed[] = {376, 392, 378};
  for (int i = 0; i < 3; ++i) {
    Printer p;
    p.light = kRed;
    p.trayOut = 1;
    p.trayPaper = 2;
    frames[feed[i]] = PrinterFrame(p, [i](cairo_t* cr) {
      // The crumpled sheet sits at the tray in frames 0 and 1, 10 lower in frame 1 as it is
      // pulled. In frame 2 it lies outside, with a tick.
      if (i < 2) Sheet(cr, 70, 104 + (i == 1 ? 10 : 0), 60, 26, false, true);
      if (i == 0) Badge(cr, 166, 32, 15, kRed, '!');
      if (i == 1) Arrow(cr, 140, 140, 176, 152, kBlue, 5);
      if (i == 2) {
        Sheet(cr, 150, 100, 44, 40, false, true);
        Badge(cr, 166, 32, 15, kGreen, 'v');
      }
    });
  }

  const int intraJam[] = {424, 425, 436, 437, 354, 426, 427};
  // The array gives the ids of IntraJam steps 0 to 6 in order.
  for (int i = 0; i < 7; ++i) frames[intraJam[i]] = IntraJam(i);

  // A sheet stuck in the output slot, pulled out.
  const int exitJam[] = {387, 383, 368};
  for (int i = 0; i < 3; ++i) {
    Printer p;
    p.light = kRed;
    frames[exitJam[i]] = PrinterFrame(p, [i](cairo_t* cr) {
      if (i == 0) {
        Sheet(cr, 70, 20, 60, 34, false, true);
        Badge(cr, 166, 32, 15, kRed, '!');
      } else if (i == 1) {
        Sheet(cr, 70, 6, 60, 34, false, true);
        Arrow(cr, 150, 40, 150, 8, kBlue, 5);
      } else {
        Sheet(cr, 4, 6, 48, 34, false, true);
        Badge(cr, 166, 32, 15, kGreen, 'v');
      }
    });
  }

  // The paper in the tray is not the paper the job asks for.
  for (int i = 0; i < 2; ++i) {
    Printer p;
    p.light = kOrange;
    p.trayOut = 1;
    frames[430 + i] = PrinterFrame(p, [i](cairo_t* cr) {
      Sheet(cr, 150, 10, 40, 52, false);
      // The same sheet appears in both frames; only its label switches from A4 in ink to an orange
      // question mark.
      CentredText(cr, 170, 36, 14, i == 0 ? "A4" : "?", i == 0 ? kInk : kOrange, true);
      Badge(cr, 26, 30, 15, kOrange, '?');
    });
  }

  // The data did not get through.
  frames[428] = [](cairo_t* cr) {
    DrawComputer(cr, 8, 40);
    cairo_save(cr);
    cairo_translate(cr, 70, 30);
    cairo_scale(cr, 0.65, 0.65);
    // Printer{kRed} sets only the first member, the light, and keeps the other defaults. The
    // save/restore confines the 0.65 scale to this small printer.
    DrawPrinter(cr, Printer{kRed});
    cairo_restore(cr);
    Line(cr, 64, 70, 104, 70, kInk, 3);
    Badge(cr, 84, 70, 13, kRed, 'x');
  };

  // The job was cancelled.
  frames[403] = [](cairo_t* cr) {
    Sheet(cr, 60, 16, 80, 108, true);
    Badge(cr, 134, 112, 22, kRed, 'x');
  };

  const int turnOver[] = {397, 398, 399, 400, 429};
  // The ids of TurnOver steps 0 to 4 in frame order.
  for (int i = 0; i < 5; ++i) frames[turnOver[i]] = TurnOver(i);

  // No power or no cable: the printer's plug goes into the wall socket.
  const int power[] = {401, 411, 412};
  for (int i = 0; i < 3; ++i) {
    frames[power[i]] = [i](cairo_t* cr) {
      cairo_save(cr);
      cairo_translate(cr, 50, 0);
      cairo_scale(cr, 0.75, 0.75);
      Printer p;
      p.lightOn = i == 2;
      DrawPrinter(cr, p);
      cairo_restore(cr);
      // The socket.
      RoundedRect(cr, 8, 92, 30, 40, 5);
      FillStroke(cr, kPaper, kInk, 2);
      Line(cr, 18, 106, 18, 116, kInk, 3);
      Line(cr, 28, 106, 28, 116, kInk, 3);
      // The cable from the printer to its plug, which comes closer frame by frame.
      const double plugX = 80 - i * 22;
      Set(cr, kInk);
      cairo_set_line_width(cr, 3);
      cairo_move_to(cr, 78, 80);
      cairo_curve_to(cr, 70, 130, plugX + 40, 140, plugX + 24, 112);
      cairo_stroke(cr);
      RoundedRect(cr, plugX, 100, 24, 22, 4);
      FillStroke(cr, kInk, kInk, 1);
      Line(cr, plugX, 106, plugX - 8, 106, kInk, 3);
      Line(cr, plugX, 116, plugX - 8, 116, kInk, 3);
      if (i < 2) Arrow(cr, plugX + 10, 140, plugX - 14, 140, kBlue, 4);
      if (i == 0) Badge(cr, 168, 28, 15, kRed, 'x');
    };
  }

  // Bidirectional communication off: the printer's answers do not come back.
  for (int i = 0; i < 2; ++i) {
    frames[434 + i] = [i](cairo_t* cr) {
      DrawComputer(cr, 8, 40);
      cairo_save(cr);
      cairo_translate(cr, 78, 30);
      cairo_scale(cr, 0.62, 0.62);
      DrawPrinter(cr, Printer{kOrange});
      cairo_restore(cr);
      Arrow(cr, 66, 58, 100, 58, kBlue, 4);
      // The return arrow is grey in the first frame and blue in the second; the badge crosses it
      // out in both.
      Arrow(cr, 100, 80, 66, 80, i == 0 ? kGrey : kBlue, 4);
      Badge(cr, 83, 80, 10, kRed, 'x');
    };
  }
  return frames;
}

// ---- the skin ------------------------------------------------------------------------------

constexpr Rgb kTitleBlue{0.10, 0.27, 0.50}, kWindow{0.93, 0.95, 0.97}, kPanel{1, 1, 1};

void Background(cairo_t* cr) {
  Clear(cr, kWindow);
  // The title gradient spans kTitleBar's height, from a lighter blue down to kTitleBlue.
  cairo_pattern_t* title = cairo_pattern_create_linear(0, 0, 0, skin::kTitleBar.height);
  cairo_pattern_add_color_stop_rgb(title, 0, 0.16, 0.38, 0.66);
  cairo_pattern_add_color_stop_rgb(title, 1, kTitleBlue.r, kTitleBlue.g, kTitleBlue.b);
  cairo_rectangle(cr, 0, 0, skin::kWidth, skin::kTitleBar.height);
  cairo_set_source(cr, title);
  cairo_fill(cr);
  cairo_pattern_destroy(title);
  // A thin frame around the whole window, since it has no border of the desktop's.
  cairo_rectangle(cr, 0.5, 0.5, skin::kWidth - 1, skin::kHeight - 1);
  Set(cr, kTitleBlue);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  const auto panel = [cr](const skin::Rect& r) {
    // The 0.5 offsets put the 1-unit outlines on pixel centres, so they come out sharp rather than
    // spread over two pixels.
    RoundedRect(cr, r.x + 0.5, r.y + 0.5, r.width, r.height, 6);
    FillStroke(cr, kPanel, {0.75, 0.79, 0.85}, 1);
  };
  panel(skin::kPictureFrame);
  panel(skin::kFieldsPanel);
  // Rules between the job fields' rows.
  for (int id : {skin::control::kJobNameLabel, skin::control::kPageLabel, skin::control::kPaperSizeLabel}) {
    // Each rule sits 3 above a label's row. ControlRect's result is dereferenced unchecked, so
    // these ids must exist in the layout.
    const auto r = *skin::ControlRect(id);
    Line(cr, skin::kFieldsPanel.x + 8, r.y - 3, skin::kFieldsPanel.x + skin::kFieldsPanel.width - 8, r.y - 3,
         {0.88, 0.90, 0.93}, 1);
  }
}

enum class Look { Normal, Over, Pressed, Disabled };

// Every look comes from one base colour. The bottom of the gradient is 78% of it. Over lightens
// the top by 0.12 per channel, capped at 1. Pressed swaps top and bottom and sinks face and label
// by 1.5. Disabled is flat grey. The default blue (0.20, 0.45, 0.75) gets a bottom of (0.156,
// 0.351, 0.585).
void Button(cairo_t* cr, int w, int h, std::string_view label, Rgb colour, Look look) {
  Clear(cr, kWindow);
  const double sink = look == Look::Pressed ? 1.5 : 0;
  Rgb top = colour, bottom{colour.r * 0.78, colour.g * 0.78, colour.b * 0.78};
  if (look == Look::Over) top = {std::min(1.0, colour.r + 0.12), std::min(1.0, colour.g + 0.12), std::min(1.0, colour.b + 0.12)};
  if (look == Look::Pressed) std::swap(top, bottom);
  if (look == Look::Disabled) top = bottom = {0.80, 0.82, 0.85};
  cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgb(fill, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(fill, 1, bottom.r, bottom.g, bottom.b);
  RoundedRect(cr, 1.5, 1.5 + sink, w - 3, h - 3 - sink, 8);
  cairo_set_source(cr, fill);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(fill);
  // The outline is 70% of whichever colour ended up at the bottom, so a Pressed button is outlined
  // from the base colour itself.
  Set(cr, look == Look::Disabled ? Rgb{0.68, 0.70, 0.74} : Rgb{bottom.r * 0.7, bottom.g * 0.7, bottom.b * 0.7});
  cairo_set_line_width(cr, look == Look::Over ? 2.5 : 1.5);
  cairo_stroke(cr);
  CentredText(cr, w / 2.0, h / 2.0 + sink, 15, label, look == Look::Disabled ? Rgb{0.55, 0.57, 0.60} : kPaper, true);
}

void TitleButton(cairo_t* cr, int w, int h, bool close, bool over) {
  // The same gradient as Background's title bar, shifted 6 units up.
  cairo_pattern_t* title = cairo_pattern_create_linear(0, -6, 0, skin::kTitleBar.height - 6);
  cairo_pattern_add_color_stop_rgb(title, 0, 0.16, 0.38, 0.66);
  cairo_pattern_add_color_stop_rgb(title, 1, kTitleBlue.r, kTitleBlue.g, kTitleBlue.b);
  cairo_set_source(cr, title);
  cairo_paint(cr);
  cairo_pattern_destroy(title);
  if (over) {
    RoundedRect(cr, 1, 1, w - 2, h - 2, 4);
    Set(cr, close ? Rgb{0.85, 0.20, 0.18} : Rgb{0.30, 0.52, 0.80});
    cairo_fill(cr);
  }
  // Id 1016 gets a cross; the other title button gets a bar below the centre.
  if (close) {
    Line(cr, w / 2.0 - 5, h / 2.0 - 5, w / 2.0 + 5, h / 2.0 + 5, kPaper, 2.2);
    Line(cr, w / 2.0 + 5, h / 2.0 - 5, w / 2.0 - 5, h / 2.0 + 5, kPaper, 2.2);
  } else {
    Line(cr, w / 2.0 - 6, h / 2.0 + 5, w / 2.0 + 6, h / 2.0 + 5, kPaper, 2.2);
  }
}

// Unlisted ids get the default blue, the same as the about box's OK button.
Rgb ButtonColour(int id) {
  switch (id) {
    case 201: return {0.16, 0.60, 0.30};  // Continue: go on
    case 208: return {0.55, 0.58, 0.63};
    default: return {0.20, 0.45, 0.75};
  }
}

bool Skin(const fs::path& folder) {
  bool ok = Picture(folder / "bg.bmp", skin::kWidth, skin::kHeight, Background);
  for (const skin::SkinButton& button : skin::Buttons()) {
    const int w = button.rect.width, h = button.rect.height;
    // Title button files are named after their keys directly. Other files take the name the bitmap
    // defaults give for the key. Title buttons get only normal and over pictures.
    const bool titleButton = button.id == 1008 || button.id == 1016;
    const auto file = [&](std::u16string_view key) {
      return titleButton ? folder / (marvo::Utf16ToUtf8(key) + ".bmp")
                         : folder / marvo::Utf16ToUtf8(marvo::text::DefaultText(BitmapDefaults(), key));
    };
    if (titleButton) {
      ok &= Picture(file(button.normal), w, h, [&](cairo_t* cr) { TitleButton(cr, w, h, button.id == 1016, false); });
      ok &= Picture(file(button.over), w, h, [&](cairo_t* cr) { TitleButton(cr, w, h, button.id == 1016, true); });
      continue;
    }
    const Rgb colour = ButtonColour(button.id);
    const std::pair<std::u16string_view, Look> looks[] = {
        {button.normal, Look::Normal}, {button.over, Look::Over}, {button.pressed, Look::Pressed},
        {button.disabled, Look::Disabled}};
    for (const auto& [key, look] : looks) {
      // A look with an empty key has no picture, so a button may lack some of its states.
      if (key.empty()) continue;
      ok &= Picture(file(key), w, h, [&](cairo_t* cr) { Button(cr, w, h, button.label, colour, look); });
    }
  }
  // The about box: its background and its OK button.
  ok &= Picture(folder / "AboutBG.bmp", 320, 200, [](cairo_t* cr) {
    Clear(cr, kWindow);
    cairo_rectangle(cr, 0, 0, 320, 34);
    Set(cr, kTitleBlue);
    cairo_fill(cr);
    cairo_save(cr);
    cairo_translate(cr, 8, 46);
    cairo_scale(cr, 0.5, 0.5);
    DrawPrinter(cr, Printer{});
    cairo_restore(cr);
  });
  const std::pair<const char*, Look> ok_[] = {{"oku.bmp", Look::Normal}, {"okf.bmp", Look::Over}, {"okd.bmp", Look::Pressed}};
  for (const auto& [name, look] : ok_)
    ok &= Picture(folder / name, 90, 32, [look](cairo_t* cr) { Button(cr, 90, 32, "OK", {0.20, 0.45, 0.75}, look); });
  return ok;
}

}  // namespace

// Exits with 2 for wrong usage, 1 if the folder cannot be made or any file fails, and 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make-sm-pictures FOLDER\n";
    return 2;
  }
  const fs::path folder = argv[1];
  std::error_code error;
  // create_directories reports into error, which is ignored; is_directory decides instead, so a
  // folder that already exists is accepted.
  fs::create_directories(folder, error);
  if (!fs::is_directory(folder)) {
    std::cerr << "make-sm-pictures: cannot make " << folder << '\n';
    return 1;
  }
  bool ok = Skin(folder);
  // Each frame is written as <id>.bmp onto a white background.
  for (const auto& [id, draw] : Frames()) {
    ok &= Picture(folder / (std::to_string(id) + ".bmp"), kFrameWidth, kFrameHeight, [&draw](cairo_t* cr) {
      Clear(cr, kPaper);
      draw(cr);
    });
  }
  // Scales the 200-wide printer space down to 64 pixels and shifts it 20 units (6.4 pixels) down.
  // That centres the 160-high picture (51.2 pixels) in the square, with 6.4 pixels above and
  // below.
  ok &= Picture(folder / "Marvosm.png", 64, 64, [](cairo_t* cr) {
    cairo_scale(cr, 64.0 / 200, 64.0 / 200);
    cairo_translate(cr, 0, 20);
    DrawPrinter(cr, Printer{});
  }, true);
  // The text table is written last, and its failure counts like a picture's.
  if (!WriteDefaultTable(folder / std::string(kTextTableFile))) {
    std::cerr << "make-sm-pictures: cannot write " << (folder / std::string(kTextTableFile)) << '\n';
    ok = false;
  }
  return ok ? 0 : 1;
}
