/*
 * Builds the GTK widgets of one dialog model and keeps them in step with it. The constructor does
 * this in order: Make creates a widget for each control, DialogArea places it at its pixel
 * rectangle, Show fills it from the model, and LinkLabels wires the access keys. widgets_ and
 * shownItems_ are indexed by a control's position in dialog.Controls(), and every method relies on
 * that. Widget signals call the model's User* methods unless updating_ is set. Show sets updating_
 * while it writes the model's state into widgets, so the model hears only the user's actions. The
 * model's changes come back through ControlChanged.
 */
#include "platform/dialog_gtk/dialog_view.h"

#include <algorithm>

#include "base/utf16.h"
#include "platform/dialog/front_end.h"
#include "platform/dialog_gtk/access_keys.h"

namespace marvo::dialog::gtk {
namespace {

// Draws a model's picture, its colours premultiplied as Cairo keeps them.
void DrawImage(const Cairo::RefPtr<Cairo::Context>& cr, const Image& image) {
  // An empty image paints nothing.
  if (image.Empty()) return;
  auto surface = Cairo::ImageSurface::create(Cairo::Surface::Format::ARGB32, image.width, image.height);
  // The surface is flushed before its pixel memory is written directly, and marked dirty
  // afterwards so Cairo sees the new data.
  surface->flush();
  unsigned char* data = surface->get_data();
  // Rows are stride bytes apart, which may be more than width * 4, so each row's start is computed
  // from the stride.
  const int stride = surface->get_stride();
  for (int y = 0; y < image.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < image.width; ++x) {
      const uint32_t p = image.At(x, y);
      // A pixel holds alpha in its top byte and the colour channels below it, the same layout
      // ARGB32 uses in a 32-bit word.
      const uint32_t a = p >> 24;
      // Each channel is scaled by alpha with rounding to nearest: a red of 200 at alpha 128 gives
      // (200 * 128 + 127) / 255 = 100.
      auto channel = [&](int shift) { return ((((p >> shift) & 0xFF) * a + 127) / 255) << shift; };
      row[x] = (a << 24) | channel(16) | channel(8) | channel(0);
    }
  }
  surface->mark_dirty();
  cr->set_source(surface, 0, 0);
  cr->paint();
}

// The kinds a label's access key may pass focus to; LinkLabels skips every other kind when it
// looks for a label's target.
bool TakesFocus(ControlKind kind) {
  return kind != ControlKind::Static && kind != ControlKind::Group && kind != ControlKind::Picture &&
         kind != ControlKind::UpDown;
}

}  // namespace

DialogView::DialogView(Dialog& dialog) : dialog_(dialog), area_(PixelSize(dialog.Layout())) {
  area_.add_css_class("marvo-dialog");
  for (const Control& c : dialog.Controls()) {
    Gtk::Widget* widget = Make(c);
    const Rect r = PixelRect(c.desc);
    // The size request pins each widget to its rectangle, and DialogArea places it there.
    widget->set_size_request(r.width, r.height);
    // Named by number, for tests and the toolkit's inspector.
    if (c.desc.id != kNoId) widget->set_name("control-" + std::to_string(c.desc.id));
    area_.Put(*widget, r);
    widgets_.push_back(widget);
  }
  // shownItems_ gets one empty entry per widget before the first Show, which indexes it by
  // position.
  shownItems_.resize(widgets_.size());
  for (size_t i = 0; i < widgets_.size(); ++i) Show(i);
  LinkLabels();
  // Observation starts only once every control has a widget showing its state, since
  // ControlChanged and Show index widgets_ by position.
  dialog.SetObserver(this);
}

DialogView::~DialogView() {
  // The widgets may outlive the view a little (a window tears them down after its members): they
  // must not call into it any more.
  for (auto& connection : connections_) connection.disconnect();
  for (Gtk::Widget* widget : widgets_) {
    // Draw functions capture this, so they are cleared on picture controls and on the picture
    // child of owner-drawn buttons.
    if (auto* area = dynamic_cast<Gtk::DrawingArea*>(widget)) area->set_draw_func({});
    if (auto* button = dynamic_cast<Gtk::Button*>(widget); button && dynamic_cast<Gtk::DrawingArea*>(button->get_child())) {
      static_cast<Gtk::DrawingArea*>(button->get_child())->set_draw_func({});
    }
  }
  dialog_.SetObserver(nullptr);
}

