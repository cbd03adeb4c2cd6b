#pragma once
// The list of named settings that every document page shows in its "Current settings" group: up to
// 50 names, machine entries (seen by every user) first, then the user's own, with "Factory Default"
// always present. The list and the state of its controls (selection, the name typed, the text and
// state of the Save/Delete button) are shared by the pages; each page shows them in its own combo
// box and button (named_settings_panel.h) and hears through its refresh marks what another page
// changed.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialog/message_box.h"
#include "ui/named_settings/named_settings_store.h"

namespace marvo::ui {

inline constexpr size_t kMaxNamedSettings = 50;
inline constexpr size_t kMaxSettingsNameChars = 63;
inline constexpr size_t kNamedSettingsPages = 4;  // Basic, Paper, Layout, Stamp

// Refresh marks of a page.
inline constexpr int kSelectionChanged = 1;
inline constexpr int kListChanged = 2;

// Asks the user through a message box.
using Ask = std::function<dialog::Answer(const dialog::MessageBoxSpec&)>;

// The record the "Factory Default" entry stores: `current` with the factory values set.
PrintSettings FactoryRecord(const PrintSettings& current, bool metric);

class NamedSettings {
 public:
  NamedSettings(NamedSettingsStore store, Ask ask);

  // Once, when the sheet opens: stores the factory record where it belongs, reads the names and
  // selects the record's setting (a record still named "DefaultSet" is the factory default).
  // False when the list cannot be prepared (no page is then shown).
  bool Prepare(PrintSettings& record, bool metric);

  const std::vector<std::u16string>& Names() const { return names_; }
  int Selected() const { return selected_; }
  const std::u16string& EditText() const { return editText_; }
  // The button's text (Save or Delete), whether it saves, and whether it may be pressed.
  const std::u16string& ButtonText() const { return saves_ ? saveText_ : deleteText_; }
  bool ButtonSaves() const { return saves_; }
  bool ButtonEnabled() const { return buttonEnabled_; }
  const std::u16string& Untitled() const { return untitled_; }
  bool IsMachineEntry(int index) const { return index >= 0 && index < machineCount_; }

  // The user typed into the name field.
  void EditChanged(std::u16string_view text);
  // A setting changed on a page: the record no longer is the named one.
  void MarkUntitled(PrintSettings& record);
  // The button pressed while it reads Save. `writePending` lets the page put the values still in
  // its controls into the record first. True when the record was stored (the list may have grown).
  bool Save(PrintSettings& record, const std::function<void()>& writePending, int page);
  // The button pressed while it reads Delete. True when the entry was deleted.
  bool Delete(PrintSettings& record, int page);
  // An entry chosen from the list: its record replaces `record` (the printer's device options
  // stay). True when a record was loaded; a failed load leaves `record` as it was.
  bool Load(int index, PrintSettings& record, int page);

  // The marks another page left for `page`, cleared.
  int TakeMarks(int page);

 private:
  void SelectByName(std::u16string_view name);
  void ShowDelete(int index);
  void MarkOthers(int page, int mark);
  void Warn(std::u16string_view captionKey, std::u16string_view textKey);
  void Remove(int index);

  NamedSettingsStore store_;
  Ask ask_;
  std::u16string factory_, untitled_, saveText_, deleteText_;
  std::vector<std::u16string> names_;
  int machineCount_ = 0;  // entries below this index are the machine store's
  bool fallback_ = false;  // the factory record lives in the fallback file
  int selected_ = 0;
  std::u16string editText_;
  bool saves_ = false;
  bool buttonEnabled_ = false;
  int marks_[kNamedSettingsPages] = {};
};

}  // namespace marvo::ui
