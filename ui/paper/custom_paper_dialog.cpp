/*
 * Runs the custom paper dialog: an editable list of custom paper names, two size fields with
 * arrows, and Save, Delete and Close buttons. Each combo entry carries its table slot as item
 * data, so entries and CustomPaperTable slots stay linked even as entries are added and removed.
 * Save, Overwrite and Delete first ask the printer through the SheetContext callbacks and change
 * the table and list only when the printer accepts. Close hands the list's order back to the table
 * with Relink and reports the chosen slot through `chosen_`. `filling_` silences notifications
 * while the dialog sets its own controls.
 */
#include "ui/paper/custom_paper_dialog.h"

#include "base/error_text.h"
#include "base/last_error.h"
#include "base/utf16.h"
#include "ui/page_papers.h"
#include "ui/paper/paper_controls.h"
#include "ui/sheets/help.h"
#include "ui/sheets/settings_page.h"
#include "ui/sheets/ui_state.h"
#include "ui/ui_text.h"

namespace marvo::ui {
namespace {

using dialog::ControlKind;
using dialog::Dialog;
using dialog::Event;
using dialog::kNoId;
using namespace paper;

constexpr dialog::ControlSpec kControls[] = {
    {kNoId, ControlKind::Static, 7, 7, 120, 9, u"PAPER_CUSTOM_NAME"},
    {kCustomName, ControlKind::EditableComboBox, 7, 17, 120, 13, {}},
    {kNoId, ControlKind::Group, 7, 36, 120, 50, u"PAPER_CUSTOM_SIZE"},
    {kNoId, ControlKind::Static, 13, 51, 40, 9, u"PAPER_CUSTOM_SIZE_W"},
    {kCustomWidth, ControlKind::Edit, 55, 49, 36, 13, {}},
    {kCustomWidthArrows, ControlKind::UpDown, 91, 49, 10, 13, {}, 0, kCustomWidth},
    {kNoId, ControlKind::Static, 13, 68, 40, 9, u"PAPER_CUSTOM_SIZE_L"},
    {kCustomLength, ControlKind::Edit, 55, 66, 36, 13, {}},
    {kCustomLengthArrows, ControlKind::UpDown, 91, 66, 10, 13, {}, 0, kCustomLength},
    {kCustomSave, ControlKind::PushButton, 135, 17, 50, 14, u"PAPER_CUSTOM_BUT_SAVE"},
    {kCustomDelete, ControlKind::PushButton, 135, 35, 50, 14, u"PAPER_CUSTOM_BUT_DELETE"},
    {dialog::IDOK, ControlKind::PushButton, 135, 72, 50, 14, u"PAPER_CUSTOM_BUT_CLOSE", dialog::kDefault},
};
constexpr dialog::DialogLayout kLayout{kCustomPaperDialog, 192, 94, u"PAPER_CUSTOM_CAPTION", kControls};
static_assert(dialog::IsWellFormed(kLayout));

// Sizes in the dialog's unit, 0.1 mm; the table keeps 0.001 mm.
constexpr uint32_t kUnit = 100;
// The untitled paper is 2100 x 2970 in the dialog's 0.1 mm, kept as 210000 x 297000 in 0.001 mm.
constexpr uint32_t kUntitledWidth = 2100 * kUnit, kUntitledLength = 2970 * kUnit;

std::u16string Trimmed(const std::u16string& text) {
  const size_t first = text.find_first_not_of(u' ');
  if (first == std::u16string::npos) return {};
  // Only spaces are trimmed; for example, "  Box 1 " gives "Box 1", and a name of only spaces
  // gives an empty string, which NameAllowed refuses.
  return text.substr(first, text.find_last_not_of(u' ') - first + 1);
}

// A name a custom paper may take: not blank, and not a built-in paper's.
bool NameAllowed(const std::u16string& name) {
  const std::u16string trimmed = Trimmed(name);
  return !trimmed.empty() && !IsBuiltInPaperName(trimmed);
}

class CustomPaperDialog : public dialog::DialogLogic {
 public:
  CustomPaperDialog(SheetContext& context, CustomPaperTable& table, std::optional<int> selected, std::optional<int>& chosen)
      : context_(context), table_(table), selected_(selected), chosen_(chosen) {}

