#pragma once
// What every settings page does (the page protocol): fill its controls from the working record,
// write each change back at once and mark the sheet changed, keep the user on the page while its
// settings conflict, apply, show help by context number, open the About dialog, and carry the
// named-settings group of the document pages. A page supplies the hooks below.
#include <optional>

#include "common/sheet_context.h"
#include "platform/dialog/property_sheet.h"
#include "ui/named_settings/named_settings_panel.h"
#include "ui/sheets/ui_state.h"

namespace marvo::ui {

inline constexpr int kAboutButton = 1030;
inline constexpr int kPagePreview = 1029;

// An edit's number clamped to its range; an empty field (or blanks) counts as `empty`, other text
// that is no number as nothing (the page then shows its stored value again).
std::optional<int> ClampedNumber(const dialog::Dialog& dialog, int id, int minimum, int maximum, int empty);

class SettingsPage : public dialog::PageLogic {
 public:
  // `documentPage` is the page's place among the document pages (0 Basic ... 3 Stamp), which have
  // the named-settings group; nothing for the device page.
  SettingsPage(SheetContext& context, std::optional<int> documentPage);

  void OnInit(dialog::Dialog& dialog) final;
  void OnNotify(dialog::Dialog& dialog, const dialog::Notification& n) final;
  std::optional<dialog::Image> OnDraw(dialog::Dialog& dialog, int id, dialog::Size size) override;
  void OnContextHelp(dialog::Dialog& dialog, int id) final;
  void OnSetActive(dialog::Dialog& dialog) final;
  bool OnKillActive(dialog::Dialog& dialog) final;
  bool OnApply(dialog::Dialog& dialog, bool closing) final;
  void OnReset(dialog::Dialog& dialog) final;
  void OnHelp(dialog::Dialog& dialog) final;

 protected:
  SheetContext& Context() { return context_; }
  PrintSettings& Record() { return context_.record; }
  UiState& State() { return *static_cast<UiState*>(context_.uiState); }
  bool Initialising() { return State().initialising; }
  // A control changed a setting: the record is no longer a named setting, and Apply is enabled.
  void SettingChanged(dialog::Dialog& dialog);

  // Fills the controls from the record; `creating` the first time (labels are set already).
  virtual void LoadControls(dialog::Dialog& dialog, bool creating) = 0;
  // Writes values still pending in the controls into the record (when the page is left, and before
  // a named setting is saved).
  virtual void StoreControls(dialog::Dialog&) {}
  // True keeps the user on the page (after telling why).
  virtual bool RefusesToLeave(dialog::Dialog&) { return false; }
  // The page's own work before the settings are applied.
  virtual void BeforeApply(dialog::Dialog&) {}
  virtual void ControlChanged(dialog::Dialog&, const dialog::Notification&) {}

 private:
  void Reload(dialog::Dialog& dialog);
  // The help context of a control of this page.
  uint32_t HelpContext(int control) const;

  SheetContext& context_;
  std::optional<int> documentPage_;
  std::optional<NamedSettingsPanel> panel_;
};

}  // namespace marvo::ui
