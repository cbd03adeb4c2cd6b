/*
 * Shows a modal, undecorated about box over `owner`, drawn by hand: a background, the caption,
 * three lines of text and an OK bitmap that follows hover and press. A nested Glib main loop runs
 * until the box is hidden, so the call returns only after it closes. The draw and event callbacks
 * capture locals by reference, which holds because the loop keeps this frame alive.
 */
#include "statusmon/gtk/about_box.h"

#include <gdkmm/general.h>
#include <glibmm/main.h>
#include <gtkmm/eventcontrollermotion.h>
#include <gtkmm/gestureclick.h>

#include "base/utf16.h"
#include "statusmon/model/sm_texts.h"

namespace marvo::statusmon {
namespace {

constexpr int kWidth = 320, kHeight = 200;
// The OK button's rectangle in the drawing area's coordinates, shared by the hit test and the
// drawing.
constexpr int kOkX = 115, kOkY = 156, kOkWidth = 90, kOkHeight = 32;

// Half-open: x 205 (115 + 90) is already outside.
bool OnOk(double x, double y) { return x >= kOkX && y >= kOkY && x < kOkX + kOkWidth && y < kOkY + kOkHeight; }

}  // namespace

void RunAboutBox(Gtk::Window& owner, SkinImages& images) {
  Gtk::Window box;
  box.set_transient_for(owner);
  box.set_modal(true);
  box.set_decorated(false);
  box.set_resizable(false);
  box.set_title(Utf16ToUtf8(Text(u"IDC_ABOUT_CAPTION")));
  Gtk::DrawingArea area;
  area.set_content_width(kWidth);
  area.set_content_height(kHeight);
  box.set_child(area);

  const std::string caption = Utf16ToUtf8(Text(u"IDC_ABOUT_CAPTION"));
  const std::string lines[] = {Utf16ToUtf8(Text(u"IDC_ABOUT_PRINTER_NAME")), Utf16ToUtf8(Text(u"IDC_ABOUT_PRINTER_VER")),
                               Utf16ToUtf8(Text(u"IDC_ABOUT_PATENT"))};
  bool over = false, pressed = false;
  area.set_draw_func([&](const Cairo::RefPtr<Cairo::Context>& cr, int, int) {
    cr->set_source_rgb(0.93, 0.95, 0.97);
    cr->paint();
    // Without the bitmap the flat colour painted above stays.
    if (const auto background = images.Bitmap(u"IDB_ABOUTBG")) {
      Gdk::Cairo::set_source_pixbuf(cr, background, 0, 0);
      cr->paint();
    }
    const auto text = [&](const std::string& s, double x, double y, const char* font, double shade, int width) {
      auto layout = area.create_pango_layout(s);
      layout->set_font_description(Pango::FontDescription(font));
      // Pango widths are in its own units; text wraps at this pixel width.
      layout->set_width(width * PANGO_SCALE);
      layout->set_wrap(Pango::WrapMode::WORD_CHAR);
      cr->set_source_rgb(shade, shade, shade);
      cr->move_to(x, y);
      layout->show_in_cairo_context(cr);
    };
    text(caption, 14, 8, "Sans Bold 11", 1.0, 290);
    text(lines[0], 120, 52, "Sans Bold 11", 0.15, 190);
    text(lines[1], 120, 78, "Sans 10", 0.15, 190);
    text(lines[2], 120, 100, "Sans 9", 0.30, 190);
    // Pressed and over picks F, over alone D, otherwise U, so a press dragged off the button shows
    // U.
    const auto ok = images.Bitmap(pressed && over ? u"IDB_BITMAP_OKF" : over ? u"IDB_BITMAP_OKD" : u"IDB_BITMAP_OKU");
    if (ok) {
      Gdk::Cairo::set_source_pixbuf(cr, ok, kOkX, kOkY);
      cr->paint();
    }
  });

  auto loop = Glib::MainLoop::create();
  auto motion = Gtk::EventControllerMotion::create();
  motion->signal_motion().connect([&](double x, double y) {
    over = OnOk(x, y);
    area.queue_draw();
  });
  area.add_controller(motion);
  auto click = Gtk::GestureClick::create();
  click->signal_pressed().connect([&](int, double x, double y) {
    pressed = OnOk(x, y);
    area.queue_draw();
  });
  click->signal_released().connect([&](int, double x, double y) {
    // A click counts only when both press and release fall on OK.
    if (pressed && OnOk(x, y)) box.close();
    pressed = false;
    area.queue_draw();
  });
  area.add_controller(click);
  // Closing hides the box, and hiding ends the nested loop.
  box.signal_hide().connect([&] { loop->quit(); });
  box.present();
  // Blocks here until the box is hidden.
  loop->run();
}

}  // namespace marvo::statusmon
