/*
 * Keeps each page as an owned record in adding order, along with the active index, the ended state
 * and an observer that hears each visible change. A page's dialog is built lazily by PageDialog,
 * so Apply, OK and Cancel reach only pages already shown. Choose, Apply and Ok all pass through
 * LeaveActive before moving on.
 */
#include "platform/dialog/property_sheet.h"

#include <algorithm>

namespace marvo::dialog {

PropertySheet::PropertySheet(std::u16string title, bool applyButton)
    : title_(std::move(title)), applyButton_(applyButton) {}

PropertySheet::~PropertySheet() {
  // The dialogs go first: a page's owner may free what its logic uses when the page is released.
  for (auto& page : pages_) page->dialog.reset();
  for (auto& page : pages_) {
    if (page->spec.callback) page->spec.callback(PageEvent::Released);
  }
}

uintptr_t PropertySheet::AddPage(PageSpec spec) {
  if (!spec.layout || !spec.create) return 0;
  auto page = std::make_unique<Page>();
  page->spec = std::move(spec);
  // The record's address is the page's number. It stays fixed while the vector moves only the
  // pointer, and it is never 0.
  const auto id = reinterpret_cast<uintptr_t>(page.get());
  pages_.push_back(std::move(page));
  if (pages_.back()->spec.callback) pages_.back()->spec.callback(PageEvent::Created);
  return id;
}

bool PropertySheet::DeletePage(uintptr_t id) {
  const auto it = std::find_if(pages_.begin(), pages_.end(),
                               [&](const auto& page) { return reinterpret_cast<uintptr_t>(page.get()) == id; });
  if (it == pages_.end()) return false;
  std::unique_ptr<Page> page = std::move(*it);
  const size_t index = static_cast<size_t>(it - pages_.begin());
  pages_.erase(it);
  // Keeps active_ on the same page when an earlier page goes, and in range when the last goes.
  // With A,B,C and active 2, deleting A gives 1; deleting C also gives 1.
  if (active_ > index || active_ >= pages_.size()) active_ = active_ > 0 ? active_ - 1 : 0;
  page->dialog.reset();
  if (page->spec.callback) page->spec.callback(PageEvent::Released);
  StateChanged();
  return true;
}

Dialog& PropertySheet::PageDialog(size_t index) {
  Page& page = *pages_.at(index);
  if (!page.dialog) {
    // The logic comes fresh from create. SetSheet links the dialog back to this sheet, and Start
    // runs before any OnSetActive.
    page.dialog = std::make_unique<Dialog>(*page.spec.layout, page.spec.create());
    page.dialog->SetSheet(this);
    page.dialog->SetTitle(page.spec.title);
    page.dialog->Start();
  }
  return *page.dialog;
}

PageLogic& PropertySheet::LogicOf(Dialog& dialog) { return static_cast<PageLogic&>(dialog.Logic()); }

bool PropertySheet::Open() {
  // A second Open changes nothing and answers true. With no page it fails without marking the
  // sheet opened.
  if (pages_.empty() || opened_) return !pages_.empty();
  opened_ = true;
  active_ = 0;
  Dialog& first = PageDialog(0);
  LogicOf(first).OnSetActive(first);
  StateChanged();
  return true;
}

bool PropertySheet::LeaveActive() {
  Dialog& current = ActiveDialog();
  return !LogicOf(current).OnKillActive(current);
}

bool PropertySheet::Choose(size_t index) {
  if (Closed() || index >= pages_.size()) return false;
  if (index == active_) return true;
  if (!LeaveActive()) {
    StateChanged();
    return false;
  }
  active_ = index;
  Dialog& next = PageDialog(index);
  LogicOf(next).OnSetActive(next);
  StateChanged();
  return true;
}

bool PropertySheet::ApplyAll(bool closing) {
  if (!LeaveActive()) return false;
  for (size_t i = 0; i < pages_.size(); ++i) {
    Page& page = *pages_[i];
    // Pages never chosen get no OnApply. The first refusal stops the loop, leaving later pages
    // unapplied and every changed flag set.
    if (!page.dialog) continue;
    if (!LogicOf(*page.dialog).OnApply(*page.dialog, closing)) {
      // The page that refuses is shown, so the user sees why.
      if (i != active_) {
        // No OnKillActive is sent here; LeaveActive already left the old page.
        active_ = i;
        LogicOf(*page.dialog).OnSetActive(*page.dialog);
      }
      return false;
    }
  }
  for (auto& page : pages_) page->changed = false;
  return true;
}

bool PropertySheet::Apply() {
  if (Closed() || !applyButton_) return false;
  const bool applied = ApplyAll(false);
  StateChanged();
  return applied;
}

bool PropertySheet::Ok() {
  if (Closed()) return false;
  if (ApplyAll(true)) end_ = SheetEnd::Ok;
  StateChanged();
  return end_ == SheetEnd::Ok;
}

void PropertySheet::Cancel() {
  if (Closed()) return;
  for (auto& page : pages_) {
    if (page->dialog) LogicOf(*page->dialog).OnReset(*page->dialog);
  }
  end_ = SheetEnd::Cancel;
  StateChanged();
}

void PropertySheet::Help() {
  if (Closed() || !HelpEnabled()) return;
  Dialog& current = ActiveDialog();
  LogicOf(current).OnHelp(current);
}

bool PropertySheet::ApplyEnabled() const {
  // Apply is enabled only when the button is shown and some page has changed since the last full
  // apply.
  return applyButton_ && std::any_of(pages_.begin(), pages_.end(), [](const auto& page) { return page->changed; });
}

bool PropertySheet::HelpEnabled() const { return active_ < pages_.size() && pages_[active_]->spec.hasHelp; }

void PropertySheet::PageChanged(Dialog& dialog) {
  for (auto& page : pages_) {
    if (page->dialog.get() == &dialog) page->changed = true;
  }
  StateChanged();
}

void PropertySheet::StateChanged() {
  if (observer_) observer_->SheetStateChanged();
}

}  // namespace marvo::dialog
