#pragma once
// The actions of a script that drives the status monitor in place of a person, one a line:
//   click ID      presses a button of the status window (201 GO, 208 DELETE, 210 print info page,
//                 511 ABOUT, 1008 minimise, 1016 CLOSE)
//   close         closes the status window from the desktop (the window manager's close)
//   answer ok     the answer to the next message box (else its first button), as the dialog
//                 platform's scripts give it
//   ok | cancel   presses OK in (or closes) the open modal dialog, the about box
//   wait MS       waits MS milliseconds before the next action
// Blank lines and lines starting with "#" are skipped. The script is read on its own thread as its
// lines arrive (a pipe or a FIFO can feed it while the program runs); the main window gets one
// WM_SCRIPT_ACTION for each action, and one when the script ends.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/dialog/message_box.h"
#include "platform/ipc/win_types.h"

namespace marvo::statusmon {

constexpr UINT WM_SCRIPT_ACTION = 0x8001;  // WM_APP + 1

struct ScriptAction {
  enum class Kind { Click, Close, Answer, Ok, Cancel, End };
  Kind kind = Kind::End;
  int button = 0;
  dialog::Answer answer = dialog::Answer::Ok;
  std::string text;    // the line as written
};

// One action from a line; nothing (the reason in *why) for a line that is not one. "wait" lines
// give Kind::End with the milliseconds in *waitMs.
std::optional<ScriptAction> ParseScriptLine(const std::string& line, int* waitMs, std::string* why);

class Script {
 public:
  // Starts reading `path` ("-" for the standard input). False (the reason in *why) when the file
  // can't be opened.
  bool Start(const std::string& path, std::string* why);
  // Actions wake this window from now on (those read before are announced at once).
  void Wake(HWND window);
  // The next action read, if any; End, once, when the script has ended and every action was taken.
  std::optional<ScriptAction> Next();
  // Waits for the next action (End when the script has ended).
  ScriptAction WaitNext();

 private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<ScriptAction> actions;
    bool ended = false, endTaken = false;
    HWND window = nullptr;
  };
  static std::optional<ScriptAction> Take(Shared& shared);
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace marvo::statusmon
