#pragma once
// The "Current settings" group of a document page: group 1060, the editable combo box 521 of names
// and button 262 (Save or Delete), showing the shared list of named settings.
#include <functional>

#include "platform/dialog/dialog.h"
#include "ui/named_settings/named_settings.h"

namespace marvo::ui {

inline constexpr int kNamedSettingsGroup = 1060;
inline constexpr int kNamedSettingsCombo = 521;
inline constexpr int kNamedSettingsButton = 262;

class NamedSettingsPanel {
 public:
  // `page` is the page's place among the document pages (0 Basic ... 3 Stamp).
  NamedSettingsPanel(NamedSettings& list, int page) : list_(list), page_(page) {}

  static bool Owns(int id) {
    return id == kNamedSettingsGroup || id == kNamedSettingsCombo || id == kNamedSettingsButton;
  }
  // Fills the controls when the page is made.
  void Fill(dialog::Dialog& dialog);
  // A notification of one of the group's controls. True when a named setting replaced the record,
  // so that the page shows it. `writePending` puts the page's pending control values in the record.
  bool Handle(dialog::Dialog& dialog, const dialog::Notification& n, PrintSettings& record,
              const std::function<void()>& writePending);
  // The page becomes active: takes over what other pages changed. True when the page must reload
  // its controls from the record (another page loaded a named setting).
  bool Refresh(dialog::Dialog& dialog);
  // A setting changed on the page.
  void MarkUntitled(dialog::Dialog& dialog, PrintSettings& record);

 private:
  void ShowItems(dialog::Dialog& dialog);
  void ShowState(dialog::Dialog& dialog);

  NamedSettings& list_;
  int page_;
};

}  // namespace marvo::ui
