/*
 * Builds the status window as one drawing area that Draw repaints wholly from the last
 * WindowState. Pointer motion, leave, press and release go to a ButtonTracker and queue a redraw,
 * so button faces follow the pointer. A press the tracker counts as a drag starts a window-manager
 * move, and a release it counts as a click sends that button's number to onButton_. Keys and the
 * close request use the same callbacks, and Update only stores the state and queues a redraw.
 */
#include "statusmon/gtk/status_window.h"

#include <gdkmm/general.h>
#include <gdkmm/toplevel.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/eventcontrollermotion.h>
#include <gtkmm/gestureclick.h>
#include <pangomm/layout.h>

#include "base/utf16.h"
#include "statusmon/model/sm_texts.h"

namespace marvo::statusmon {

using namespace skin::control;

namespace {

// The labels of the job fields and their text keys.
constexpr std::pair<int, std::u16string_view> kLabels[] = {
    {kPageLabel, u"IDC_STATIC_CURRENT_PAGE"}, {kPaperSizeLabel, u"IDC_STATIC_PAPER_SIZE"},
    {kPaperMediaLabel, u"IDC_STATIC_PAPER_MEDIA"}, {kJobNameLabel, u"IDC_STATIC_JOB_NAME"},
    {kTonerLabel, u"IDC_STATIC_TONER_REMAIN"}, {kPrinterNameLabel, u"IDC_STATIC_PRINTER_NAME"},
};

// Red, green and blue fractions for Cairo: kInk for the status, advice and values, and the lighter
// kLabelInk for the labels.
constexpr double kInk[] = {0.13, 0.16, 0.22};
constexpr double kLabelInk[] = {0.35, 0.40, 0.48};

}  // namespace

StatusWindow::StatusWindow(SkinImages& images, std::function<void(int)> onButton, std::function<void()> onClose)
    : images_(images), onButton_(std::move(onButton)), onClose_(std::move(onClose)), title_(Text(u"SM_MODULE_CATION")) {
  // The label texts are looked up once here, and every repaint reuses them.
  for (const auto& [id, key] : kLabels) labels_.emplace_back(id, Text(key));
  set_title(Utf16ToUtf8(title_));
  // Without decorations the skin draws its own title and title-bar buttons, and the window moves
  // only through the drag started in Pressed.
  set_decorated(false);
  set_resizable(false);
  set_default_size(skin::kWidth, skin::kHeight);
  area_.set_content_width(skin::kWidth);
  area_.set_content_height(skin::kHeight);
  area_.set_draw_func(sigc::mem_fun(*this, &StatusWindow::Draw));
  set_child(area_);

  auto motion = Gtk::EventControllerMotion::create();
  motion->signal_motion().connect([this](double x, double y) {
    tracker_.Move(x, y);
    area_.queue_draw();
  });
  motion->signal_leave().connect([this] {
    tracker_.Leave();
    area_.queue_draw();
  });
  area_.add_controller(motion);
  click_ = Gtk::GestureClick::create();
  click_->set_button(GDK_BUTTON_PRIMARY);
  click_->signal_pressed().connect(sigc::mem_fun(*this, &StatusWindow::Pressed));
  click_->signal_released().connect(sigc::mem_fun(*this, &StatusWindow::Released));
  area_.add_controller(click_);

  // The keys of a dialog: Escape as the close button, Enter as Continue when it is enabled.
  auto keys = Gtk::EventControllerKey::create();
  // The false argument connects the handler before the default one, and a true result stops
  // further handling of that key.
  keys->signal_key_pressed().connect(
      [this](guint key, guint, Gdk::ModifierType) {
        if (key == GDK_KEY_Escape) {
          onButton_(1016);
          return true;
        }
        if ((key == GDK_KEY_Return || key == GDK_KEY_KP_Enter) && state_.goEnabled) {
          onButton_(201);
          return true;
        }
        return false;
      },
      false);
  add_controller(keys);

  // The handler is connected before the default handler, so returning true vetoes GTK's own close
  // and only onClose_ acts.
  signal_close_request().connect(
      [this] {
        onClose_();
        return true;  // the program closes the window itself
      },
      false);
}

void StatusWindow::Update(const WindowState& state) {
  state_ = state;
  area_.queue_draw();
}

// Only the buttons numbered 201 and 208 can be disabled, through goEnabled and deleteEnabled;
// every other number counts as enabled.
bool StatusWindow::Enabled(int id) const {
  if (id == 201) return state_.goEnabled;
  if (id == 208) return state_.deleteEnabled;
  return true;
}

void StatusWindow::Pressed(int, double x, double y) {
  // The tracker judges the press point against the buttons and their enabled state; true means the
  // window should be dragged.
  const bool drag = tracker_.Press(x, y, [this](int id) { return Enabled(id); });
  area_.queue_draw();
  if (!drag) return;
  // begin_move hands the drag to the window manager with the press's own device, button, point and
  // time. Without a toplevel surface nothing moves.
  const auto toplevel = std::dynamic_pointer_cast<Gdk::Toplevel>(get_surface());
  if (toplevel)
    toplevel->begin_move(click_->get_current_event_device(), static_cast<int>(click_->get_current_button()), x, y,
                         click_->get_current_event_time());
}

void StatusWindow::Released(int, double x, double y) {
  // The redraw is queued before onButton_ runs, so the button's face is back to normal whatever
  // the callback does.
  const auto clicked = tracker_.Release(x, y);
  area_.queue_draw();
  if (clicked) onButton_(*clicked);
}

void StatusWindow::DrawText(const Cairo::RefPtr<Cairo::Context>& cr, const skin::Rect& rect,
                            const std::u16string& text, const char* font, double r, double g, double b, bool wrap) {
  auto layout = area_.create_pango_layout(Utf16ToUtf8(text));
  layout->set_font_description(Pango::FontDescription(font));
  // Pango measures in its own units, hence PANGO_SCALE; this width limit is what lets the ellipsis
  // appear.
  layout->set_width(rect.width * PANGO_SCALE);
  // Text that does not fit ends in an ellipsis; wrapped text after its last whole line.
  layout->set_ellipsize(Pango::EllipsizeMode::END);
  if (wrap) {
    layout->set_wrap(Pango::WrapMode::WORD_CHAR);
    layout->set_height(rect.height * PANGO_SCALE);
  }
  cr->save();
  cr->rectangle(rect.x, rect.y, rect.width, rect.height);
  // The clip keeps any overflow inside the control's rect, and save and restore undo the clip and
  // colour for the next call.
  cr->clip();
  cr->set_source_rgb(r, g, b);
  int textHeight = 0, textWidth = 0;
  // For example, text 14 pixels high in a 20-pixel row starts 3 pixels below the row's top.
  layout->get_pixel_size(textWidth, textHeight);
  // One-line fields sit in the middle of their row.
  cr->move_to(rect.x, wrap ? rect.y : rect.y + (rect.height - textHeight) / 2.0);
  layout->show_in_cairo_context(cr);
  cr->restore();
}

void StatusWindow::DrawButton(const Cairo::RefPtr<Cairo::Context>& cr, const skin::SkinButton& button) {
  // The title-bar buttons, 1008 and 1016, name program pictures by resource number; the others
  // name skin bitmaps by key.
  const bool titleButton = button.id == 1008 || button.id == 1016;
  const auto state = tracker_.StateOf(button.id, Enabled(button.id));
  std::u16string_view key = button.normal;
  if (state == skin::ButtonTracker::State::Over) key = button.over;
  if (state == skin::ButtonTracker::State::Pressed) key = button.pressed;
  if (state == skin::ButtonTracker::State::Disabled && !button.disabled.empty()) key = button.disabled;
  // std::stoi throws on a key that is not a number, so the keys of those two buttons must be
  // numeric.
  const auto image = titleButton ? images_.Resource(std::stoi(Utf16ToUtf8(key))) : images_.Bitmap(key);
  if (!image) return;
  Gdk::Cairo::set_source_pixbuf(cr, image, button.rect.x, button.rect.y);
  cr->paint();
}

void StatusWindow::Draw(const Cairo::RefPtr<Cairo::Context>& cr, int, int) {
  // This light fill shows wherever the background bitmap is missing or smaller than the window.
  cr->set_source_rgb(0.93, 0.95, 0.97);
  cr->paint();
  if (const auto background = images_.Bitmap(u"IDB_BACKGROUND_BITMAP")) {
    Gdk::Cairo::set_source_pixbuf(cr, background, 0, 0);
    cr->paint();
  }
  DrawText(cr, skin::kTitleText, title_, "Sans Bold 11", 1, 1, 1, false);

  // A picture number of 0 draws nothing. Otherwise the picture is centred in its control: 48
  // pixels wide in a 64-pixel rect, it starts 8 in.
  if (const auto picture = state_.picture ? images_.Resource(state_.picture) : Glib::RefPtr<Gdk::Pixbuf>()) {
    const auto r = *skin::ControlRect(kPicture);
    Gdk::Cairo::set_source_pixbuf(cr, picture, r.x + (r.width - picture->get_width()) / 2.0,
                                  r.y + (r.height - picture->get_height()) / 2.0);
    cr->paint();
  }
  DrawText(cr, *skin::ControlRect(kStatus), state_.statusText, "Sans Bold 14", kInk[0], kInk[1], kInk[2], true);
  DrawText(cr, *skin::ControlRect(kAdvice), state_.adviceText, "Sans 10.5", kInk[0], kInk[1], kInk[2], true);

  for (const auto& [id, label] : labels_)
    DrawText(cr, *skin::ControlRect(id), label, "Sans 9.5", kLabelInk[0], kLabelInk[1], kLabelInk[2], false);
  const JobFields& f = state_.fields;
  const std::pair<int, const std::u16string*> values[] = {{kPage, &f.page},       {kPaperSize, &f.paperSize},
                                                          {kPaperMedia, &f.paperMedia}, {kJobName, &f.jobName},
                                                          {kToner, &f.toner},     {kPrinterName, &f.printerName}};
  for (const auto& [id, text] : values)
    DrawText(cr, *skin::ControlRect(id), *text, "Sans Bold 9.5", kInk[0], kInk[1], kInk[2], false);

  for (const skin::SkinButton& button : skin::Buttons()) DrawButton(cr, button);
}

}  // namespace marvo::statusmon
