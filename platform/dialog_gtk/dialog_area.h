#pragma once
// The area of a dialog: a container exactly the dialog's size that gives each control exactly its
// rectangle, as the platform's dialogs do. A control's own wishes (a wrapped text's one-line
// width, a long list entry) never widen the dialog; a control that cannot be drawn as small as
// its rectangle grows away from the dialog's reading edge. In a right-to-left direction every
// rectangle is mirrored: its right edge stands where its left edge was.
#include <gtkmm.h>

#include <vector>

#include "platform/dialog/layout.h"

namespace marvo::dialog::gtk {

class DialogArea : public Gtk::Widget {
 public:
  explicit DialogArea(Size size);
  ~DialogArea() override;

  // Adds a child (the area holds it from now on) at its rectangle in pixels.
  void Put(Gtk::Widget& child, Rect rect);

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SizeRequestMode::CONSTANT_SIZE; }
  void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                     int& naturalBaseline) const override;
  void size_allocate_vfunc(int width, int height, int baseline) override;

 private:
  struct Child {
    Gtk::Widget* widget;
    Rect rect;
  };
  Size size_;
  std::vector<Child> children_;
};

}  // namespace marvo::dialog::gtk
