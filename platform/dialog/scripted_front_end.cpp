/*
 * Drives dialogs from a line-based script. Next reads and splits each action; RunModal and
 * RunSheet handle their own verbs and pass the rest to RunOnDialog; each step is echoed as JSON on
 * the output stream. Answer and file lines are queued when read and consumed by the next message
 * box or file picker, so they come before the action that opens it. The first failure is kept in
 * error_ with its line, after which Next reads nothing more and the open dialog or sheet is
 * cancelled.
 */
#include "platform/dialog/scripted_front_end.h"

#include <charconv>
#include <vector>

#include "base/utf16.h"
#include "platform/dialog/dialog_json.h"
#include "platform/dialog/property_sheet.h"

namespace marvo::dialog {

struct ScriptedFrontEnd::Action {
  std::string verb;
  std::vector<std::string> words;  // after the verb, split at blanks
  std::string rest;                // everything after the verb and one blank
  std::string tail;                // everything after the first word and one blank (set's text)
};

namespace {

// Accepts only a whole, non-empty word: "12" gives 12, "-3" gives -3, while "12a", "" and values
// beyond long give nothing.
std::optional<long> ParseNumber(std::string_view word) {
  long value = 0;
  const auto [at, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (word.empty() || error != std::errc() || at != word.data() + word.size()) return std::nullopt;
  return value;
}

// Only spaces separate words and runs make no empty word: "  1  ab " gives "1" and "ab".
std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < text.size()) {
    const size_t start = text.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    const size_t end = std::min(text.find(' ', start), text.size());
    words.emplace_back(text.substr(start, end - start));
    at = end;
  }
  return words;
}

}  // namespace

ScriptedFrontEnd::ScriptedFrontEnd(std::istream& script, std::ostream& out) : script_(script), out_(out) {}

bool ScriptedFrontEnd::Fail(const std::string& message) {
  if (error_.empty()) error_ = "line " + std::to_string(line_) + ": " + message;
  return false;
}

bool ScriptedFrontEnd::Next(Action& action) {
  if (!error_.empty()) return false;
  std::string text;
  while (std::getline(script_, text)) {
    ++line_;
    // A trailing carriage return is dropped so that CRLF scripts read the same.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const size_t first = text.find_first_not_of(" \t");
    // Blank and comment lines still advance line_, so error lines match the file.
    if (first == std::string::npos || text[first] == '#') continue;
    if (!IsValidUtf8(text)) return Fail("the line is not UTF-8 text");
    const size_t verbEnd = std::min(text.find(' ', first), text.size());
    action.verb = text.substr(first, verbEnd - first);
    action.rest = verbEnd < text.size() ? text.substr(verbEnd + 1) : std::string();
    action.words = SplitWords(action.rest);
    const size_t wordStart = action.rest.find_first_not_of(' ');
    const size_t wordEnd = wordStart == std::string::npos ? std::string::npos : action.rest.find(' ', wordStart);
    // For "set 5  a b", rest is "5  a b", words are "5","a","b" and tail is " a b": only one blank
    // after the ID is dropped.
    action.tail = wordEnd == std::string::npos ? std::string() : action.rest.substr(wordEnd + 1);
    // Answer and file lines are queued as soon as they are read and are still returned as actions,
    // which RunOnDialog accepts without doing anything.
    if (action.verb == "answer") {
      Answer answer{};
      if (action.words.size() != 1 || !ParseAnswer(action.words[0], answer)) {
        return Fail("answer takes one of ok, cancel, yes, no");
      }
      answers_.push_back({answer, line_});
    }
    if (action.verb == "file") {
      if (action.rest.empty()) return Fail("file needs the path of the file to pick");
      files_.emplace_back(action.rest);
    }
    return true;
  }
  return false;
}

void ScriptedFrontEnd::Print(Dialog& dialog) { out_ << DialogStateJson(dialog) << '\n' << std::flush; }