// Makes the empty widget for one control and connects its signals; text, items and state come
// later from Show. Each lambda captures the control's id, not its index, and reports through
// dialog_.
Gtk::Widget* DialogView::Make(const Control& c) {
  const int id = c.desc.id;
  switch (c.desc.kind) {
    case ControlKind::Static: {
      auto* label = Gtk::make_managed<Gtk::Label>();
      label->set_xalign(0);
      label->set_yalign(0);
      label->set_wrap(true);
      // The lines of a wrapped text start at the reading side: the right in a right-to-left layout.
      if (RightToLeft()) label->set_justify(Gtk::Justification::RIGHT);
      return label;
    }
    case ControlKind::Group: {
      auto* frame = Gtk::make_managed<Gtk::Frame>();
      // The frame gets its own label so Show and LinkLabels can give it a mnemonic text.
      frame->set_label_widget(*Gtk::make_managed<Gtk::Label>());
      return frame;
    }
    case ControlKind::Edit: {
      auto* entry = Gtk::make_managed<Gtk::Entry>();
      entry->set_activates_default(true);  // Enter presses the default button, as in the platform's dialogs
      connections_.push_back(entry->signal_changed().connect([this, id, entry] {
        // Each change sends the entry's whole text, converted to UTF-16.
        if (!updating_) dialog_.UserType(id, Utf8ToUtf16(entry->get_text().raw()));
      }));
      ConnectFocusLeave(*entry, id);
      return entry;
    }
    case ControlKind::UpDown: {
      auto* box = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL);
      box->add_css_class("marvo-updown");
      // The up arrow steps by 1 and the down arrow by -1 through UserSpin. The arrows take no
      // focus, so Tab moves past the control.
      for (auto [icon, step] : {std::pair("pan-up-symbolic", 1), std::pair("pan-down-symbolic", -1)}) {
        auto* arrow = Gtk::make_managed<Gtk::Button>();
        arrow->set_icon_name(icon);
        arrow->set_focusable(false);
        arrow->set_vexpand(true);
        connections_.push_back(arrow->signal_clicked().connect([this, id, step = step] { dialog_.UserSpin(id, step); }));
        box->append(*arrow);
      }
      return box;
    }
    case ControlKind::ComboBox:
    case ControlKind::EditableComboBox: {
      const bool editable = c.desc.kind == ControlKind::EditableComboBox;
      auto* combo = Gtk::make_managed<Gtk::ComboBoxText>(editable);
      // A long entry ends in an ellipsis in the box, which keeps its width; the list that drops
      // down is as wide as its entries need.
      if (auto* cell = dynamic_cast<Gtk::CellRendererText*>(combo->get_first_cell())) {
        cell->property_ellipsize() = Pango::EllipsizeMode::END;
      }
      combo->set_popup_fixed_width(false);
      connections_.push_back(combo->signal_changed().connect([this, id, combo, editable] {
        if (updating_) return;
        // A row number of -1 means no entry is chosen, which in an editable box means the user is
        // typing; only then is the typed text sent.
        const int row = combo->get_active_row_number();
        if (row >= 0) {
          dialog_.UserSelect(id, row);
        } else if (editable) {
          dialog_.UserType(id, Utf8ToUtf16(combo->get_entry()->get_text().raw()));
        }
      }));
      if (editable) {
        combo->get_entry()->set_activates_default(true);
        ConnectFocusLeave(*combo->get_entry(), id);
      }
      return combo;
    }
    case ControlKind::ListBox: {
      auto* scrolled = Gtk::make_managed<Gtk::ScrolledWindow>();
      auto* list = Gtk::make_managed<Gtk::ListBox>();
      // A null row, meaning the selection was cleared, is not reported.
      connections_.push_back(list->signal_row_selected().connect([this, id](Gtk::ListBoxRow* row) {
        if (!updating_ && row) dialog_.UserSelect(id, row->get_index());
      }));
      scrolled->set_child(*list);
      return scrolled;
    }
    case ControlKind::CheckBox:
    case ControlKind::RadioButton: {
      auto* check = Gtk::make_managed<Gtk::CheckButton>();
      check->set_use_underline(true);
      connections_.push_back(check->signal_toggled().connect([this, id, check] {
        if (updating_) return;
        // Choosing a radio button also toggles the one it unchecks, so only a radio button that
        // becomes active reports; one choice gives one UserCheck. Check boxes report in both
        // directions.
        if (dialog_.Get(id).desc.kind == ControlKind::CheckBox || check->get_active()) {
          dialog_.UserCheck(id, check->get_active());
        }
      }));
      // Make runs in the constructor before the new widget is pushed, so widgets_.back() and
      // Controls()[widgets_.size() - 1] are the control just before this one. A radio button
      // flagged kGroupStart, or one that follows a non-radio control, starts a new group.
      if (c.desc.kind == ControlKind::RadioButton && !(c.desc.flags & kGroupStart) && !widgets_.empty()) {
        // Joins the group of the radio button before it.
        if (auto* previous = dynamic_cast<Gtk::CheckButton*>(widgets_.back());
            previous && dialog_.Controls()[widgets_.size() - 1].desc.kind == ControlKind::RadioButton) {
          check->set_group(*previous);
        }
      }
      return check;
    }
    case ControlKind::PushButton: {
      auto* button = Gtk::make_managed<Gtk::Button>();
      // Owner-drawn buttons show the model's picture instead of a label.
      if (c.desc.flags & kOwnerDrawn) {
        auto* picture = Gtk::make_managed<Gtk::DrawingArea>();
        picture->set_draw_func([this, id](const Cairo::RefPtr<Cairo::Context>& cr, int, int) {
          DrawImage(cr, dialog_.Get(id).picture);
        });
        button->set_child(*picture);
        button->add_css_class("marvo-picture-button");
      } else {
        button->set_use_underline(true);
      }
      connections_.push_back(button->signal_clicked().connect([this, id] { dialog_.UserClick(id); }));
      return button;
    }
    case ControlKind::ScrollBar: {
      // This range is a placeholder; Show sets the real one from the model.
      auto* bar = Gtk::make_managed<Gtk::Scrollbar>(Gtk::Adjustment::create(0, 0, 100, 1, 10, 0));
      connections_.push_back(bar->get_adjustment()->signal_value_changed().connect([this, id, bar] {
        // Every movement, by arrow, page or drag, is sent as ScrollCode::Position with the new
        // value.
        if (!updating_) dialog_.UserScroll(id, ScrollCode::Position, static_cast<int>(bar->get_adjustment()->get_value()));
      }));
      return bar;
    }
    case ControlKind::Picture: {
      auto* picture = Gtk::make_managed<Gtk::DrawingArea>();
      picture->set_draw_func([this, id](const Cairo::RefPtr<Cairo::Context>& cr, int, int) {
        DrawImage(cr, dialog_.Get(id).picture);
      });
      return picture;
    }
  }
  // Kinds the switch does not handle get an empty label, so every control still has a widget.
  return Gtk::make_managed<Gtk::Label>();
}

