/*
 * Carries the page protocol that the settings pages share. Each hook the dialog calls is routed to
 * the page's overrides, the named-settings panel or help. Loading runs under a Filling guard, so
 * notifications raised while controls are filled are dropped through UiState::initialising. Edits
 * write straight into the shared record. Apply and reset set the context's changed flag, which the
 * sheet's last release reads.
 */
#include "ui/sheets/settings_page.h"

#include <algorithm>

#include "ui/sheets/about_dialog.h"
#include "ui/sheets/help.h"
#include "ui/ui_pictures.h"
#include "ui/ui_text.h"

namespace marvo::ui {
namespace {

using dialog::Dialog;

constexpr uint32_t kDocumentAboutPicture = 571;
constexpr uint32_t kDeviceAboutPicture = 572;

// Marks the page as filling its controls for as long as it lives.
class Filling {
 public:
  // The previous value is restored rather than cleared, so a nested guard leaves the outer one in
  // force.
  explicit Filling(UiState& state) : state_(state), previous_(state.initialising) { state.initialising = true; }
  ~Filling() { state_.initialising = previous_; }

 private:
  UiState& state_;
  bool previous_;
};

}  // namespace

std::optional<int> ClampedNumber(const Dialog& dialog, int id, int minimum, int maximum, int empty) {
  const std::u16string& text = dialog.Text(id);
  // Blank or all-space text gives `empty` without parsing; for example, "  " with an empty value
  // of 0 gives 0.
  if (text.find_first_not_of(u' ') == std::u16string::npos) return empty;
  const auto number = dialog.Number(id);
  if (!number) return std::nullopt;
  // Clamped as long before narrowing to int; for example, 250 with the range 0..100 gives 100.
  return static_cast<int>(std::clamp<long>(*number, minimum, maximum));
}

SettingsPage::SettingsPage(SheetContext& context, std::optional<int> documentPage)
    : context_(context), documentPage_(documentPage) {
  // Only document pages get the panel. It is built from the names in the shared state, so that
  // state must exist before any page is constructed.
  if (documentPage) panel_.emplace(State().names, *documentPage);
}

void SettingsPage::OnInit(Dialog& dialog) {
  Filling filling(State());
  dialog.LoadLabels(&UiText);
  LoadControls(dialog, true);
  if (panel_) panel_->Fill(dialog);
}

void SettingsPage::Reload(Dialog& dialog) {
  {
    // The guard ends before the pictures are redrawn, so only the filling is muted.
    Filling filling(State());
    LoadControls(dialog, false);
  }
  for (const auto& c : dialog.Controls()) {
    if (c.spec.kind == dialog::ControlKind::Picture) dialog.Redraw(c.spec.id);
  }
}

void SettingsPage::OnNotify(Dialog& dialog, const dialog::Notification& n) {
  // Notifications caused by filling the controls are dropped, so they neither write into the
  // record nor mark the sheet changed.
  if (Initialising()) return;
  if (panel_ && NamedSettingsPanel::Owns(n.id)) {
    // The panel is given a way to store pending control values. When it returns true, the controls
    // are filled again from the record.
    if (panel_->Handle(dialog, n, Record(), [&] { StoreControls(dialog); })) Reload(dialog);
    return;
  }
  if (n.id == kAboutButton && n.event == dialog::Event::Clicked) {
    RunAbout(dialog);
    return;
  }
  ControlChanged(dialog, n);
}

std::optional<dialog::Image> SettingsPage::OnDraw(Dialog&, int id, dialog::Size) {
  if (id != kAboutButton) return std::nullopt;
  return UiPicture(documentPage_ ? kDocumentAboutPicture : kDeviceAboutPicture);
}

void SettingsPage::SettingChanged(Dialog& dialog) {
  if (panel_) panel_->MarkUntitled(dialog, Record());
  dialog.SheetChanged();
}

void SettingsPage::OnSetActive(Dialog& dialog) {
  if (panel_ && panel_->Refresh(dialog)) Reload(dialog);
}

bool SettingsPage::OnKillActive(Dialog& dialog) {
  // Pending values are stored first, so the page's check sees what the user typed.
  StoreControls(dialog);
  return RefusesToLeave(dialog);
}

bool SettingsPage::OnApply(Dialog& dialog, bool closing) {
  BeforeApply(dialog);
  if (closing) {
    // OK only marks the change; the apply itself happens when the last page is released. Apply
    // applies at once.
    context_.changed = kOkPressed;
  } else {
    context_.changed = kApplyPressed;
    context_.applyChanges(&context_);
  }
  return true;
}

// After Cancel, the final release finds nothing to apply.
void SettingsPage::OnReset(Dialog&) { context_.changed = kNothingToApply; }

void SettingsPage::OnHelp(Dialog& dialog) { ShowHelp(State().help, static_cast<uint32_t>(dialog.Id())); }

void SettingsPage::OnContextHelp(Dialog&, int id) { ShowHelp(State().help, HelpContext(id)); }

uint32_t SettingsPage::HelpContext(int control) const {
  // The named-settings group and the preview have one topic per document page: 2001, 2101, ... and
  // 2000, 2100, 2200; every other control (and every control of the device page) its own number.
  if (documentPage_) {
    // For example, page 2 gives base 2200: its named-settings controls get 2201 and its preview
    // 2200. Page 3 (Stamp) falls through to the control's own number for every control outside the
    // named-settings group.
    const uint32_t base = 2000 + 100 * static_cast<uint32_t>(*documentPage_);
    if (NamedSettingsPanel::Owns(control)) return base + 1;
    if (control == kPagePreview && *documentPage_ < 3) return base;
  }
  return static_cast<uint32_t>(control);
}

}  // namespace marvo::ui