Answer ScriptedFrontEnd::ShowMessageBox(const MessageBoxSpec& box, Dialog* /*owner*/) {
  // With nothing queued, or with a queued answer the box does not offer, the box gets its default
  // answer.
  Answer answer = DefaultAnswer(box.buttons);
  if (!answers_.empty()) {
    const QueuedAnswer queued = answers_.front();
    answers_.pop_front();
    if (Offers(box.buttons, queued.answer)) {
      answer = queued.answer;
    } else {
      // The error names the line that queued the answer, not the line now being read, so line_ is
      // swapped around the Fail.
      const int current = line_;
      line_ = queued.line;
      Fail("the message box \"" + Utf16ToUtf8(box.caption) + "\" offers no " + std::string(AnswerName(queued.answer)) +
           " (its buttons: " + std::string(ButtonsName(box.buttons)) + ")");
      line_ = current;
    }
  }
  out_ << MessageBoxJson(box, answer) << '\n' << std::flush;
  return answer;
}

std::optional<std::filesystem::path> ScriptedFrontEnd::ChooseOpenFile(const OpenFileSpec&, Dialog*) {
  if (files_.empty()) return std::nullopt;
  std::filesystem::path file = files_.front();
  files_.pop_front();
  return file;
}

bool ScriptedFrontEnd::RunOnDialog(Dialog& dialog, const Action& a) {
  if (a.verb == "answer" || a.verb == "file") return true;
  const bool known = a.verb == "set" || a.verb == "select" || a.verb == "check" || a.verb == "click" || a.verb == "help";
  if (!known) return Fail("unknown action '" + a.verb + "'");
  if (a.words.empty()) return Fail(a.verb + " needs a control number");
  const auto id = ParseNumber(a.words[0]);
  if (!id) return Fail("'" + a.words[0] + "' is not a control number");
  if (!dialog.Has(static_cast<int>(*id))) {
    return Fail("dialog " + std::to_string(dialog.Id()) + " has no control " + a.words[0]);
  }
  const int control = static_cast<int>(*id);
  // Help works on any existing control; the hidden and disabled checks below apply only to the
  // other verbs.
  if (a.verb == "help") {
    dialog.UserHelp(control);
    return true;
  }
  const Control& c = dialog.Get(control);
  const std::string name = std::string(KindWords(c.desc.kind)) + " " + a.words[0];
  if (!c.shown) return Fail(name + " is hidden");
  if (!c.enabled) return Fail(name + " is disabled");

  if (a.verb == "set") {
    const std::string& text = a.tail;
    if (c.desc.kind == ControlKind::ScrollBar) {
      const auto position = ParseNumber(text);
      if (!position) return Fail("a scroll bar is set to a number, not '" + text + "'");
      const int to = static_cast<int>(*position);
      // A scroll bar replays a drag: Track, Position and End, in that order, all at the same
      // value.
      for (ScrollCode code : {ScrollCode::Track, ScrollCode::Position, ScrollCode::End}) dialog.UserScroll(control, code, to);
      return true;
    }
    if (!dialog.UserType(control, Utf8ToUtf16(text))) return Fail("cannot type into " + name);
    dialog.UserLeave(control);
    return true;
  }
  // The word count is checked only past set, which takes any text. Click takes the ID alone;
  // select and check take the ID and one number.
  if (a.words.size() != (a.verb == "click" ? 1u : 2u)) return Fail("wrong number of words for " + a.verb);
  // The "|| Fail" form answers true on success and records the error otherwise.
  if (a.verb == "click") return dialog.UserClick(control) || Fail("cannot click " + name);
  const auto number = ParseNumber(a.words[1]);
  if (!number) return Fail("'" + a.words[1] + "' is not a number");
  if (a.verb == "select") {
    if (*number < 0 || *number >= dialog.ItemCount(control)) {
      return Fail(name + " has no entry " + a.words[1] + " (it has " + std::to_string(dialog.ItemCount(control)) + ")");
    }
    return dialog.UserSelect(control, static_cast<int>(*number)) || Fail("cannot choose from " + name);
  }
  // check
  if (*number != 0 && *number != 1) return Fail("check takes 0 or 1");
  if (c.desc.kind == ControlKind::RadioButton && *number == 0) {
    return Fail(name + " is unchecked by checking another radio button of its group");
  }
  return dialog.UserCheck(control, *number == 1) || Fail("cannot check " + name);
}

