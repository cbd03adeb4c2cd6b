// Marvosm: the status monitor. The language monitor starts it hidden with "PL5168" and posts it the
// printer's statuses; a user starts it without arguments to watch the first printer of the driver.
// It shows the status window when there is something to show and closes itself when it is no
// longer needed. "--script FILE" runs it with the scripted front end, for tests and automation.
#include <glibmm/main.h>

#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "base/error_text.h"
#include "base/utf16.h"
#include "lm/exchange/status_monitor.h"
#include "platform/ipc/window.h"
#include "statusmon/app/headless_desktop.h"
#include "statusmon/app/main_window.h"
#include "statusmon/app/script.h"
#include "statusmon/app/scripted_desktop.h"
#include "statusmon/app/window_host.h"
#include "statusmon/gtk/gtk_desktop.h"
#include "statusmon/infopage/info_page.h"
#include "statusmon/model/sm_texts.h"

namespace {

using namespace marvo::statusmon;

constexpr char kUsage[] =
    "usage: Marvosm [PL5168] [--script FILE|-]\n"
    "\n"
    "Shows the state of the Olvane Marvo printer: status, advice, toner and job, with Continue for\n"
    "a job waiting for its turned pages or a printer error, and an information page.\n"
    "\n"
    "  PL5168          started by the language monitor: follow the printer it names and close\n"
    "                  when the job no longer needs the window\n"
    "  --script FILE   no window: print one JSON line for each change of what the window shows\n"
    "                  (and for each bell, notification and message box) and take the actions of\n"
    "                  FILE (\"-\": the standard input) as they come, one a line:\n"
    "                    click ID    a button: 201 Continue (GO), 208 Close (DELETE), 210 Info\n"
    "                                Page, 511 About, 1008 minimise, 1016 the title bar's close\n"
    "                    close       the window closed from the desktop\n"
    "                    answer ok   the answer to the next message box (else its first button)\n"
    "                    ok          closes the about box\n"
    "                    wait MS     waits before the next action\n";

struct Options {
  bool help = false;
  bool startedByMonitor = false;
  std::optional<std::string> script;
};

std::optional<Options> ParseArgs(const std::vector<std::string>& args, std::string* why) {
  Options options;
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      options.help = true;
    } else if (args[i] == "--script") {
      if (i + 1 == args.size()) {
        *why = "--script needs a file (or - for the standard input)";
        return std::nullopt;
      }
      options.script = args[++i];
    } else {
      rest.push_back(args[i]);
    }
  }
  if (rest.size() == 1 && rest[0] == marvo::kStartedByMonitorArg) {
    options.startedByMonitor = true;
  } else if (!rest.empty()) {
    *why = "unexpected argument \"" + rest[0] + "\"";
    return std::nullopt;
  }
  return options;
}

// The program's parts around its logic, for any front end.
class Program {
 public:
  Program(Desktop& desktop, bool startedByMonitor)
      : desktop_(desktop),
        startedByMonitor_(startedByMonitor),
        infoPage_(host_),
        monitor_({host_, desktop, lock_, infoPage_}, startedByMonitor) {}

  // Chooses the printer to follow (a user's start) and creates the main window; false, with the
  // user told, when there is nothing to follow or no window.
  bool Start(FrontEndMessages frontEnd = {}) {
    if (!startedByMonitor_ && !StatusMonitor::ChooseUserPrinter()) {
      const std::u16string text = Text(u"NONE_PRINTER_HINT");
      std::cerr << "Marvosm: " << marvo::Utf16ToUtf8(text) << " (no printer of the driver \"Olvane Marvo\" answers)\n";
      desktop_.MessageBox(text, Text(u"IDC_TITLE_NAME"));
      return false;
    }
    window_ = CreateMainWindow(monitor_, host_, std::move(frontEnd));
    if (!window_) std::cerr << "Marvosm: cannot create the main window: " << marvo::LastErrorText() << '\n';
    return window_ != nullptr;
  }
  HWND Window() const { return window_; }
  StatusMonitor& Monitor() { return monitor_; }

  int RunMessageLoop() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
    return static_cast<int>(msg.wParam);
  }

 private:
  Desktop& desktop_;
  bool startedByMonitor_;
  WindowHost host_;
  NamedSemaphore lock_;
  InfoPage infoPage_;
  StatusMonitor monitor_;
  HWND window_ = nullptr;
};

int RunScripted(const Options& options) {
  Script script;
  std::string why;
  if (!script.Start(*options.script, &why)) {
    std::cerr << "Marvosm: " << why << '\n';
    return 2;
  }
  ScriptedDesktop desktop(std::cout, script);
  Program program(desktop, options.startedByMonitor);
  const bool started = program.Start([&](UINT message, WPARAM, LPARAM) {
    if (message != WM_SCRIPT_ACTION) return false;
    const auto action = script.Next();
    if (!action) return true;
    switch (action->kind) {
      case ScriptAction::Kind::Click: program.Monitor().OnButton(action->button); break;
      case ScriptAction::Kind::Close: program.Monitor().OnSystemClose(); break;
      case ScriptAction::Kind::Answer: desktop.QueueAnswer(action->answer); break;
      case ScriptAction::Kind::Ok:
      case ScriptAction::Kind::Cancel: desktop.Ignored(*action, "no dialog is open"); break;
      case ScriptAction::Kind::End: break;
    }
    return true;
  });
  if (!started) return 1;
  desktop.Attach(program.Window());
  script.Wake(program.Window());
  return program.RunMessageLoop();
}

// GTK's main loop drives the program: its windows, and through the message loop the dialog
// platform's window front end embeds in it, the main window's messages and timers. The program
// ends with its main window.
int RunWindowed(const Options& options, GtkDesktop& desktop) {
  Program program(desktop, options.startedByMonitor);
  desktop.Connect([&](int id) { program.Monitor().OnButton(id); }, [&] { program.Monitor().OnSystemClose(); });
  if (!program.Start()) return 1;
  const auto context = Glib::MainContext::get_default();
  while (IsWindow(program.Window())) context->iteration(true);
  return 0;
}

int RunHeadless(const Options& options) {
  HeadlessDesktop desktop;
  Program program(desktop, options.startedByMonitor);
  if (!program.Start()) return 1;
  return program.RunMessageLoop();
}

}  // namespace

int main(int argc, char** argv) {
  std::string why;
  const auto options = ParseArgs(std::vector<std::string>(argv + 1, argv + argc), &why);
  if (!options) {
    std::cerr << "Marvosm: " << why << "\n\n" << kUsage;
    return 2;
  }
  if (options->help) {
    std::cout << kUsage;
    return 0;
  }
  // One status monitor a session: a second start ends at once. A user who starts it again wants
  // to see it: the running one brings its window forward (the language monitor's start does not).
  if (StatusMonitorRunning(!options->startedByMonitor)) return 0;
  if (options->script) return RunScripted(*options);
  std::string noWindows;
  if (auto desktop = GtkDesktop::Open(noWindows)) return RunWindowed(*options, *desktop);
  // Without a display the program still follows the printer for the language monitor.
  std::cerr << "Marvosm: no window: " << noWindows << '\n';
  return RunHeadless(*options);
}
