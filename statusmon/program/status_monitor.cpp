/*
 * Drives the status window from posted statuses and from its own timers, keeping the exchange file
 * and the spooler in step. OnStatus and OnOffline hand a status to Process. Under the shared lock,
 * Process decides whether the status closes the program, changes the display through Switch and
 * SetDisplay, or only refreshes the job fields. The printer-check timer runs CheckPrinter, which
 * turns the spooler's view of the followed printer into statuses posted back to itself. The
 * animation, idle and advice timers cycle frames, count down to closing and page the advice text.
 * CloseProgram sets closing_, which most handlers test first, stops all four timers and quits the
 * host.
 */
#include "statusmon/program/status_monitor.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "base/utf16.h"
#include "lm/exchange/exchange_codec.h"
#include "lm/exchange/status_monitor.h"
#include "statusmon/model/sm_texts.h"

namespace marvo::statusmon {
namespace {

namespace ex = exchange;
using S = StatusValue;

// Periods in milliseconds: a printer check every 3 s, an animation frame each second, an idle
// count each minute and an advice page every 2 s.
constexpr UINT kCheckInterval = 3000, kAnimationInterval = 1000, kIdleInterval = 60000, kAdviceInterval = 2000;
// The button codes of [Button Event] "ButtonStatus".
constexpr int kStatusShown = 205, kGoPressed = 201, kWindowClosed = 203;
// "CurrentPrinterStatus" when the window was closed.
constexpr int kClosedStatus = 65534;
// The lock wait is short so that a busy lock skips the work instead of stalling the message loop;
// OnDestroy alone waits longer.
constexpr uint32_t kLockWaitMs = 2;
constexpr uint32_t kLockWaitAtEndMs = 1500;
constexpr uint32_t kUserStartPause = 30;

// Linear membership test; an empty list gives false.
bool In(uint16_t code, std::initializer_list<uint16_t> codes) {
  for (uint16_t c : codes)
    if (c == code) return true;
  return false;
}

// Errors and the turn-over: the statuses that bring the window back in front.
bool Raises(uint16_t code) { return In(code, {1, 2, 3, 4, 5, 6, 32, 33, 34, 36, 48, 112, 125, 126, 127}); }

// Holds the semaphore for one piece of work, when it was free within the wait.
class Hold {
 public:
  // Take runs in the initialiser, so held_ records whether the lock was got, and Release runs only
  // then.
  Hold(Lock& lock, uint32_t waitMs) : lock_(lock), held_(lock.Take(waitMs)) {}
  ~Hold() {
    if (held_) lock_.Release();
  }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
  explicit operator bool() const { return held_; }

 private:
  Lock& lock_;
  bool held_;
};

// Sets a flag while it lives.
class Flag {
 public:
  // Used as a re-entry marker: handling_ holds off Animate, mirroring_ keeps MirrorToSpooler from
  // nesting.
  explicit Flag(bool& flag) : flag_(flag) { flag_ = true; }
  ~Flag() { flag_ = false; }
  Flag(const Flag&) = delete;
  Flag& operator=(const Flag&) = delete;