void ScriptedFrontEnd::RunModal(Dialog& dialog, Dialog* /*owner*/) {
  Print(dialog);
  Action a;
  while (!dialog.Ended()) {
    if (!Next(a)) {
      // Running out of script is not an error; endedEarly_ is set only when no failure caused the
      // stop.
      endedEarly_ = error_.empty();
      break;
    }
    if (a.verb == "ok" || a.verb == "cancel") {
      if (a.verb == "cancel") {
        dialog.UserClose();
      } else if (!dialog.Has(IDOK)) {
        Fail("dialog " + std::to_string(dialog.Id()) + " has no OK button");
      } else if (!dialog.UserClick(IDOK)) {
        Fail("the dialog's OK button cannot be pressed now");
      }
    } else if (a.verb == "page" || a.verb == "apply") {
      Fail(a.verb + " is an action of a property sheet, not of dialog " + std::to_string(dialog.Id()));
    } else if (a.verb == "wait") {
      if (!waiter_) {
        Fail("this program has nothing to wait for");
      } else {
        waiter_(dialog);
      }
    } else {
      RunOnDialog(dialog, a);
    }
    // After an error the loop stops without printing, and the dialog is then ended with IDCANCEL.
    if (!error_.empty()) break;
    if (!dialog.Ended()) Print(dialog);
  }
  if (!dialog.Ended()) dialog.EndDialog(IDCANCEL);
  // The closing line is written however the dialog ended, with its result code.
  out_ << "{\"closed\":{\"dialog\":" << dialog.Id() << ",\"result\":" << dialog.Result() << "}}\n" << std::flush;
}

void ScriptedFrontEnd::RunSheet(PropertySheet& sheet) {
  Print(sheet.ActiveDialog());
  Action a;
  while (!sheet.Closed()) {
    if (!Next(a)) {
      endedEarly_ = error_.empty();
      break;
    }
    if (a.verb == "page") {
      // A page is named by its layout's dialog number, not its position; the first page with that
      // id is chosen.
      const auto number = a.words.size() == 1 ? ParseNumber(a.words[0]) : std::nullopt;
      if (!number) {
        Fail("page takes a dialog number");
      } else {
        size_t index = 0;
        while (index < sheet.PageCount() && sheet.PageLayout(index).id != *number) ++index;
        if (index == sheet.PageCount()) {
          Fail("the sheet has no page " + a.words[0]);
        } else {
          // A refused Choose is not an error; the next state line shows the user still on the old
          // page.
          sheet.Choose(index);
        }
      }
    } else if (a.verb == "apply") {
      // Apply still runs, but without the button it returns at once, and the loop then stops on
      // the error.
      if (!sheet.HasApplyButton()) Fail("this sheet has no Apply button");
      sheet.Apply();
    } else if (a.verb == "ok") {
      sheet.Ok();
    } else if (a.verb == "cancel") {
      sheet.Cancel();
    } else if (a.verb == "help" && a.words.empty()) {
      sheet.Help();
    } else {
      RunOnDialog(sheet.ActiveDialog(), a);
    }
    if (!error_.empty()) break;
    if (!sheet.Closed()) Print(sheet.ActiveDialog());
  }
  // A sheet left open by an error or by the end of the script is cancelled, so the closing line
  // names ok or cancel.
  if (!sheet.Closed()) sheet.Cancel();
  out_ << "{\"closed\":{\"sheet\":\"" << (sheet.End() == SheetEnd::Ok ? "ok" : "cancel") << "\"}}\n" << std::flush;
}

}  // namespace marvo::dialog
