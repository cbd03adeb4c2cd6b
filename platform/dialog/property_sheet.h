#pragma once
// A property sheet: pages (each a dialog) behind tabs, with OK, Cancel, Apply and Help. This is the
// host's logic, free of any toolkit; front ends show the pages and pass the buttons and tab choices
// in. The pages learn of it through their PageLogic:
//   - a page's dialog is made when the page is first chosen (OnInit), then gets OnSetActive each time
//     it is chosen and OnKillActive each time it is left; a page that answers true keeps the user on
//     it (its settings conflict, say);
//   - Apply and OK leave the current page (kill active) and then give every page made so far
//     OnApply, with `closing` true for OK; a page that answers false keeps the sheet open on it;
//   - Cancel gives every page made so far OnReset;
//   - Help asks the current page for its help.
// A page tells the sheet that its settings changed (Dialog::SheetChanged), which enables Apply
// until the next Apply. Each page's callback hears of its creation when it is added and of its
// release when the sheet is destroyed (or the page deleted), so that the pages' owner can count them.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialog/dialog.h"

namespace marvo::dialog {

class PageLogic : public DialogLogic {
 public:
  virtual void OnSetActive(Dialog&) {}
  // True keeps the user on the page.
  virtual bool OnKillActive(Dialog&) { return false; }
  // False keeps the sheet open on this page.
  virtual bool OnApply(Dialog&, bool /*closing*/) { return true; }
  virtual void OnReset(Dialog&) {}
  virtual void OnHelp(Dialog&) {}
};

enum class PageEvent { Created, Released };

struct PageSpec {
  std::u16string title;
  const DialogLayout* layout = nullptr;
  std::function<std::unique_ptr<PageLogic>()> create;
  std::function<void(PageEvent)> callback;  // may be empty
  bool hasHelp = false;
};

enum class SheetEnd { Open, Ok, Cancel };

class PropertySheet {
 public:
  PropertySheet(std::u16string title, bool applyButton);
  // Releases every page still added, in the order they were added.
  ~PropertySheet();
  PropertySheet(const PropertySheet&) = delete;
  PropertySheet& operator=(const PropertySheet&) = delete;

  const std::u16string& Title() const { return title_; }
  void SetTitle(std::u16string title) { title_ = std::move(title); }
  bool HasApplyButton() const { return applyButton_; }
  void SetApplyButton(bool shown) { applyButton_ = shown; }

  // Adds a page (its callback hears Created) and returns a number that names it; 0 when the spec
  // has no layout or no logic.
  uintptr_t AddPage(PageSpec spec);
  // Removes a page that was added (its callback hears Released); false for an unknown number.
  bool DeletePage(uintptr_t page);
  size_t PageCount() const { return pages_.size(); }
  const std::u16string& PageTitle(size_t index) const { return pages_[index]->spec.title; }
  const DialogLayout& PageLayout(size_t index) const { return *pages_[index]->spec.layout; }
  // The page's dialog, made (and initialised) when it is first needed.
  Dialog& PageDialog(size_t index);

  // ---- what front ends call ----
  // Shows the first page. False when the sheet has no page.
  bool Open();
  // Moves to another page: the current one is left first and may keep the user. False when the
  // user stays where they are (or the index is out of range).
  bool Choose(size_t index);
  bool Apply();
  bool Ok();
  void Cancel();
  void Help();

  size_t ActiveIndex() const { return active_; }
  Dialog& ActiveDialog() { return PageDialog(active_); }
  bool ApplyEnabled() const;
  bool HelpEnabled() const;
  SheetEnd End() const { return end_; }
  bool Closed() const { return end_ != SheetEnd::Open; }

  // A page's settings changed (from Dialog::SheetChanged).
  void PageChanged(Dialog& page);

  // Follows the sheet's own state (current page, Apply, closing).
  class Observer {
   public:
    virtual ~Observer() = default;
    virtual void SheetStateChanged() = 0;
  };
  void SetObserver(Observer* observer) { observer_ = observer; }

 private:
  struct Page {
    PageSpec spec;
    std::unique_ptr<Dialog> dialog;
    bool changed = false;
  };
  PageLogic& LogicOf(Dialog& dialog);
  bool LeaveActive();
  bool ApplyAll(bool closing);
  void StateChanged();

  std::u16string title_;
  bool applyButton_;
  std::vector<std::unique_ptr<Page>> pages_;
  size_t active_ = 0;
  bool opened_ = false;
  SheetEnd end_ = SheetEnd::Open;
  Observer* observer_ = nullptr;
};

}  // namespace marvo::dialog
