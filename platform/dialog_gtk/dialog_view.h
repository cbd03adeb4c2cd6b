#pragma once
// The widgets of one dialog: made from its layout (each control at its place, in pixels from its
// dialog units), kept in step with the model, and passing the user's actions to it.
#include <gtkmm.h>

#include <memory>

#include "platform/dialog/dialog.h"
#include "platform/dialog_gtk/dialog_area.h"

namespace marvo::dialog::gtk {

class DialogView : public Dialog::Observer {
 public:
  explicit DialogView(Dialog& dialog);
  ~DialogView() override;

  Gtk::Widget& Widget() { return area_; }
  Dialog& Model() { return dialog_; }
  // The button Enter presses (the layout's default button), null when there is none.
  Gtk::Widget* DefaultButton() const;
  // The control the keyboard focus is in, 0 when none.
  int FocusedControl() const;
  // Called when the logic ends the dialog.
  sigc::signal<void()>& SignalEnded() { return ended_; }

  void ControlChanged(int id) override;
  void TitleChanged() override {}
  void DialogEnded() override { ended_.emit(); }

 private:
  Gtk::Widget* Make(const Control& c);
  // Shows the model's state of control `index` (of the dialog's controls) in its widget.
  void Show(size_t index);
  void ConnectFocusLeave(Gtk::Widget& widget, int id);
  // Makes the labels' access keys move to the control that follows them.
  void LinkLabels();

  Dialog& dialog_;
  DialogArea area_;
  std::vector<Gtk::Widget*> widgets_;  // one per control, in the dialog's order; held by area_
  std::vector<std::vector<std::u16string>> shownItems_;  // the entries each list shows
  std::vector<sigc::connection> connections_;  // the widgets' signals into the view
  bool updating_ = false;  // set while the view shows the model, so the widgets' signals are not the user's
  sigc::signal<void()> ended_;
};

}  // namespace marvo::dialog::gtk
