#include "statusmon/app/scripted_desktop.h"

#include "base/utf16.h"
#include "platform/dialog/dialog_json.h"
#include "platform/ipc/window.h"
#include "statusmon/model/sm_texts.h"

namespace marvo::statusmon {

using nlohmann::json;

namespace {
std::string U8(std::u16string_view text) { return Utf16ToUtf8(text); }
}  // namespace

void ScriptedDesktop::Print(const json& line) { out_ << line.dump() << std::endl; }

void ScriptedDesktop::Show(const WindowState& state) {
  if (printed_ == state) return;
  printed_ = state;
  const JobFields& f = state.fields;
  Print({{"window", state.open ? (state.minimised ? "minimised" : "shown") : "hidden"},
         {"status", U8(state.statusText)},
         {"advice", U8(state.adviceText)},
         {"picture", state.picture},
         {"frame", state.frame},
         {"go", state.goEnabled},
         {"delete", state.deleteEnabled},
         {"page", U8(f.page)},
         {"paperSize", U8(f.paperSize)},
         {"paperMedia", U8(f.paperMedia)},
         {"jobName", U8(f.jobName)},
         {"toner", U8(f.toner)},
         {"printerName", U8(f.printerName)}});
}

void ScriptedDesktop::Beep() { Print({{"beep", true}}); }

void ScriptedDesktop::Notify(std::u16string_view summary, std::u16string_view body) {
  Print({{"notification", {{"summary", U8(summary)}, {"body", U8(body)}}}});
}

void ScriptedDesktop::Withdraw() { Print({{"notification", nullptr}}); }

// The program's message boxes offer OK alone: an answer the box does not offer is reported and OK
// taken, as a person could only press OK.
void ScriptedDesktop::MessageBox(std::u16string_view text, std::u16string_view caption) {
  const dialog::MessageBoxSpec box{std::u16string(caption), std::u16string(text), dialog::Buttons::Ok,
                                   dialog::Icon::Information};
  dialog::Answer answer = dialog::DefaultAnswer(box.buttons);
  if (!answers_.empty()) {
    const dialog::Answer queued = answers_.front();
    answers_.pop_front();
    if (dialog::Offers(box.buttons, queued)) {
      answer = queued;
    } else {
      Print({{"ignored", "answer " + std::string(dialog::AnswerName(queued))}, {"why", "the message box offers only ok"}});
    }
  }
  out_ << dialog::MessageBoxJson(box, answer) << std::endl;
}

void ScriptedDesktop::Ignored(const ScriptAction& action, const char* why) {
  Print({{"ignored", action.text}, {"why", why}});
}

// The about box is modal: the program's messages and timers go on while it waits for "ok", as
// under a person's box, and the script's other actions meet a window the box disables. The end of
// the script closes it, so that a script that ends early does not leave the program waiting.
void ScriptedDesktop::About() {
  Print({{"dialog", 502},
         {"title", U8(Text(u"IDC_ABOUT_CAPTION"))},
         {"printerName", U8(Text(u"IDC_ABOUT_PRINTER_NAME"))},
         {"version", U8(Text(u"IDC_ABOUT_PRINTER_VER"))},
         {"copyright", U8(Text(u"IDC_ABOUT_PATENT"))}});
  const auto closes = [this](const ScriptAction& action) {
    switch (action.kind) {
      case ScriptAction::Kind::Ok:
      case ScriptAction::Kind::Cancel:
      case ScriptAction::Kind::End: return true;
      case ScriptAction::Kind::Answer: QueueAnswer(action.answer); return false;
      default: Ignored(action, "the about box is open"); return false;
    }
  };
  MSG msg;
  while (true) {
    if (!window_) {
      if (closes(script_.WaitNext())) break;
      continue;
    }
    if (!GetMessageW(&msg, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (msg.message != WM_SCRIPT_ACTION) {
      DispatchMessageW(&msg);
    } else if (const auto action = script_.Next(); action && closes(*action)) {
      break;
    }
  }
  Print({{"dialog", nullptr}});
}

}  // namespace marvo::statusmon
