#pragma once
// The status window: a borderless window of the dialog's size, drawn from the skin bitmaps, with
// the status, advice, picture and job fields of the window state and owner-drawn buttons that
// follow the pointer. A press anywhere off the buttons drags the window.
#include <gtkmm/drawingarea.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/window.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "statusmon/gtk/skin_images.h"
#include "statusmon/program/services.h"
#include "statusmon/skin/skin_layout.h"

namespace marvo::statusmon {

class StatusWindow : public Gtk::Window {
 public:
  // `onButton` gets the clicked button's number, `onClose` the desktop closing the window.
  StatusWindow(SkinImages& images, std::function<void(int)> onButton, std::function<void()> onClose);

  void Update(const WindowState& state);

 private:
  void Draw(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height);
  void DrawText(const Cairo::RefPtr<Cairo::Context>& cr, const skin::Rect& rect, const std::u16string& text,
                const char* font, double r, double g, double b, bool wrap);
  void DrawButton(const Cairo::RefPtr<Cairo::Context>& cr, const skin::SkinButton& button);
  bool Enabled(int id) const;
  void Pressed(int count, double x, double y);
  void Released(int count, double x, double y);

  SkinImages& images_;
  std::function<void(int)> onButton_;
  std::function<void()> onClose_;
  Gtk::DrawingArea area_;
  Glib::RefPtr<Gtk::GestureClick> click_;
  skin::ButtonTracker tracker_;
  WindowState state_;
  std::u16string title_;
  std::vector<std::pair<int, std::u16string>> labels_;  // the job fields' labels, by control
};

}  // namespace marvo::statusmon
