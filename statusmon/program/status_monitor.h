#pragma once
// The status monitor program's logic: the main window's messages and timers, when the status window
// appears and goes, what it shows and what its buttons do. It runs on the message loop's thread; its
// services (services.h) are the loop, the front end and the clock, so tests drive it directly.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "lm/exchange/exchange_file.h"
#include "statusmon/model/status_table.h"
#include "statusmon/program/printer_queries.h"
#include "statusmon/program/services.h"

namespace marvo::statusmon {

// The main window's timers and the status window's.
namespace timer {
constexpr UINT_PTR kPrinterCheck = 2001;  // every 3 s
constexpr UINT_PTR kAnimation = 2002;     // every second
constexpr UINT_PTR kIdle = 2003;          // every minute
constexpr UINT_PTR kAdvice = 2004;        // every 2 s
}  // namespace timer

// The status window's buttons.
namespace button {
constexpr int kGo = 201;
constexpr int kDelete = 208;
constexpr int kInfoPage = 210;
constexpr int kAbout = 511;
constexpr int kMini = 1008;
constexpr int kClose = 1016;
}  // namespace button

// Offline after the debounce (wParam 103, lParam 126).
constexpr UINT WM_SM_OFFLINE = WM_USER + 4;
// A second start by the user asks the running program for its window (wParam 103).
constexpr UINT WM_SM_RAISE = WM_USER + 5;
constexpr WPARAM kFromStatusMonitor = 103;

class StatusMonitor {
 public:
  struct Services {
    Host& host;
    Desktop& desktop;
    Lock& lock;
    InfoPagePrinter& infoPage;
  };
  StatusMonitor(Services services, bool startedByMonitor);

  // A start by the user follows the first printer of the driver that answers (FindPrinterToFollow)
  // and names it in [Job Information] "CurrentPrintName"; false when there is none.
  static bool ChooseUserPrinter();

  // The main window's messages.
  void OnCreate();
  void OnStatus(WPARAM wParam, LPARAM lParam);
  void OnOffline();
  void OnJobEnd();
  // The user started the program again: the status window comes forward, opened when it was not,
  // with what is displayed.
  void OnRaise();
  void OnTimer(UINT_PTR id);
  void OnDestroy();
  // The status window's buttons, and its closing by the desktop (the window manager's close).
  void OnButton(int id);
  void OnSystemClose();

  const WindowState& Window() const { return window_; }
  StatusValue Displayed() const { return displayed_; }
  bool TonerLow() const { return tonerLow_; }
  bool Closing() const { return closing_; }
  const std::u16string& Printer() const { return printer_; }

 private:
  void Process(StatusValue status);
  bool AutoCloses(StatusValue status) const;
  void Switch(StatusValue status);
  void OpenStatusWindow();
  void SetDisplay(StatusValue status);
  void RefreshJobFields(StatusValue status);
  void MirrorToSpooler(StatusValue status);
  void CheckPrinter();
  void Animate();
  void CountIdle();
  void PageAdvice();
  void AdvanceDebounce();
  void FollowPrinterFromExchange();
  void Follow(const std::u16string& printer);
  void WriteButtonEvent(uint32_t printerStatus, int buttonStatus);
  void Post(uint32_t lParam);
  void Show();
  void CloseProgram();

  Services s_;
  exchange::FileAccess exchange_;
  bool startedByMonitor_;
  bool testMode_ = false;
  bool closing_ = false;
  std::u16string printer_;
  std::optional<std::u16string> nextPrinter_;  // a new "PrinterName", taken over on the next tick
  StatusValue received_{0xFFFF, 0xFFFF};       // the status processed last
  StatusValue displayed_{0, 0};                // the status shown; code 0: nothing yet
  bool tonerLow_ = false;
  bool animating_ = false;
  bool handling_ = false;  // a status or the printer check is being handled
  bool mirroring_ = false;
  int idleCountdown_ = kIdleMinutes;
  int adviceStep_ = 0;
  int debounce_ = 0;  // 0: idle
  bool directPrint_ = false;
  bool notified_ = false;  // a desktop notification is up
  std::span<const int> pictures_;  // of the row shown
  std::u16string fullAdvice_;  // the advice text with its toner-low part, before paging
  WindowState window_;

  static constexpr int kIdleMinutes = 10;
  static constexpr int kDebounceTicks = 7;
};

}  // namespace marvo::statusmon
