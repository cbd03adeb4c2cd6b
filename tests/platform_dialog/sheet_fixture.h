/*
 * Builds the pages that the property-sheet and scripted front-end tests put on a sheet. LoggedPage
 * makes a PageSpec whose create function builds a LoggingPage and whose callback logs creation and
 * release. Each LoggingPage writes every sheet event it handles into a PageLog that the test owns.
 * It reads that log's stay and refuseApply flags to answer kill active and apply. The two page
 * layouts share one control table and differ only in their dialog number. One push button on it
 * opens kChild, whose OK ends the modal with the number typed into its edit.
 */
#pragma once
// Pages for the property-sheet tests: each writes what it is told into a shared log, and can be
// told to keep the user (kill active) or refuse to apply.
#include <memory>
#include <string>
#include <vector>

#include "platform/dialog/property_sheet.h"

namespace marvo::dialog::test {

constexpr int kPageEdit = 10;
constexpr int kPageBox = 11;
constexpr int kPageCombo = 12;
constexpr int kPageRadio = 13;
constexpr int kPageAsk = 14;     // shows a yes/no box; its answer goes into the edit
constexpr int kPageChild = 15;   // opens a modal dialog
constexpr int kPageLocked = 16;  // disabled

constexpr ControlSpec kPageControls[] = {
    {kPageEdit, ControlKind::Edit, 5, 5, 40, 12, {}},
    {kPageBox, ControlKind::CheckBox, 5, 20, 60, 10, u"BOX"},
    {kPageCombo, ControlKind::ComboBox, 5, 35, 60, 12, {}},
    {kPageRadio, ControlKind::RadioButton, 5, 50, 60, 10, {}, kGroupStart},
    {kPageAsk, ControlKind::PushButton, 70, 5, 40, 14, {}},
    {kPageChild, ControlKind::PushButton, 70, 20, 40, 14, {}},
    {kPageLocked, ControlKind::PushButton, 70, 35, 40, 14, {}, kDisabled},
};
// The same controls under dialog numbers 601 and 602, so that script output can tell the two pages
// apart.
constexpr DialogLayout kFirstPage{601, 120, 80, {}, kPageControls};
constexpr DialogLayout kSecondPage{602, 120, 80, {}, kPageControls};

constexpr ControlSpec kChildControls[] = {
    {kPageEdit, ControlKind::Edit, 5, 5, 40, 12, {}},
    {IDOK, ControlKind::PushButton, 5, 20, 40, 14, {}},
};
constexpr DialogLayout kChild{603, 60, 40, {}, kChildControls};

class ChildLogic : public DialogLogic {
 public:
  void OnNotify(Dialog& d, const Notification& n) override {
    // OK ends the child with the number in its edit as the modal result. Text "42" gives 42, which
    // the page's RunModal call returns.
    if (n.id == IDOK && n.event == Event::Clicked) d.EndDialog(std::stol(std::string(d.Text(kPageEdit).begin(), d.Text(kPageEdit).end())));
  }
};

struct PageLog {
  std::vector<std::string> events;
  bool stay = false;          // kill active keeps the user
  // Makes OnApply return false, refusing the apply.
  bool refuseApply = false;
};

class LoggingPage : public PageLogic {
 public:
  LoggingPage(PageLog& log, std::string name) : log_(log), name_(std::move(name)) {}
  // Logs "gone" when the page logic is destroyed, so tests can order that against the "released"
  // callback.
  ~LoggingPage() override { Log("gone"); }
  void OnInit(Dialog& d) override {
    d.AddItem(kPageCombo, u"one");
    d.AddItem(kPageCombo, u"two");
    Log("init");
  }
  void OnNotify(Dialog& d, const Notification& n) override {
    if (n.id == kPageAsk && n.event == Event::Clicked) {
      const Answer a = d.MessageBox({u"Question", u"Really?", Buttons::YesNo, Icon::Question});
      d.SetText(kPageEdit, a == Answer::Yes ? u"yes" : u"no");
    } else if (n.id == kPageChild && n.event == Event::Clicked) {
      d.SetNumber(kPageEdit, static_cast<long>(d.RunModal(kChild, std::make_unique<ChildLogic>())));
    } else if (n.event == Event::Changed || n.event == Event::Clicked) {
      // Any other click or change marks the sheet changed, which enables Apply.
      d.SheetChanged();
    }
  }
  void OnSetActive(Dialog&) override { Log("set active"); }
  bool OnKillActive(Dialog&) override {
    Log("kill active");
    // true keeps the user on this page.
    return log_.stay;
  }
  bool OnApply(Dialog&, bool closing) override {
    Log(closing ? "apply closing" : "apply");
    return !log_.refuseApply;
  }
  void OnReset(Dialog&) override { Log("reset"); }
  void OnHelp(Dialog&) override { Log("help"); }

 private:
  void Log(const std::string& what) { log_.events.push_back(name_ + " " + what); }
  PageLog& log_;
  std::string name_;
};

inline PageSpec LoggedPage(PageLog& log, const DialogLayout& layout, std::string name) {
  PageSpec spec;
  spec.title = u"Page";
  spec.layout = &layout;
  // The lambdas hold log by reference and name by value, so log must outlive every sheet holding
  // this spec.
  spec.create = [&log, name] { return std::make_unique<LoggingPage>(log, name); };
  spec.callback = [&log, name](PageEvent e) {
    log.events.push_back(name + (e == PageEvent::Created ? " created" : " released"));
  };
  spec.hasHelp = true;
  return spec;
}

}  // namespace marvo::dialog::test
