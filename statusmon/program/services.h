#pragma once
// What the status monitor's logic needs of the world around it, so that it runs the same under the
// message loop, with a GTK window or a scripted one, and in tests with an injected clock.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ipc/win_types.h"
#include "statusmon/model/job_fields.h"

namespace marvo::statusmon {

// What the status window shows. The front ends draw it; the scripted one prints it.
struct WindowState {
  bool open = false;       // the status window exists
  bool minimised = false;
  std::u16string statusText, adviceText;  // the advice as far as it is paged
  int picture = 0;  // bitmap resource id of the animation's current frame
  int frame = 1;
  bool goEnabled = false, deleteEnabled = true;
  JobFields fields;
  friend bool operator==(const WindowState&, const WindowState&) = default;
};

// The local time, to the millisecond.
struct LocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

// The main window's platform: messages to itself through the message loop, its timers, waits and
// the end of the program.
class Host {
 public:
  virtual ~Host() = default;
  virtual void PostToSelf(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  virtual void SetTimer(UINT_PTR id, UINT milliseconds) = 0;
  virtual void KillTimer(UINT_PTR id) = 0;
  virtual void Sleep(uint32_t milliseconds) = 0;
  virtual LocalTime Now() = 0;
  // Destroys the main window and leaves the message loop.
  virtual void Quit() = 0;
};

// The semaphore that keeps the animation and the processing of a status apart.
class Lock {
 public:
  virtual ~Lock() = default;
  // Takes it, waiting at most `milliseconds`; false when it stayed taken.
  virtual bool Take(uint32_t milliseconds) = 0;
  virtual void Release() = 0;
};

// The status window and the program's dialogs, as a front end draws them.
class Desktop {
 public:
  virtual ~Desktop() = default;
  // Creates and shows the status window (normally, in front, activated).
  virtual void OpenWindow() = 0;
  // Restores it when minimised, puts it in front and activates it.
  virtual void BringToFront() = 0;
  virtual void Minimise() = 0;
  virtual void CloseWindow() = 0;
  // Draws what changed.
  virtual void Show(const WindowState& state) = 0;
  virtual void Beep() = 0;
  // A desktop notification that stays while the window may be hidden; a new one replaces it.
  virtual void Notify(std::u16string_view summary, std::u16string_view body) = 0;
  virtual void Withdraw() = 0;
  // Modal: they return when the user has answered.
  virtual void MessageBox(std::u16string_view text, std::u16string_view caption) = 0;
  virtual void About() = 0;
};

// Prints the information page on a printer.
class InfoPagePrinter {
 public:
  virtual ~InfoPagePrinter() = default;
  virtual void Print(std::u16string_view printer) = 0;
};

}  // namespace marvo::statusmon