// Tells the model when keyboard focus leaves the widget; used for edits and for the entries of
// editable combo boxes.
void DialogView::ConnectFocusLeave(Gtk::Widget& widget, int id) {
  auto focus = Gtk::EventControllerFocus::create();
  connections_.push_back(focus->signal_leave().connect([this, id] { dialog_.UserLeave(id); }));
  widget.add_controller(focus);
}

void DialogView::ControlChanged(int id) {
  const auto& controls = dialog_.Controls();
  // Every control with that id is refreshed, not only the first.
  for (size_t i = 0; i < controls.size(); ++i) {
    if (controls[i].desc.id == id) Show(i);
  }
}

void DialogView::Show(size_t index) {
  const Control& c = dialog_.Controls()[index];
  Gtk::Widget* widget = widgets_[index];
  // The previous value is restored at the end rather than false, so a Show reached during another
  // update does not end that update early.
  const bool wasUpdating = std::exchange(updating_, true);
  widget->set_sensitive(c.enabled);
  widget->set_visible(c.shown);
  const std::string text = Utf16ToUtf8(c.text);
  switch (c.desc.kind) {
    case ControlKind::Static:
      static_cast<Gtk::Label*>(widget)->set_text_with_mnemonic(MnemonicLabel(c.text));
      break;
    case ControlKind::Group:
      static_cast<Gtk::Label*>(static_cast<Gtk::Frame*>(widget)->get_label_widget())->set_text_with_mnemonic(MnemonicLabel(c.text));
      break;
    case ControlKind::Edit: {
      auto* entry = static_cast<Gtk::Entry*>(widget);
      // The text is written only when it differs, so an entry whose text the model already holds
      // keeps its cursor and emits no change.
      if (entry->get_text().raw() != text) entry->set_text(text);
      entry->set_max_length(static_cast<int>(c.textLimit));
      break;
    }
    case ControlKind::ComboBox:
    case ControlKind::EditableComboBox: {
      auto* combo = static_cast<Gtk::ComboBoxText*>(widget);
      // The list is rebuilt only when the model's entries differ from those last shown; the
      // selection is applied again right after.
      if (shownItems_[index] != c.items) {
        combo->remove_all();
        for (const auto& item : c.items) combo->append(Utf16ToUtf8(item));
        shownItems_[index] = c.items;
      }
      if (combo->get_active_row_number() != c.selection) combo->set_active(c.selection);
      if (c.desc.kind == ControlKind::EditableComboBox) {
        Gtk::Entry* entry = combo->get_entry();
        if (entry->get_text().raw() != text) entry->set_text(text);
        entry->set_max_length(static_cast<int>(c.textLimit));
      }
      break;
    }
    case ControlKind::ListBox: {
      // A list box does not scroll itself: the scrolled window holds it in a viewport.
      Gtk::Widget* child = static_cast<Gtk::ScrolledWindow*>(widget)->get_child();
      if (auto* viewport = dynamic_cast<Gtk::Viewport*>(child)) child = viewport->get_child();
      auto* list = dynamic_cast<Gtk::ListBox*>(child);
      if (!list) break;
      while (Gtk::Widget* row = list->get_first_child()) list->remove(*row);
      for (const auto& item : c.items) {
        auto* label = Gtk::make_managed<Gtk::Label>(Utf16ToUtf8(item));
        label->set_xalign(0);
        list->append(*label);
      }
      if (c.selection >= 0) list->select_row(*list->get_row_at_index(c.selection));
      break;
    }
    case ControlKind::CheckBox:
    case ControlKind::RadioButton: {
      auto* check = static_cast<Gtk::CheckButton*>(widget);
      check->set_label(MnemonicLabel(c.text));
      // Any nonzero value counts as checked.
      check->set_active(c.value != 0);
      break;
    }
    case ControlKind::PushButton: {
      auto* button = static_cast<Gtk::Button*>(widget);
      if (c.desc.flags & kOwnerDrawn) {
        // An owner-drawn button's text becomes its tooltip, and its picture is redrawn from the
        // model.
        button->set_tooltip_text(text);
        button->get_child()->queue_draw();
      } else {
        button->set_label(MnemonicLabel(c.text));
      }
      break;
    }
    case ControlKind::ScrollBar: {
      auto adjustment = static_cast<Gtk::Scrollbar*>(widget)->get_adjustment();
      // Setting upper to maximum + 10 with a page of 10 lets the value reach maximum exactly: for
      // minimum 0 and maximum 100 the range is 0..110, and the highest value is 110 - 10 = 100.
      adjustment->configure(c.value, c.minimum, c.maximum + 10, 1, 10, 10);
      break;
    }
    case ControlKind::Picture:
      widget->queue_draw();
      break;
    case ControlKind::UpDown:
      break;
  }
  updating_ = wasUpdating;
}

