/*
 * Connects one page's name combo box and Save/Delete button to the shared NamedSettings list. Each
 * notification goes to the list, which changes the shared state. The page then redraws from the
 * list's getters rather than keeping its own copy: ShowItems rebuilds the entries, and ShowState
 * copies the selection, edit text and button state.
 */
#include "ui/named_settings/named_settings_panel.h"

namespace marvo::ui {

using dialog::Dialog;
using dialog::Event;

void NamedSettingsPanel::Fill(Dialog& dialog) {
  dialog.SetTextLimit(kNamedSettingsCombo, kMaxSettingsNameChars);
  ShowItems(dialog);
  ShowState(dialog);
  list_.TakeMarks(page_);  // a page made just now shows the list as it is
}

void NamedSettingsPanel::ShowItems(Dialog& dialog) {
  dialog.ClearItems(kNamedSettingsCombo);
  for (const auto& name : list_.Names()) dialog.AddItem(kNamedSettingsCombo, name);
}

void NamedSettingsPanel::ShowState(Dialog& dialog) {
  dialog.Select(kNamedSettingsCombo, list_.Selected());
  dialog.SetText(kNamedSettingsCombo, list_.EditText());
  dialog.SetText(kNamedSettingsButton, list_.ButtonText());
  dialog.Enable(kNamedSettingsButton, list_.ButtonEnabled());
}

bool NamedSettingsPanel::Handle(Dialog& dialog, const dialog::Notification& n, PrintSettings& record,
                                const std::function<void()>& writePending) {
  // Typing only changes which text and state the button should show, so the combo's own text and
  // selection are left as the user has them.
  if (n.id == kNamedSettingsCombo && n.event == Event::Changed) {
    list_.EditChanged(dialog.Text(kNamedSettingsCombo));
    dialog.SetText(kNamedSettingsButton, list_.ButtonText());
    dialog.Enable(kNamedSettingsButton, list_.ButtonEnabled());
    return false;
  }
  bool loaded = false;
  if (n.id == kNamedSettingsCombo && n.event == Event::SelectionChanged) {
    const size_t before = list_.Names().size();
    loaded = list_.Load(dialog.Selection(kNamedSettingsCombo), record, page_);
    // Load can change the list, so the entries are rebuilt only when its length differs and stay
    // untouched otherwise.
    if (list_.Names().size() != before) ShowItems(dialog);
  } else if (n.id == kNamedSettingsButton && n.event == Event::Clicked) {
    const bool done = list_.ButtonSaves() ? list_.Save(record, writePending, page_) : list_.Delete(record, page_);
    if (done) ShowItems(dialog);
  } else {
    return false;
  }
  ShowState(dialog);
  // Only a load reports true; a save or delete changes the list but not the values the page's
  // controls show.
  return loaded;
}

bool NamedSettingsPanel::Refresh(Dialog& dialog) {
  const int marks = list_.TakeMarks(page_);
  if (marks & kListChanged) ShowItems(dialog);
  ShowState(dialog);
  return (marks & kSelectionChanged) != 0;
}

void NamedSettingsPanel::MarkUntitled(Dialog& dialog, PrintSettings& record) {
  list_.MarkUntitled(record);
  ShowState(dialog);
}

}  // namespace marvo::ui