  void OnInit(Dialog& d) override {
    d.LoadLabels(&UiText);
    filling_ = true;
    // One character less than kPaperNameChars, the same cut Save applies to the trimmed name.
    d.SetTextLimit(kCustomName, kPaperNameChars - 1);
    for (int slot : table_.Listed()) d.AddItem(kCustomName, table_.At(slot).name, slot);
    d.SetRange(kCustomWidthArrows, kCustomWidthMin, kCustomWidthMax);
    d.SetRange(kCustomLengthArrows, kCustomLengthMin, kCustomLengthMax);
    d.SetTextLimit(kCustomWidth, 4);
    d.SetTextLimit(kCustomLength, 4);
    // A selected slot that is not among the listed entries gives -1, and the untitled paper is
    // shown instead.
    const int entry = selected_ ? EntryOfSlot(d, *selected_) : -1;
    if (entry >= 0) {
      d.Select(kCustomName, entry);
      ShowSize(d, table_.At(*selected_).width, table_.At(*selected_).length);
    } else {
      ShowUntitled(d);
    }
    d.Enable(kCustomSave, NameAllowed(d.Text(kCustomName)));
    d.Enable(kCustomDelete, d.ItemCount(kCustomName) > 0);
    filling_ = false;
  }

  void OnNotify(Dialog& d, const dialog::Notification& n) override {
    if (filling_) return;
    switch (n.id) {
      case kCustomName:
        if (n.event == Event::Changed) {
          d.Enable(kCustomSave, NameAllowed(d.Text(kCustomName)));
          // Typed text may no longer name the entry shown, so Delete stays off until an entry is
          // chosen from the list again.
          d.Enable(kCustomDelete, false);
        } else if (n.event == Event::SelectionChanged) {
          NameChosen(d);
        }
        break;
      case kCustomWidth:
        SizeEvent(d, n.event, kCustomWidth, kCustomWidthArrows, kCustomWidthMin, kCustomWidthMax, width_);
        break;
      case kCustomLength:
        SizeEvent(d, n.event, kCustomLength, kCustomLengthArrows, kCustomLengthMin, kCustomLengthMax, length_);
        break;
      case kCustomSave:
        if (n.event == Event::Clicked) Save(d);
        break;
      case kCustomDelete:
        if (n.event == Event::Clicked) Delete(d);
        break;
      case dialog::IDOK:
      case dialog::IDCANCEL:
        if (n.event == Event::Clicked) Close(d, n.id);
        break;
      default:
        break;
    }
  }

 private:
  static int EntryOfSlot(const Dialog& d, int slot) {
    for (int i = 0; i < d.ItemCount(kCustomName); ++i) {
      if (d.ItemData(kCustomName, i) == slot) return i;
    }
    return -1;
  }
  int SlotOf(const Dialog& d, int entry) const { return static_cast<int>(d.ItemData(kCustomName, entry)); }

  // Shows a size and keeps it as the paper being edited.
  void ShowSize(Dialog& d, uint32_t width, uint32_t length) {
    // The previous value is restored rather than cleared, because OnInit calls this while
    // `filling_` is already true.
    const bool filling = filling_;
    filling_ = true;  // showing the numbers is no typing
    d.SetNumber(kCustomWidth, width / kUnit);
    d.SetPosition(kCustomWidthArrows, static_cast<int>(width / kUnit));
    d.SetNumber(kCustomLength, length / kUnit);
    d.SetPosition(kCustomLengthArrows, static_cast<int>(length / kUnit));
    filling_ = filling;
    width_ = width;
    length_ = length;
  }

