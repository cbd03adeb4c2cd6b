#include "platform/dialog_gtk/dialog_area.h"

#include <algorithm>

namespace marvo::dialog::gtk {

DialogArea::DialogArea(Size size) : Glib::ObjectBase("MarvoDialogArea"), size_(size) {
  // Nothing is drawn outside the dialog, as nothing of a dialog's window lies outside its area.
  set_overflow(Gtk::Overflow::HIDDEN);
}

DialogArea::~DialogArea() {
  for (const Child& child : children_) child.widget->unparent();
}

void DialogArea::Put(Gtk::Widget& child, Rect rect) {
  child.set_parent(*this);
  children_.push_back({&child, rect});
}

void DialogArea::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural, int& minimumBaseline,
                               int& naturalBaseline) const {
  minimum = natural = orientation == Gtk::Orientation::HORIZONTAL ? size_.width : size_.height;
  minimumBaseline = naturalBaseline = -1;
}

void DialogArea::size_allocate_vfunc(int width, int, int) {
  // Given more room than the dialog (a page in a wider sheet), the controls keep to the reading
  // edge: the mirror line is the whole width's.
  const bool mirrored = get_direction() == Gtk::TextDirection::RTL;
  for (const Child& child : children_) {
    if (!child.widget->get_visible()) continue;
    int minWidth = 0, minHeight = 0, unused = 0;
    child.widget->measure(Gtk::Orientation::HORIZONTAL, -1, minWidth, unused, unused, unused);
    const int w = std::max(child.rect.width, minWidth);
    child.widget->measure(Gtk::Orientation::VERTICAL, w, minHeight, unused, unused, unused);
    const int h = std::max(child.rect.height, minHeight);
    Gtk::Allocation at(mirrored ? width - child.rect.x - w : child.rect.x, child.rect.y, w, h);
    child.widget->size_allocate(at, -1);
  }
}

}  // namespace marvo::dialog::gtk