void DialogView::LinkLabels() {
  const auto& controls = dialog_.Controls();
  for (size_t i = 0; i < controls.size(); ++i) {
    const ControlKind kind = controls[i].desc.kind;
    if ((kind != ControlKind::Static && kind != ControlKind::Group) || !HasAccessKey(controls[i].text)) continue;
    // The target is the first focusable control after the label in dialog order: a label followed
    // by a picture and then an edit links to the edit. A label with no focusable control after it
    // gets no target.
    const auto next = std::find_if(controls.begin() + static_cast<ptrdiff_t>(i) + 1, controls.end(),
                                   [](const Control& c) { return TakesFocus(c.desc.kind); });
    if (next == controls.end()) continue;
    Gtk::Widget* target = widgets_[static_cast<size_t>(next - controls.begin())];
    // An editable combo box passes the key on to its entry, so the typed text gets the focus.
    if (auto* combo = dynamic_cast<Gtk::ComboBoxText*>(target); combo && combo->get_has_entry()) target = combo->get_entry();
    auto* label = kind == ControlKind::Static ? static_cast<Gtk::Label*>(widgets_[i])
                                              : static_cast<Gtk::Label*>(static_cast<Gtk::Frame*>(widgets_[i])->get_label_widget());
    label->set_mnemonic_widget(*target);
  }
}

Gtk::Widget* DialogView::DefaultButton() const {
  const auto& controls = dialog_.Controls();
  for (size_t i = 0; i < controls.size(); ++i) {
    // The first push button flagged kDefault wins.
    if (controls[i].desc.kind == ControlKind::PushButton && (controls[i].desc.flags & kDefault)) return widgets_[i];
  }
  return nullptr;
}

int DialogView::FocusedControl() const {
  const auto* root = area_.get_root();
  const Gtk::Widget* focus = root ? root->get_focus() : nullptr;
  // Focus usually sits in an inner widget, such as a combo box's entry or a list's row, so its
  // parents are walked until one of them is a control's widget.
  for (; focus; focus = focus->get_parent()) {
    const auto it = std::find(widgets_.begin(), widgets_.end(), focus);
    if (it != widgets_.end()) return dialog_.Controls()[static_cast<size_t>(it - widgets_.begin())].desc.id;
  }
  return 0;
}

}  // namespace marvo::dialog::gtk