  void ShowUntitled(Dialog& d) {
    d.Select(kCustomName, -1);
    d.SetText(kCustomName, UiText(u"PAPER_CUSTOM_NAME_UNTITLED"));
    ShowSize(d, kUntitledWidth, kUntitledLength);
  }

  void NameChosen(Dialog& d) {
    const int entry = d.Selection(kCustomName);
    if (entry < 0) return;
    const CustomPaper& paper = table_.At(SlotOf(d, entry));
    ShowSize(d, paper.width, paper.length);
    const bool allowed = NameAllowed(paper.name);
    d.Enable(kCustomSave, allowed);
    d.Enable(kCustomDelete, allowed);
  }

  // Every change of a size field keeps the number clamped to its range (an empty field counts as
  // the smallest); leaving the field shows the kept number again.
  void SizeEvent(Dialog& d, Event event, int edit, int arrows, int minimum, int maximum, uint32_t& kept) {
    if (event == Event::FocusLost) {
      d.SetNumber(edit, kept / kUnit);
      return;
    }
    if (event != Event::Changed) return;
    // For example, typing "50" in the width field keeps 750 (75000 in 0.001 mm) and moves the
    // arrows to 750; the field still shows "50" until it loses focus.
    const auto value = ClampedNumber(d, edit, minimum, maximum, minimum);
    if (!value) {
      d.SetNumber(edit, kept / kUnit);  // no number: the kept one again
      return;
    }
    // The kept value is what Save and Overwrite send, not the field's text.
    kept = static_cast<uint32_t>(*value) * kUnit;
    d.SetPosition(arrows, *value);
  }

  // The printer refused a change: nothing changes in the list either, and the user learns why.
  void Refused(Dialog& d, std::u16string_view what) {
    const uint32_t error = GetLastError();
    // The message is `what`, then the text of the last system error, then a full stop. It must be
    // built before any other call that could change the last error.
    d.MessageBox({UiText(u"PAPER_CUSTOM_CAPTION"),
                  std::u16string(what) + Utf8ToUtf16(ErrorText(error)) + u".", dialog::Buttons::Ok, dialog::Icon::Error});
  }

  void Save(Dialog& d) {
    // The name is trimmed before it is cut, and the cut result is checked again, since cutting can
    // end on spaces only if the whole name was blank.
    const std::u16string name = Trimmed(d.Text(kCustomName)).substr(0, kPaperNameChars - 1);
    if (!NameAllowed(name)) return;
    // Saving under a listed name becomes an overwrite of that entry's slot after confirmation,
    // never a second entry.
    const int listed = d.FindItem(kCustomName, name);
    if (listed >= 0) {
      Overwrite(d, SlotOf(d, listed));
      return;
    }
    // The count of listed entries is checked before the printer is asked, so a 21st paper never
    // reaches addCustomPaper.
    if (static_cast<size_t>(d.ItemCount(kCustomName)) >= kMaxCustomPapers) {
      d.MessageBox({UiText(u"PAPER_CUSTOM_WARNING_TITLE_2"), UiText(u"PAPER_CUSTOM_WARNING_TEXT_2"), dialog::Buttons::Ok,
                    dialog::Icon::Warning});
      return;
    }
    CustomPaper paper{name, width_, length_, 0};
    CustomPaperExchange exchange = ToExchange(paper);
    uint32_t code = 0;
    // The printer assigns the new paper's code; the table changes only after the printer accepts.
    if (!context_.addCustomPaper(context_.printer, &exchange, &code)) {
      Refused(d, u"The custom paper could not be saved: ");
      return;
    }
    paper.code = static_cast<uint16_t>(code);
    const auto slot = table_.AddUnlinked(paper);
    if (!slot) return;  // cannot happen: fewer than 20 are listed, so a slot is free
    // AddItem returns the new entry's index, which is selected at once with the slot as its data.
    d.Select(kCustomName, d.AddItem(kCustomName, name, *slot));
    d.Enable(kCustomDelete, true);
  }

