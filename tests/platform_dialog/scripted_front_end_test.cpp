// The scripted front end: a script's actions reach the sheet and its dialogs, every state and
// message box comes out as a JSON line, and a bad line stops the script with its number.
#include "platform/dialog/scripted_front_end.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "platform_dialog/sheet_fixture.h"

namespace marvo::dialog {
namespace {

using Json = nlohmann::json;
using test::kFirstPage;
using test::kSecondPage;
using test::LoggedPage;

// What one scripted run leaves behind: each output line parsed as JSON, the error text, whether
// the input ran out before the sheet closed, and how the sheet ended.
struct ScriptRun {
  std::vector<Json> lines;
  std::string error;
  bool endedEarly = false;
  SheetEnd end = SheetEnd::Open;
};

// Runs a script on a two-page sheet.
ScriptRun RunScript(const std::string& script) {
  std::istringstream in(script);
  std::ostringstream out;
  ScriptedFrontEnd front(in, out);
  test::PageLog log;
  PropertySheet sheet(u"Sheet", true);
  sheet.AddPage(LoggedPage(log, kFirstPage, "A"));
  sheet.AddPage(LoggedPage(log, kSecondPage, "B"));
  ScriptRun run;
  {
    // The front end is installed only while the sheet runs. Leaving the block uninstalls it before
    // the output and the sheet's end are read.
    ScopedFrontEnd scoped(front);
    sheet.Open();
    front.RunSheet(sheet);
  }
  std::istringstream lines(out.str());
  // Each output line must be one whole JSON document; Json::parse throws on anything else and so
  // fails the test.
  for (std::string line; std::getline(lines, line);) run.lines.push_back(Json::parse(line));
  run.error = front.Error();
  run.endedEarly = front.EndedEarly();
  run.end = sheet.End();
  return run;
}

TEST(ScriptedFrontEnd, PrintsTheStateOnOpeningAndAfterEachAction) {
  // Seven lines come out: the state on opening plus one after each of the six actions. The comment
  // line and the blank line give none.
  const ScriptRun run = RunScript(
      "# comments and blank lines are skipped\n"
      "\n"
      "set 10 hello world \r\n"
      "check 11 1\n"
      "select 12 1\n"
      "page 602\n"
      "apply\n"
      "ok\n");
  EXPECT_EQ(run.error, "");
  ASSERT_EQ(run.lines.size(), 7u);
  EXPECT_EQ(run.lines[0]["dialog"], 601);
  EXPECT_EQ(run.lines[1]["controls"]["10"]["text"], "hello world ");  // the rest of the line, as typed
  EXPECT_EQ(run.lines[1]["sheet"]["apply"], true);
  EXPECT_EQ(run.lines[2]["controls"]["11"]["checked"], true);
  EXPECT_EQ(run.lines[3]["controls"]["12"]["selection"], 1);
  EXPECT_EQ(run.lines[4]["dialog"], 602);
  // Applying clears the change, so Apply is disabled again.
  EXPECT_EQ(run.lines[5]["sheet"]["apply"], false);
  EXPECT_EQ(run.lines[6]["closed"]["sheet"], "ok");
  EXPECT_EQ(run.end, SheetEnd::Ok);
}

TEST(ScriptedFrontEnd, AnswersTheNextMessageBoxElseTakesItsFirstButton) {
  // The first click 14 has no answer waiting, so its yes/no box takes its first button, yes.
  // "answer no" then sets the answer for the next box, the second click's.
  const ScriptRun run = RunScript("click 14\nanswer no\nclick 14\ncancel\n");
  EXPECT_EQ(run.error, "");
  ASSERT_EQ(run.lines.size(), 7u);
  EXPECT_EQ(run.lines[1]["messagebox"]["caption"], "Question");
  EXPECT_EQ(run.lines[1]["messagebox"]["buttons"], "yes-no");
  EXPECT_EQ(run.lines[1]["messagebox"]["answer"], "yes");
  EXPECT_EQ(run.lines[2]["controls"]["10"]["text"], "yes");
  EXPECT_EQ(run.lines[4]["messagebox"]["answer"], "no");
  EXPECT_EQ(run.lines[5]["controls"]["10"]["text"], "no");
  EXPECT_EQ(run.end, SheetEnd::Cancel);
}

TEST(ScriptedFrontEnd, ModalDialogsTakeTheActionsUntilTheyEnd) {
  // The child's OK ends it with the number typed into its edit, 42. The page then writes that
  // number back into its own edit.
  const ScriptRun run = RunScript("click 15\nset 10 42\nok\nok\n");
  EXPECT_EQ(run.error, "");
  ASSERT_EQ(run.lines.size(), 6u);
  EXPECT_EQ(run.lines[1]["dialog"], 603);  // the child opens
  EXPECT_EQ(run.lines[2]["dialog"], 603);
  EXPECT_EQ(run.lines[3]["closed"]["result"], 42);
  EXPECT_EQ(run.lines[4]["controls"]["10"]["text"], "42");  // back on the page, with the child's result
}

TEST(ScriptedFrontEnd, TheEndOfTheScriptCancelsWhatIsOpen) {
  // The script ends while the child opened by click 15 is still open. What is open is cancelled
  // down to the sheet, and the run counts as ended early.
  const ScriptRun run = RunScript("click 15\n");
  EXPECT_EQ(run.error, "");
  EXPECT_TRUE(run.endedEarly);
  EXPECT_EQ(run.end, SheetEnd::Cancel);
  EXPECT_EQ(run.lines.back()["closed"]["sheet"], "cancel");
}

TEST(ScriptedFrontEnd, BadLinesStopTheScriptWithTheirNumberAndCancel) {
  const struct {
    std::string script;
    std::string error;
  } cases[] = {
      {"frob 10\n", "line 1: unknown action 'frob'"},
      {"check 11 1\nset 99 x\n", "line 2: dialog 601 has no control 99"},
      {"set ten x\n", "line 1: 'ten' is not a control number"},
      {"click 16\n", "line 1: push button 16 is disabled"},
      {"set 11 x\n", "line 1: cannot type into check box 11"},
      {"select 12 5\n", "line 1: combo box 12 has no entry 5 (it has 2)"},
      {"check 13 0\n", "line 1: radio button 13 is unchecked by checking another radio button of its group"},
      {"check 11 2\n", "line 1: check takes 0 or 1"},
      {"page 700\n", "line 1: the sheet has no page 700"},
      {"answer maybe\n", "line 1: answer takes one of ok, cancel, yes, no"},
      {"answer ok\nclick 14\n", "line 1: the message box \"Question\" offers no ok (its buttons: yes-no)"},
      {"click 15\napply\n", "line 2: apply is an action of a property sheet, not of dialog 603"},
      {"set 10 \xff\xfe\n", "line 1: the line is not UTF-8 text"},
  };
  for (const auto& c : cases) {
    // A trailing ok is appended to each case. The bad line stops the script first, so the sheet
    // ends cancelled, and not because the input ran out.
    const ScriptRun run = RunScript(c.script + "ok\n");
    EXPECT_EQ(run.error, c.error) << c.script;
    EXPECT_EQ(run.end, SheetEnd::Cancel) << c.script;
    EXPECT_FALSE(run.endedEarly) << c.script;
  }
}

// A person cannot act on a disabled control of any kind, and neither can a script: the line is
// refused with what stopped it, and the control and the dialog's logic hear nothing.
TEST(ScriptedFrontEnd, RefusesEveryActionOnADisabledControl) {
  // One control of every kind a script can act on, each one disabled, in a dialog (604) of its
  // own.
  static constexpr ControlSpec kDisabledControls[] = {
      {20, ControlKind::Edit, 5, 5, 40, 12, {}, kDisabled},
      {21, ControlKind::EditableComboBox, 5, 20, 60, 12, {}, kDisabled},
      {22, ControlKind::ComboBox, 5, 35, 60, 12, {}, kDisabled},
      {23, ControlKind::ListBox, 5, 50, 60, 30, {}, kDisabled},
      {24, ControlKind::CheckBox, 70, 5, 60, 10, {}, kDisabled},
      {25, ControlKind::RadioButton, 70, 20, 60, 10, {}, kGroupStart | kDisabled},
      {26, ControlKind::PushButton, 70, 35, 40, 14, {}, kDisabled},
      {27, ControlKind::ScrollBar, 70, 55, 60, 10, {}, kDisabled},
  };
  static constexpr DialogLayout kDisabledDialog{604, 140, 90, {}, kDisabledControls};
  // Counts the notifications the dialog logic receives; any count above zero means a refused line
  // still reached the logic.
  class Listener : public DialogLogic {
   public:
    explicit Listener(int* heard) : heard_(heard) {}
    void OnInit(Dialog& d) override {
      // Each combo box and the list box get one entry, so "select N 0" is in range and only the
      // disabled state can refuse it.
      for (int id : {21, 22, 23}) d.AddItem(id, u"entry");
    }
    void OnNotify(Dialog&, const Notification&) override { ++*heard_; }

   private:
    int* heard_;
  };
  const struct {
    const char* line;
    const char* error;
  } cases[] = {
      {"set 20 typed", "line 1: edit 20 is disabled"},
      {"set 21 typed", "line 1: editable combo box 21 is disabled"},
      {"select 21 0", "line 1: editable combo box 21 is disabled"},
      {"select 22 0", "line 1: combo box 22 is disabled"},
      {"select 23 0", "line 1: list box 23 is disabled"},
      {"check 24 1", "line 1: check box 24 is disabled"},
      {"check 25 1", "line 1: radio button 25 is disabled"},
      {"click 26", "line 1: push button 26 is disabled"},
      {"set 27 50", "line 1: scroll bar 27 is disabled"},
  };
  // Each case gets a fresh front end, dialog and counter, so one refused line cannot affect the
  // next.
  for (const auto& c : cases) {
    std::istringstream in(std::string(c.line) + "\n");
    std::ostringstream out;
    ScriptedFrontEnd front(in, out);
    int heard = 0;
    Dialog dialog(kDisabledDialog, std::make_unique<Listener>(&heard));
    dialog.Start();
    // The dialog runs modally under the front end directly, with no sheet and no owner.
    front.RunModal(dialog, nullptr);
    EXPECT_EQ(front.Error(), c.error) << c.line;
    EXPECT_EQ(heard, 0) << c.line;
    EXPECT_EQ(dialog.Text(20), u"") << c.line;
    EXPECT_EQ(dialog.Text(21), u"") << c.line;
    // -1 means no selection; a value of 0 means the check boxes, the radio button and the scroll
    // bar did not change.
    for (int id : {21, 22, 23}) EXPECT_EQ(dialog.Selection(id), -1) << c.line;
    for (int id : {24, 25, 27}) EXPECT_EQ(dialog.Get(id).value, 0) << c.line;
  }
}

}  // namespace
}  // namespace marvo::dialog