 private:
  bool& flag_;
};

}  // namespace

StatusMonitor::StatusMonitor(Services services, bool startedByMonitor)
    : s_(services), startedByMonitor_(startedByMonitor) {}

// Writes the found printer's name to CurrentPrintName; when no printer qualifies, nothing is
// written and the answer is false.
bool StatusMonitor::ChooseUserPrinter() {
  const auto printer = FindPrinterToFollow();
  if (!printer) return false;
  ex::EnsureFolders();
  ex::FileAccess().WriteKey(ex::kJobInformation, ex::key::kCurrentPrintName, Utf16ToUtf8(*printer));
  return true;
}

void StatusMonitor::OnCreate() {
  ex::EnsureFolders();
  // Opening records the ready printer state as shown before any status arrives.
  WriteButtonEvent(S{S::kPrinterState, S::kReady}.code, kStatusShown);
  exchange_.WriteKey(ex::kButtonEvent, ex::key::kValueCode, std::to_string(S::kReady));
  // A user start takes the printer from CurrentPrintName and publishes it encoded in lower-case
  // hex; a monitor start follows the name the exchange file holds.
  if (!startedByMonitor_) {
    printer_ = Utf8ToUtf16(exchange_.ReadText(ex::kJobInformation, ex::key::kCurrentPrintName, ""));
    exchange_.WriteKey(ex::kPrinterInformation, ex::key::kPrinterName,
                       ex::EncodePrinterName(printer_, ex::HexCase::Lower));
    s_.host.Sleep(kUserStartPause);
  } else {
    FollowPrinterFromExchange();
  }
  s_.host.SetTimer(timer::kPrinterCheck, kCheckInterval);
  // The posted WM_TIMER runs the first check straight away instead of after the first interval.
  s_.host.PostToSelf(WM_TIMER, timer::kPrinterCheck, 0);
  // A user start shows the job-cancel state first; CheckPrinter's Nothing case later replaces it
  // with the printer's real state.
  if (!startedByMonitor_) Post(S{S::kPrinterState, S::kStateJobCancel}.Combined());
  testMode_ = exchange_.ReadInt(ex::kJobInformation, ex::key::kTestFlag, 0) != 0;
}

void StatusMonitor::OnStatus(WPARAM, LPARAM lParam) {
  S status = S::FromMessage(lParam);
  if (testMode_) {
    // In test mode the posted status is ignored and the auto-test section's code and value are
    // shown instead.
    status = {static_cast<uint16_t>(exchange_.ReadInt(ex::kAutoTest, ex::key::kErrorStatus, 0)),
              static_cast<uint16_t>(exchange_.ReadInt(ex::kAutoTest, ex::key::kValueCode, 0))};
    std::fprintf(stderr, "Marvosm: test mode shows status %u, ValueCode %u\n", status.code, status.valueCode);
  }
  // Once read as set, tonerLow_ stays set until one of the statuses below or OnOffline clears it.
  if (!tonerLow_) tonerLow_ = exchange_.ReadInt(ex::kLmPrinterStatus, ex::key::kTonerLow, 0) != 0;

  // The language monitor's power-off report is shown only when no other status follows it soon.
  if (status.Is(S::kOffline, S::kPowerOffReport)) {
    // Starts the debounce count once; repeats leave it running, and any later status other than a
    // job start resets it before AdvanceDebounce posts offline.
    if (debounce_ == 0) debounce_ = 1;
    return;
  }
  if (status.code != S::kJobStart) debounce_ = 0;
  const S normal = status.Normalised();
  if (In(normal.code, {S::kInternalError, S::kCartridge, S::kToner, S::kOffline}) ||
      normal.Is(S::kPrinterState, S::kWarmUp) || normal.Is(S::kPrinterState, S::kStateJobCancel))
    tonerLow_ = false;
  Process(status);
}

void StatusMonitor::OnOffline() {
  debounce_ = 0;
  tonerLow_ = false;
  Process({S::kOffline, 0});
}

void StatusMonitor::Process(StatusValue status) {
  // The printer may first be named in the exchange file after start; with none, or while closing,
  // the status is dropped.
  if (printer_.empty()) FollowPrinterFromExchange();
  if (printer_.empty() || closing_) return;
  const Hold hold(s_.lock, kLockWaitMs);
  if (!hold) return;  // the animation has it: this refresh is skipped
  // handling_ keeps Animate off for the whole of this call.
  const Flag handling(handling_);

  status = status.Normalised();
  // Only a change from the last received status does more than redraw; the Go button clears
  // received_.valueCode so the same status is taken again.
  if (status != received_) {
    received_ = status;
    // Only a program started by the monitor closes itself on a status.
    if (startedByMonitor_ && AutoCloses(status)) {
      CloseProgram();
      return;
    }
    if (IsDisplayable(status.code)) {
      // A displayable status already on show returns before even redrawing.
      if (status == displayed_) return;
      const bool windowWasOpen = window_.open;
      // A new display restarts the idle countdown, the advice paging and the animation at frame 1.
      idleCountdown_ = kIdleMinutes;
      adviceStep_ = 0;
      WriteButtonEvent(status.Combined(), kStatusShown);
      window_.frame = 1;
      displayed_ = status;
      Switch(status);
      if (closing_) return;
      // Beeps only when the window was open before this status and the status is not a printer
      // state, so a window opened by it stays silent.
      if (windowWasOpen && status.code != S::kPrinterState) s_.desktop.Beep();
    } else {
      // A status that isn't displayable only refreshes the job fields.
      RefreshJobFields(status);
    }
  }
  Show();
}

bool StatusMonitor::AutoCloses(StatusValue status) const {
  // Only printer states close, judged against the status displayed before: for instance a time-out
  // followed by printing or warm-up, or offline followed by any value from warm-up to sleep.
  if (status.code != S::kPrinterState) return false;
  const uint16_t before = displayed_.code, v = status.valueCode;
  if (In(before, {1, 5, 6, 7, 32, 33}) && (v == S::kWarmUp || v == S::kSleep)) return true;
  if (before == S::kTimeOut && (v == S::kPrinting || v == S::kWarmUp)) return true;
  if (before == S::kOffline && v >= S::kWarmUp && v <= S::kSleep) return true;
  // Low toner keeps the window over a following ready or printing state.
  return !tonerLow_ && In(before, {32, 33, 35}) && (v == S::kReady || v == S::kPrinting);
}

// The display step of a status that changes what is displayed.
void StatusMonitor::Switch(StatusValue status) {
  RefreshJobFields(status);
  MirrorToSpooler(status);
  if (window_.open) {
    if (Raises(status.code)) {
      window_.minimised = false;
      s_.desktop.BringToFront();
    }
  } else {
    // A cancelled job never opens a closed window. A monitor start also keeps it closed for quiet
    // printer states and for printing without low toner, while a user start opens it on any other
    // status.
    bool open = status.code != S::kJobCancelled;
    if (open && startedByMonitor_) {
      const bool quietState = status.code == S::kPrinterState &&
                              In(status.valueCode, {S::kWarmUp, S::kReady, S::kSleep, S::kStateJobCancel});
      const bool printingWithoutTonerLow = status.Is(S::kPrinterState, S::kPrinting) && !tonerLow_;
      open = !quietState && !printingWithoutTonerLow;
    }
    if (open) OpenStatusWindow();
  }
  // The animation timer starts with the first displayed status and runs until CloseProgram.
  if (!animating_) {
    s_.host.SetTimer(timer::kAnimation, kAnimationInterval);
    animating_ = true;
  }
  SetDisplay(status);
}

void StatusMonitor::OpenStatusWindow() {
  window_.open = true;
  window_.minimised = false;
  s_.desktop.OpenWindow();
  // The idle and advice timers start only together with a window.
  s_.host.SetTimer(timer::kIdle, kIdleInterval);
  s_.host.SetTimer(timer::kAdvice, kAdviceInterval);
}

void StatusMonitor::OnRaise() {
  // Nothing is raised before any status has been displayed.
  if (closing_ || displayed_.code == 0) return;
  if (window_.open) {
    window_.minimised = false;
    s_.desktop.BringToFront();
  } else {
    OpenStatusWindow();
  }
  Show();
}

void StatusMonitor::SetDisplay(StatusValue status) {
  const ButtonStates buttons = ButtonsOf(status.code);
  // An unset button state keeps the previous one.
  if (buttons.goEnabled) window_.goEnabled = *buttons.goEnabled;
  if (buttons.deleteEnabled) window_.deleteEnabled = *buttons.deleteEnabled;

  const DisplayRow row = RowOf(status);
  // A row that keeps its texts still changes the pictures.
  if (!row.keepTexts) {
    window_.statusText = row.statusText;
    fullAdvice_ = row.adviceText;
    if (tonerLow_) {
      window_.statusText += u"\n" + Text(u"STATUS_N_ERROR_TONER_WARNING_1");
      fullAdvice_ += u"\n" + Text(u"RESUME_N_ERROR_TONER_WARNING_1");
    }
    // With the cover open the cartridge can be seen: its state, when the printer told it.
    if (status.code == S::kCoverOpen) {
      const std::string epStatus = exchange_.ReadText(ex::kJobInformation, ex::key::kEpStatus, "");
      if (!epStatus.empty()) {
        // atoi gives 0 for text that isn't a number.
        const CartridgeState cartridge = CartridgeOf(static_cast<uint32_t>(std::atoi(epStatus.c_str())));
        fullAdvice_ += u"\n" + cartridge.usage + (cartridge.capacity.empty() ? u"" : u" " + cartridge.capacity);
      }
    }
    // adviceText starts as the full advice; PageAdvice later shows parts of it.
    window_.adviceText = fullAdvice_;
  }
  pictures_ = row.pictures;
  window_.picture = PictureOf(row.pictures, window_.frame);

  if (status.Is(S::kPrinterState, S::kReady)) {
    WriteButtonEvent(status.code, kStatusShown);
    exchange_.WriteKey(ex::kButtonEvent, ex::key::kValueCode, std::to_string(S::kReady));
  }
  // A cancelled-job status also cancels the spooler's printing job.
  if (status.code == S::kJobCancelled) CancelPrintingJob(printer_);

  // Errors and the turn-over also go to the desktop's notifications, for a user whose window is
  // hidden behind others or minimised; a printer state takes them back.
  if (status.code == S::kPrinterState) {
    // std::exchange clears notified_ and withdraws only when a notification was up.
    if (std::exchange(notified_, false)) s_.desktop.Withdraw();
  } else if (status.code != S::kJobCancelled) {
    s_.desktop.Notify(window_.statusText, window_.adviceText);
    notified_ = true;
  }
}

void StatusMonitor::RefreshJobFields(StatusValue status) {
  const auto jobs = PrinterJobs(printer_);
  if (!jobs) return;  // the printer can't be opened: the fields stay
  // Ready and sleep show the idle fields; other statuses read the fields of the current job.
  const bool idleState = status.Is(S::kPrinterState, S::kReady) || status.Is(S::kPrinterState, S::kSleep);
  window_.fields = idleState ? IdleJobFields(exchange_) : ReadJobFields(exchange_, CurrentJob(*jobs), status);
}

void StatusMonitor::MirrorToSpooler(StatusValue status) {
  const auto spoolerStatus = SpoolerStatusOf(status);
  // Statuses without a spooler equivalent leave the spooler's status as it is.
  if (!spoolerStatus || mirroring_) return;
  const Flag mirroring(mirroring_);
  SetSpoolerStatus(printer_, *spoolerStatus);
}

void StatusMonitor::OnTimer(UINT_PTR id) {
  switch (id) {
    case timer::kPrinterCheck:
      // Both the check and animation timers advance the debounce, so the power-off report waits
      // for ticks of either.
      AdvanceDebounce();
      CheckPrinter();
      break;
    case timer::kAnimation:
      AdvanceDebounce();
      Animate();
      break;
    case timer::kIdle: CountIdle(); break;
    case timer::kAdvice: PageAdvice(); break;
    default: break;
  }
}

void StatusMonitor::AdvanceDebounce() {
  // If kDebounceTicks were 3, debounce_ would go 1, 2, 3 on quiet ticks and post offline on the
  // third tick after the report, reaching 4.
  if (debounce_ == 0 || ++debounce_ <= kDebounceTicks) return;
  debounce_ = 0;
  s_.host.PostToSelf(WM_SM_OFFLINE, kFromStatusMonitor, S::kOffline);
}

void StatusMonitor::CheckPrinter() {
  if (closing_) return;
  const Flag handling(handling_);
  // A name change seen on one tick is applied on the next, so statuses in between still go to the
  // old printer; with no printer yet, the new name is followed at once.
  if (nextPrinter_) Follow(*std::exchange(nextPrinter_, std::nullopt));
  if (const auto named = ex::ReadPrinterName(exchange_.File()); named && *named != printer_) {
    if (printer_.empty()) {
      Follow(*named);
    } else {
      nextPrinter_ = named;
    }
  }
  if (printer_.empty()) return;

  // The namespace-qualified call reaches the spooler query, not this method.
  const PrinterCheck check = statusmon::CheckPrinter(printer_);
  directPrint_ = check.directPrint;
  // Quiet means no job is printing, so bidi-off and paused are posted only then.
  const bool quiet = !check.hasJobs || !check.anyPrinting;
  switch (check.answer) {
    // A printer off USB closes the program and skips the idle-field refresh.
    case PrinterAnswer::NotUsb: CloseProgram(); return;
    case PrinterAnswer::Offline: Post(S::kOffline); break;
    case PrinterAnswer::BidiOff:
      if (quiet) Post(S::kBidiOff);
      break;
    case PrinterAnswer::Paused:
      if (quiet) Post(S{S::kPrinterState, S::kPaused}.Combined());
      break;
    case PrinterAnswer::AllJobsPaused: Post(S{S::kPrinterState, S::kPaused}.Combined()); break;
    case PrinterAnswer::Idle:
      // Idle posts ready unless a time-out is displayed, so the time-out stays.
      if (displayed_.code != S::kTimeOut) Post(S{S::kPrinterState, S::kReady}.Combined());
      break;
    case PrinterAnswer::Nothing:
      // A person opened the program while the printer has jobs: the language monitor reports only
      // changes, so the printer's state is told here once, in place of the opening state.
      if (!startedByMonitor_ && (displayed_.code == 0 || displayed_.Is(S::kPrinterState, S::kStateJobCancel)))
        Post(S{S::kPrinterState, check.anyPrinting ? S::kPrinting : S::kReady}.Combined());
      break;
  }
  // With an empty queue the fields are reset to idle and redrawn on every tick, except when
  // offline.
  if (!check.hasJobs && check.answer != PrinterAnswer::Offline) {
    window_.fields = IdleJobFields(exchange_);
    Show();
  }
}

void StatusMonitor::Animate() {
  // Nothing animates before a status is displayed or while a status or check is handled.
  if (handling_ || displayed_.code == 0 || closing_) return;
  const Hold hold(s_.lock, kLockWaitMs);
  if (!hold) return;
  const int frames = FrameCount(displayed_);
  if (frames <= 1) return;
  // Cycles 1 to frames: with 3 frames, 1, 2, 3, 1.
  window_.frame = window_.frame % frames + 1;
  window_.picture = PictureOf(pictures_, window_.frame);
  Show();
}

void StatusMonitor::CountIdle() {
  // Only ready, sleep and turn-over count down; any other display resets the countdown each
  // minute.
  const bool waiting = displayed_.Is(S::kPrinterState, S::kReady) || displayed_.Is(S::kPrinterState, S::kSleep) ||
                       displayed_.code == S::kTurnOver;
  if (!waiting) {
    idleCountdown_ = kIdleMinutes;
    return;
  }
  // After kIdleMinutes waiting ticks the program closes, cancelling the printing job first during
  // a turn-over.
  if (--idleCountdown_ > 0) return;
  if (displayed_.code == S::kTurnOver) CancelPrintingJob(printer_);
  CloseProgram();
}

void StatusMonitor::PageAdvice() {
  // Shows the advice from the first occurrence of the mark onward; without the mark the shown text
  // stays.
  const auto from = [this](char16_t mark) {
    const size_t at = fullAdvice_.find(mark);
    if (at != std::u16string::npos) window_.adviceText = fullAdvice_.substr(at);
  };
  switch (adviceStep_) {
    case 0:
      // Paging starts only with low toner over a turn-over or paper jam value 129 or 130, then
      // shows from '2', from '3', and the full text again.
      if (tonerLow_ && (displayed_.code == S::kTurnOver || displayed_.Is(S::kPaperJam, 129) ||
                        displayed_.Is(S::kPaperJam, 130))) {
        window_.adviceText = fullAdvice_;
        adviceStep_ = 1;
      }
      break;
    case 1:
      from(u'2');
      adviceStep_ = 2;
      break;
    default:
      from(u'3');
      adviceStep_ = 0;
      break;
  }
  // Redrawn every tick, even when nothing changed.
  Show();
}

void StatusMonitor::OnJobEnd() {
  WriteButtonEvent(S::kPrinterState, kStatusShown);
  exchange_.WriteKey(ex::kButtonEvent, ex::key::kValueCode, std::to_string(S::kReady));
  // A job end clears the spooler's status and closes a monitor-started program.
  SetSpoolerStatus(printer_, 0);
  if (startedByMonitor_) CloseProgram();
}

void StatusMonitor::OnButton(int id) {
  if (closing_) return;
  switch (id) {
    case button::kGo:
      WriteButtonEvent(displayed_.Combined(), kGoPressed);
      // Go records the press against the displayed status and writes the ready state into the
      // language monitor's section.
      exchange_.WriteKey(ex::kLmPrinterStatus, ex::key::kCurrentPrinterStatus, std::to_string(S::kPrinterState));
      exchange_.WriteKey(ex::kLmPrinterStatus, ex::key::kValueCode, std::to_string(S::kReady));
      received_.valueCode = 0;
      if (displayed_.code == S::kTurnOver || displayed_.code == S::kPaperMismatch)
        exchange_.WriteKey(ex::kButtonEvent, ex::key::kContinueGo, "1");
      if (startedByMonitor_ && displayed_.code == S::kTurnOver) CloseProgram();
      break;
    case button::kDelete: CloseProgram(); break;
    case button::kClose:
      // During a turn-over closing is refused and a hint is shown instead.
      if (displayed_.code == S::kTurnOver) {
        s_.desktop.MessageBox(Text(u"CLICK_CONTINUE_HINT"), Text(u"IDC_TITLE_NAME"));
        break;
      }
      OnSystemClose();
      break;
    case button::kMini:
      window_.minimised = true;
      s_.desktop.Minimise();
      Show();
      break;
    case button::kAbout: s_.desktop.About(); break;
    case button::kInfoPage:
      // With direct printing on, the information page is not printed and a hint is shown.
      if (directPrint_) {
        s_.desktop.MessageBox(Text(u"CLICK_TEST_HINT"), Text(u"IDC_TITLE_NAME"));
      } else {
        s_.infoPage.Print(printer_);
      }
      break;
    default: break;
  }
}

void StatusMonitor::OnSystemClose() {
  if (closing_) return;
  WriteButtonEvent(displayed_.Combined(), kWindowClosed);
  // A closed window is reported with kClosedStatus and value 0.
  exchange_.WriteKey(ex::kLmPrinterStatus, ex::key::kCurrentPrinterStatus, std::to_string(kClosedStatus));
  exchange_.WriteKey(ex::kLmPrinterStatus, ex::key::kValueCode, "0");
  CloseProgram();
}

void StatusMonitor::CloseProgram() {
  if (closing_) return;
  closing_ = true;
  for (UINT_PTR id : {timer::kPrinterCheck, timer::kAnimation, timer::kIdle, timer::kAdvice}) s_.host.KillTimer(id);
  animating_ = false;
  if (window_.open) {
    window_.open = false;
    s_.desktop.CloseWindow();
    // Show after closing lets the front end see the window closed.
    Show();
  }
  if (std::exchange(notified_, false)) s_.desktop.Withdraw();
  s_.host.Quit();
}

void StatusMonitor::OnDestroy() {
  // The spooler status is cleared only when a printer was followed.
  if (!printer_.empty()) SetSpoolerStatus(printer_, 0);
  // Waits briefly, then up to 1.5 s, for an animation or status in progress to finish; if the lock
  // stays taken it returns without releasing.
  if (!s_.lock.Take(kLockWaitMs) && !s_.lock.Take(kLockWaitAtEndMs)) return;
  s_.lock.Release();
}

void StatusMonitor::FollowPrinterFromExchange() {
  // With no name in the file, printer_ stays as it is.
  if (const auto named = ex::ReadPrinterName(exchange_.File())) Follow(*named);
}

// The printer name field shows "CurrentPrintName": whichever way the program came to follow a
// printer, that is its name.
void StatusMonitor::Follow(const std::u16string& printer) {
  printer_ = printer;
  exchange_.WriteKey(ex::kJobInformation, ex::key::kCurrentPrintName, Utf16ToUtf8(printer));
}

void StatusMonitor::WriteButtonEvent(uint32_t printerStatus, int buttonStatus) {
  exchange_.WriteKey(ex::kButtonEvent, ex::key::kPrinterStatus, std::to_string(printerStatus));
  exchange_.WriteKey(ex::kButtonEvent, ex::key::kButtonStatus, std::to_string(buttonStatus));
}

// Statuses found here are posted, so they are processed after the current handler returns.
void StatusMonitor::Post(uint32_t lParam) { s_.host.PostToSelf(WM_LM_STATUS, kFromStatusMonitor, lParam); }

void StatusMonitor::Show() { s_.desktop.Show(window_); }

}  // namespace marvo::statusmon