  void Overwrite(Dialog& d, int slot) {
    const dialog::Answer answer = d.MessageBox({UiText(u"PAPER_CUSTOM_WARNING_TITLE_1"), UiText(u"PAPER_CUSTOM_WARNING_TEXT_1"),
                                                dialog::Buttons::YesNo, dialog::Icon::Question});
    if (answer != dialog::Answer::Yes) return;
    // A copy is changed and sent first; the table slot is replaced only after the printer accepts
    // it.
    CustomPaper paper = table_.At(slot);
    paper.width = width_;
    paper.length = length_;
    const CustomPaperExchange exchange = ToExchange(paper);
    if (!context_.updateCustomPaper(context_.printer, &exchange)) {
      Refused(d, u"The custom paper could not be changed: ");
      return;
    }
    table_.At(slot) = paper;
    d.Select(kCustomName, EntryOfSlot(d, slot));
    d.Enable(kCustomDelete, false);
  }

  void Delete(Dialog& d) {
    // The entry is found by the text in the field, so Delete works on the listed paper named there
    // even when no entry is selected.
    const int entry = d.FindItem(kCustomName, d.Text(kCustomName));
    if (entry < 0) return;
    const int slot = SlotOf(d, entry);
    const CustomPaperExchange exchange = ToExchange(table_.At(slot));
    if (!context_.deleteCustomPaper(context_.printer, &exchange)) {
      Refused(d, u"The custom paper could not be deleted: ");
      return;
    }
    // The slot is freed before the entry is removed, and both happen only after the printer
    // accepted the deletion.
    table_.Free(slot);
    d.RemoveItem(kCustomName, entry);
    if (d.ItemCount(kCustomName) == 0) {
      ShowUntitled(d);
      d.Enable(kCustomSave, NameAllowed(d.Text(kCustomName)));
      d.Enable(kCustomDelete, false);
      return;
    }
    // The entry above the deleted one is selected; for example, deleting entry 3 selects entry 2,
    // and deleting entry 0 selects the new entry 0. NameChosen then shows its size and sets both
    // buttons.
    d.Select(kCustomName, entry > 0 ? entry - 1 : 0);
    NameChosen(d);
  }

  void Close(Dialog& d, int button) {
    std::vector<int> order;
    // Relink receives the slots in list order, so papers added during this dialog take the places
    // they hold in the combo box.
    for (int i = 0; i < d.ItemCount(kCustomName); ++i) order.push_back(SlotOf(d, i));
    table_.Relink(order);
    // The entry chosen, or the listed paper whose name stands in the field.
    int entry = d.Selection(kCustomName);
    if (entry < 0) entry = d.FindItem(kCustomName, d.Text(kCustomName));
    // Nothing is chosen when the field holds a name that is not listed, such as the untitled text.
    chosen_ = entry >= 0 ? std::optional(SlotOf(d, entry)) : std::nullopt;
    d.EndDialog(button);
  }

  // F1 anywhere in the dialog: its own topic, as a page's help button shows the page's.
  void OnContextHelp(Dialog& d, int) override {
    // The help topic is the dialog's own id; without a UI state no help is shown.
    if (const auto* state = static_cast<const UiState*>(context_.uiState)) ShowHelp(state->help, static_cast<uint32_t>(d.Id()));
  }

  SheetContext& context_;
  CustomPaperTable& table_;
  std::optional<int> selected_;
  std::optional<int>& chosen_;
  uint32_t width_ = kUntitledWidth, length_ = kUntitledLength;  // the paper being edited, 0.001 mm
  bool filling_ = false;
};

}  // namespace

const dialog::DialogLayout& CustomPaperLayout() { return kLayout; }

// The selected slot is copied, while `chosen` is written by reference when the dialog closes, so
// it must outlive the dialog.
std::unique_ptr<dialog::DialogLogic> CreateCustomPaperDialog(SheetContext& context, CustomPaperTable& table,
                                                             std::optional<int> selected, std::optional<int>& chosen) {
  return std::make_unique<CustomPaperDialog>(context, table, selected, chosen);
}

}  // namespace marvo::ui
