#include "statusmon/app/scripted_desktop.h"

#include "common/utf16.h"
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

void ScriptedDesktop::MessageBox(std::u16string_view text, std::u16string_view caption) {
  Print({{"messageBox", {{"caption", U8(caption)}, {"text", U8(text)}}}});
  WaitForAnswer();
}

void ScriptedDesktop::About() {
  Print({{"about",
          {{"caption", U8(Text(u"IDC_ABOUT_CAPTION"))},
           {"printerName", U8(Text(u"IDC_ABOUT_PRINTER_NAME"))},
           {"version", U8(Text(u"IDC_ABOUT_PRINTER_VER"))},
           {"copyright", U8(Text(u"IDC_ABOUT_PATENT"))}}}});
  WaitForAnswer();
}

void ScriptedDesktop::Ignored(const ScriptAction& action, const char* why) {
  Print({{"ignored", action.text}, {"why", why}});
}

// A modal box: the program's messages and timers go on while it waits, as under a person's box;
// the script's clicks meet a window that the box disables. The end of the script answers it, so
// that a script that ends early does not leave the program waiting for nobody.
void ScriptedDesktop::WaitForAnswer() {
  const auto answers = [this](const ScriptAction& action) {
    if (action.kind == ScriptAction::Kind::Answer || action.kind == ScriptAction::Kind::End) return true;
    Ignored(action, "a message box is open");
    return false;
  };
  if (!window_) {
    while (!answers(script_.WaitNext())) {
    }
    return;
  }
  MSG msg;
  for (;;) {
    if (!GetMessageW(&msg, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (msg.message != WM_SCRIPT_ACTION) {
      DispatchMessageW(&msg);
      continue;
    }
    if (const auto action = script_.Next(); action && answers(*action)) return;
  }
}

}  // namespace marvo::statusmon
