/*
 * Implements the dialog model: Control records built from the layout, setters that tell the
 * observer about each change, and User* entry points that check whether a control is usable before
 * notifying the logic. Notifications reach the logic only once Start has run. Lookups by id throw
 * for unknown controls, except in Has and Usable. RunModal hands a child dialog to the current
 * front end and returns the value it was ended with.
 */
#include "platform/dialog/dialog.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "base/utf16.h"
#include "platform/dialog/front_end.h"
#include "platform/dialog/property_sheet.h"

namespace marvo::dialog {
namespace {

// The kinds that take typed text.
bool IsEditField(ControlKind kind) { return kind == ControlKind::Edit || kind == ControlKind::EditableComboBox; }
bool IsList(ControlKind kind) {
  return kind == ControlKind::ComboBox || kind == ControlKind::EditableComboBox || kind == ControlKind::ListBox;
}
// These controls get their image from the logic's OnDraw instead of from text.
bool Draws(const ControlSpec& desc) {
  return desc.kind == ControlKind::Picture || (desc.kind == ControlKind::PushButton && (desc.flags & kOwnerDrawn));
}

}  // namespace

// A null logic is replaced by a DialogLogic that does nothing. Only a reference to the layout is
// kept, so the layout must outlive the dialog.
Dialog::Dialog(const DialogLayout& layout, std::unique_ptr<DialogLogic> logic)
    : layout_(layout), logic_(logic ? std::move(logic) : std::make_unique<DialogLogic>()) {
  controls_.reserve(layout.controls.size());
  for (const ControlSpec& desc : layout.controls) {
    Control c;
    c.desc = desc;
    c.enabled = !(desc.flags & kDisabled);
    c.shown = !(desc.flags & kHidden);
    controls_.push_back(std::move(c));
  }
}

Dialog::~Dialog() = default;

void Dialog::SetTitle(std::u16string title) {
  title_ = std::move(title);
  if (observer_) observer_->TitleChanged();
}

void Dialog::LoadLabels(const std::function<std::u16string(std::u16string_view)>& text) {
  // Controls without a label key keep their current text.
  if (!layout_.titleKey.empty()) SetTitle(text(layout_.titleKey));
  for (Control& c : controls_) {
    if (c.desc.labelKey.empty()) continue;
    c.text = text(c.desc.labelKey);
    if (observer_) observer_->ControlChanged(c.desc.id);
  }
}

bool Dialog::Has(int id) const {
  // kNoId never counts as a control, even if the layout uses it.
  return id != kNoId && std::any_of(controls_.begin(), controls_.end(), [&](const Control& c) { return c.desc.id == id; });
}

const Control& Dialog::Get(int id) const {
  // A linear search that takes the first control with this id.
  const auto it = std::find_if(controls_.begin(), controls_.end(), [&](const Control& c) { return c.desc.id == id; });
  if (id == kNoId || it == controls_.end()) {
    throw std::out_of_range("dialog " + std::to_string(Id()) + " has no control " + std::to_string(id));
  }
  return *it;
}

// Shares Get's lookup and its throw; the control belongs to this non-const dialog's vector.
Control& Dialog::Mutable(int id) { return const_cast<Control&>(Get(id)); }

void Dialog::Changed(int id) {
  if (observer_) observer_->ControlChanged(id);
}

void Dialog::Notify(int id, Event event) {
  // Program changes made before Start stay silent to the logic.
  if (!started_) return;
  logic_->OnNotify(*this, Notification{id, event});
}

void Dialog::SetText(int id, std::u16string_view text) {
  Control& c = Mutable(id);
  if (c.text == text) return;
  c.text = std::u16string(text);
  Changed(id);
  // Setting an edit's text tells the logic, as typing does; a combo box's field does not.
  if (c.desc.kind == ControlKind::Edit) Notify(id, Event::Changed);
}

std::optional<long> Dialog::Number(int id) const {
  const std::string text = Utf16ToUtf8(Text(id));
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  const size_t last = text.find_last_not_of(' ');
  long value = 0;
  const char* begin = text.data() + first;
  const char* end = text.data() + last + 1;
  const auto [at, error] = std::from_chars(begin, end, value);
  if (error != std::errc() || at != end) return std::nullopt;
  return value;
}

void Dialog::SetNumber(int id, long number) { SetText(id, Utf8ToUtf16(std::to_string(number))); }

// Only stored here; the current text is not shortened.
void Dialog::SetTextLimit(int id, size_t characters) { Mutable(id).textLimit = characters; }

void Dialog::SetChecked(int id, bool checked) {
  Control& c = Mutable(id);
  if (c.value == (checked ? 1 : 0)) return;
  c.value = checked ? 1 : 0;
  Changed(id);
}

void Dialog::CheckRadio(int id) {
  // The group: the run of radio buttons around this one, from the one that starts it.
  const auto self = std::find_if(controls_.begin(), controls_.end(), [&](const Control& c) { return c.desc.id == id; });
  // A control that is not a radio button is simply checked; an unknown id throws from SetChecked.
  if (self == controls_.end() || self->desc.kind != ControlKind::RadioButton) {
    SetChecked(id, true);
    return;
  }
  auto first = self;
  // Walks back to the group's first button: a kGroupStart button, the first control, or a button
  // whose predecessor is not a radio button.
  while (!(first->desc.flags & kGroupStart) && first != controls_.begin() &&
         std::prev(first)->desc.kind == ControlKind::RadioButton) {
    --first;
  }
  // Example: radios A (group start), B, C, then D (group start); CheckRadio(C) unchecks A and B,
  // checks C and stops at D.
  for (auto it = first; it != controls_.end() && it->desc.kind == ControlKind::RadioButton; ++it) {
    if (it != first && (it->desc.flags & kGroupStart)) break;
    SetChecked(it->desc.id, it == self);
  }
}

void Dialog::SetRange(int id, int minimum, int maximum) {
  Control& c = Mutable(id);
  c.minimum = minimum;
  c.maximum = maximum;
  // The range may be reversed: SetRange(id, 10, 1) with value 50 clamps it to 10. The observer
  // hears of it even when nothing moved.
  c.value = std::clamp(c.value, std::min(minimum, maximum), std::max(minimum, maximum));
  Changed(id);
}

void Dialog::SetPosition(int id, int position) {
  Control& c = Mutable(id);
  // With range 1 to 10, position 15 becomes 10.
  const int clamped = std::clamp(position, std::min(c.minimum, c.maximum), std::max(c.minimum, c.maximum));
  if (c.value == clamped) return;
  c.value = clamped;
  Changed(id);
}

void Dialog::ClearItems(int id) {
  Control& c = Mutable(id);
  c.items.clear();
  c.itemData.clear();
  c.selection = -1;
  Changed(id);
}

int Dialog::AddItem(int id, std::u16string_view text, intptr_t data) {
  Control& c = Mutable(id);
  c.items.emplace_back(text);
  c.itemData.push_back(data);
  Changed(id);
  return static_cast<int>(c.items.size()) - 1;
}

void Dialog::RemoveItem(int id, int index) {
  Control& c = Mutable(id);
  if (index < 0 || index >= static_cast<int>(c.items.size())) return;
  c.items.erase(c.items.begin() + index);
  c.itemData.erase(c.itemData.begin() + index);
  // Removing the selected entry clears the selection; removing an earlier one shifts it down, so
  // selection 3 becomes 2 after removing index 1. Out-of-range indexes are ignored.
  if (c.selection == index) {
    c.selection = -1;
  } else if (c.selection > index) {
    --c.selection;
  }
  Changed(id);
}

// at() throws std::out_of_range for a bad index.
const std::u16string& Dialog::Item(int id, int index) const { return Get(id).items.at(static_cast<size_t>(index)); }

intptr_t Dialog::ItemData(int id, int index) const { return Get(id).itemData.at(static_cast<size_t>(index)); }

void Dialog::Select(int id, int index) {
  Control& c = Mutable(id);
  // An out-of-range index selects nothing. The combo box's text is copied without a Changed
  // notification to the logic.
  c.selection = index >= 0 && index < static_cast<int>(c.items.size()) ? index : -1;
  if (c.desc.kind == ControlKind::EditableComboBox && c.selection >= 0) c.text = c.items[static_cast<size_t>(index)];
  Changed(id);
}

int Dialog::FindItem(int id, std::u16string_view text) const {
  const auto& items = Get(id).items;
  // Exact, case-sensitive comparison; the first match wins.
  const auto it = std::find(items.begin(), items.end(), text);
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

void Dialog::Enable(int id, bool enabled) {
  Control& c = Mutable(id);
  if (c.enabled == enabled) return;
  c.enabled = enabled;
  Changed(id);
}

void Dialog::Show(int id, bool shown) {
  Control& c = Mutable(id);
  if (c.shown == shown) return;
  c.shown = shown;
  Changed(id);
}

Size Dialog::PixelSizeOf(int id) const {
  // The size comes from the layout's rectangle, not from any state changed at run time.
  const Rect r = PixelRect(Get(id).desc);
  return {r.width, r.height};
}

void Dialog::Redraw(int id) {
  if (!started_) return;
  // When OnDraw returns nothing, the picture stays as it was and the observer is not told.
  if (auto picture = logic_->OnDraw(*this, id, PixelSizeOf(id))) {
    Mutable(id).picture = std::move(*picture);
    Changed(id);
  }
}

Answer Dialog::MessageBox(const MessageBoxSpec& box) { return ShowMessageBox(box, this); }

intptr_t Dialog::RunModal(const DialogLayout& layout, std::unique_ptr<DialogLogic> logic) {
  FrontEnd* frontEnd = CurrentFrontEnd();
  if (!frontEnd) throw std::logic_error("no front end shows dialog " + std::to_string(layout.id));
  // The child runs in this call's scope and is destroyed when it returns.
  Dialog child(layout, std::move(logic));
  child.Start();
  // A child whose OnInit already ended it is never shown; one that is never ended returns 0.
  if (!child.Ended()) frontEnd->RunModal(child, this);
  return child.Result();
}

// Can be called more than once; the last result wins.
void Dialog::EndDialog(intptr_t result) {
  ended_ = true;
  result_ = result;
  if (observer_) observer_->DialogEnded();
}

void Dialog::SheetChanged() {
  // Does nothing for a dialog that is not a sheet page.
  if (sheet_) sheet_->PageChanged(*this);
}

void Dialog::Start() {
  if (started_) return;
  // started_ is set before OnInit, so an edit's SetText made during OnInit already notifies the
  // logic.
  started_ = true;
  logic_->OnInit(*this);
  // Owner-drawn controls are drawn after OnInit, so their pictures reflect the filled controls.
  for (const Control& c : controls_) {
    if (Draws(c.desc)) Redraw(c.desc.id);
  }
}

bool Dialog::Usable(int id) const {
  // An unknown id is unusable rather than throwing.
  if (!Has(id)) return false;
  const Control& c = Get(id);
  return c.enabled && c.shown;
}

bool Dialog::UserType(int id, std::u16string_view text) {
  if (!Usable(id) || !IsEditField(Get(id).desc.kind)) return false;
  Control& c = Mutable(id);
  // Typing the same text counts as done but notifies nothing.
  if (c.text == text) return true;
  c.text = std::u16string(text);
  // Typed text no longer matches a chosen entry, so the selection is dropped.
  if (c.desc.kind == ControlKind::EditableComboBox) c.selection = -1;
  Changed(id);
  Notify(id, Event::Changed);
  return true;
}

bool Dialog::UserLeave(int id) {
  // Checks Has, not Usable, so leaving a disabled or hidden edit still notifies FocusLost.
  if (!Has(id) || !IsEditField(Get(id).desc.kind)) return false;
  Notify(id, Event::FocusLost);
  return true;
}

bool Dialog::UserSelect(int id, int index) {
  if (!Usable(id) || !IsList(Get(id).desc.kind)) return false;
  // Choosing the already selected entry still notifies SelectionChanged.
  if (index < 0 || index >= ItemCount(id)) return false;
  Select(id, index);
  Notify(id, Event::SelectionChanged);
  return true;
}

bool Dialog::UserCheck(int id, bool checked) {
  if (!Usable(id)) return false;
  const ControlKind kind = Get(id).desc.kind;
  if (kind == ControlKind::RadioButton) {
    if (!checked) return false;  // a radio button is unchecked by checking another
    // Checking an already checked box or button succeeds without a notification.
    if (Checked(id)) return true;
    CheckRadio(id);
  } else if (kind == ControlKind::CheckBox) {
    if (Checked(id) == checked) return true;
    SetChecked(id, checked);
  } else {
    return false;
  }
  Notify(id, Event::Clicked);
  return true;
}

bool Dialog::UserClick(int id) {
  if (!Usable(id) || Get(id).desc.kind != ControlKind::PushButton) return false;
  Notify(id, Event::Clicked);
  return true;
}

bool Dialog::UserSpin(int id, int steps) {
  // The arrows change the number their edit shows: not while a person could not change it either.
  if (!Usable(id) || Get(id).desc.kind != ControlKind::UpDown || !Usable(Get(id).desc.buddy)) return false;
  const Control& c = Get(id);
  // The arrows step the number the edit shows, as the user may have typed over it.
  const int from = static_cast<int>(Number(c.desc.buddy).value_or(c.value));
  const int lo = std::min(c.minimum, c.maximum), hi = std::max(c.minimum, c.maximum);
  // In a reversed range the up arrow lowers the number: range 10 to 0, edit "5", one step gives 5
  // + 1 × -1 = 4.
  const int direction = c.minimum <= c.maximum ? 1 : -1;
  SetPosition(id, std::clamp(from + steps * direction, lo, hi));
  // Writes the clamped value back to the edit; if the text changes, SetText tells the logic about
  // it as Changed.
  SetNumber(c.desc.buddy, Position(id));
  return true;
}

bool Dialog::UserScroll(int id, ScrollCode code, int position) {
  if (!Usable(id) || Get(id).desc.kind != ControlKind::ScrollBar) return false;
  // Before Start the scroll is accepted but nobody is told.
  if (!started_) return true;
  logic_->OnNotify(*this, Notification{id, Event::Scrolled, code, position});
  return true;
}

void Dialog::UserClose() {
  // Logic that ended the dialog in response to Cancel keeps its own result; otherwise the dialog
  // ends with IDCANCEL.
  if (started_ && (!Has(IDCANCEL) || Usable(IDCANCEL))) logic_->OnNotify(*this, Notification{IDCANCEL, Event::Clicked});
  if (!ended_) EndDialog(IDCANCEL);
}

void Dialog::UserHelp(int id) {
  // The id is passed on as given, even when no such control exists.
  if (started_) logic_->OnContextHelp(*this, id);
}

}  // namespace marvo::dialog
