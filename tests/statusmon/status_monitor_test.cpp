// The status monitor's logic, driven message by message and tick by tick.
#include "monitor_fixture.h"
#include "platform/spooler/job_store.h"

namespace marvo::statusmon::test {
namespace {

namespace ex = exchange;

// Each message holds the value in its high half and the code in its low half. kTurnOver carries
// code 125 with value 0.
constexpr uint32_t kReady = 0x830040, kPrinting = 0x840040, kWarmUp = 0x820040, kJobStart = 0x80007B;
constexpr uint32_t kPaperOut = 0x800020, kFeedFailed = 0x810021, kTurnOver = 125, kPowerOff = 0x81007E;

using StatusMonitorProgram = MonitorTest;

// Start(true) starts the program as the language monitor would. Ready alone opens no window; the
// first error opens it.
TEST_F(StatusMonitorProgram, StartedByTheMonitorReadyAloneOpensNoWindowPaperOutDoesAndTheNextReadyCloses) {
  Start(true);
  Status(kJobStart);
  Status(kReady);
  EXPECT_EQ(desktop_.opened, 0);
  EXPECT_EQ(monitor_->Printer(), kPrinter);

  Status(kPaperOut);
  EXPECT_EQ(desktop_.opened, 1);
  // The paper-out status is what opened the window, so there was no open window to beep from.
  EXPECT_EQ(desktop_.beeps, 0) << "the window did not exist yet";
  EXPECT_EQ(Shown().fields.printerName, u"Olvane Marvo") << "the printer the language monitor named";
  EXPECT_TRUE(Shown().open);
  EXPECT_EQ(Shown().statusText, u"Out Of Paper");
  EXPECT_EQ(Shown().picture, 373);
  EXPECT_FALSE(Shown().goEnabled);
  EXPECT_TRUE(Shown().deleteEnabled);
  EXPECT_EQ(desktop_.notifications, std::vector<std::u16string>{u"Out Of Paper"});
  EXPECT_EQ(SpoolerStatus(), PRINTER_STATUS_PAPER_OUT);
  // The button event section receives the whole message in decimal: 0x800020 = 8388608 + 32 =
  // 8388640.
  EXPECT_EQ(Exchange(ex::kButtonEvent, ex::key::kPrinterStatus), std::to_string(kPaperOut));
  EXPECT_EQ(Exchange(ex::kButtonEvent, ex::key::kButtonStatus), "205");

  Status(kFeedFailed);
  EXPECT_EQ(desktop_.beeps, 1) << "an error while the window is open sounds the bell";
  EXPECT_EQ(desktop_.raised, 1);

  Status(kReady);
  // Besides quitting, the program closes its window and stops every timer.
  EXPECT_TRUE(host_.quit) << "the printer is ready again: the program closes";
  EXPECT_EQ(desktop_.closed, 1);
  EXPECT_TRUE(host_.timers.empty());
}

TEST_F(StatusMonitorProgram, StartedByTheUserItFollowsTheDriversPrinterAndShowsReady) {
  Start(false);
  EXPECT_EQ(Exchange(ex::kJobInformation, ex::key::kCurrentPrintName), "Olvane Marvo");
  // The printer name is stored encoded in lower-case hex, and the program sleeps 30 before opening
  // its window.
  EXPECT_EQ(Exchange(ex::kPrinterInformation, ex::key::kPrinterName), ex::EncodePrinterName(kPrinter, ex::HexCase::Lower));
  EXPECT_EQ(host_.slept, 30u);
  EXPECT_EQ(desktop_.opened, 1);
  EXPECT_EQ(Shown().statusText, u"Ready");
  EXPECT_EQ(Shown().fields.jobName, u"None");
  EXPECT_EQ(Shown().fields.printerName, u"Olvane Marvo");
  // The printer check runs every 3000, animation every 1000, idle every 60000 and advice every
  // 2000. The ten-minute test below reads these as milliseconds (10 × 60000).
  EXPECT_EQ(host_.timers.at(timer::kPrinterCheck), 3000u);
  EXPECT_EQ(host_.timers.at(timer::kAnimation), 1000u);
  EXPECT_EQ(host_.timers.at(timer::kIdle), 60000u);
  EXPECT_EQ(host_.timers.at(timer::kAdvice), 2000u);

  // A user's program stays through the end of a job.
  host_.posted.push_back({WM_LM_JOBEND, kFromLanguageMonitor, 0});
  Pump();
  EXPECT_FALSE(host_.quit);
  // The spooler status is reset to 0, the value a ready printer maps to.
  EXPECT_EQ(SpoolerStatus(), 0u);
}

// Opened by a person while the printer has jobs, the program tells the printer's state at once: the
// language monitor reports only changes, so none may come before the job's next page.
TEST_F(StatusMonitorProgram, StartedByTheUserWhileAJobPrintsItShowsPrinting) {
  // QueueJob returns the job's id, which is used below to mark the job as printing.
  const uint32_t waiting = QueueJob(u"Waiting");
  Start(false);
  EXPECT_EQ(Shown().statusText, u"Ready") << "a job waits, none prints";

  spooler::WithJobs(true, [&](sqlite::Database& db) {
    spooler::SetJobStatus(db, waiting, JOB_STATUS_PRINTING);
    return 0u;
  });
  // The program reads the queue only when it starts, so it is restarted after the job turns to
  // printing.
  monitor_.reset();
  Start(false);
  EXPECT_EQ(Shown().statusText, u"Printing");
  EXPECT_EQ(Shown().adviceText, u"Printing");

  Status(0x00800020);
  // A printer check tick does not replace the printer's paper-out report with the queue's printing
  // state.
  Tick(timer::kPrinterCheck);
  EXPECT_EQ(Shown().statusText, u"Out Of Paper") << "the printer's own reports are not overridden";
}

TEST_F(StatusMonitorProgram, WithoutAPrinterOfTheDriverTheUserIsToldThereIsNone) {
  HANDLE printer = nullptr;
  const PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(kPrinter, &printer, &admin));
  ASSERT_TRUE(DeletePrinter(printer));
  ClosePrinter(printer);
  // With no printer of the driver left, ChooseUserPrinter finds none.
  EXPECT_FALSE(StatusMonitor::ChooseUserPrinter());
}

TEST_F(StatusMonitorProgram, TonerLowAddsItsWordsToReady) {
  SetExchange(ex::kLmPrinterStatus, ex::key::kTonerLow, "1");
  Start(false);
  // The exchange's toner low flag adds a line to both the status and the advice text.
  EXPECT_EQ(Shown().statusText, u"Ready\nToner low");
  EXPECT_EQ(Shown().adviceText, u"Printer ready\nPlease put in a new original Olvane cartridge");
  EXPECT_TRUE(monitor_->TonerLow());
  // A cartridge error clears the flag until the printer reports it again.
  SetExchange(ex::kLmPrinterStatus, ex::key::kTonerLow, "0");
  // 0x800006 shows as No Print Cartridge.
  Status(0x800006);
  EXPECT_EQ(Shown().statusText, u"No Print Cartridge");
  EXPECT_FALSE(monitor_->TonerLow());
}

TEST_F(StatusMonitorProgram, AnOpenCoverShowsTheCartridgeWhenThePrinterToldIt) {
  Start(false);
  Status(0x800005);
  EXPECT_EQ(Shown().adviceText, u"Close cover");
  Status(kReady);
  // EpStatus 5 is 0x4 | 1, which CartridgeOf reads as used with 6K capacity; the cover advice
  // gains that line.
  SetExchange(ex::kJobInformation, ex::key::kEpStatus, "5");
  Status(0x800005);
  EXPECT_EQ(Shown().adviceText, u"Close cover\nCartridge Used 6K");
}

TEST_F(StatusMonitorProgram, APageStatusChangesOnlyThePageField) {
  Start(false);
  QueueJob(u"Report");
  SetExchange(ex::kJobInformation, ex::key::kPageNumber, "3");
  const WindowState before = Shown();
  const int opened = desktop_.opened;
  // Code 0x71 = 113 is not displayable. Only the page field is refreshed from the exchange, and
  // the job name comes from the queue.
  Status(0x00030071);
  EXPECT_EQ(Shown().fields.page, u"3");
  EXPECT_EQ(Shown().fields.jobName, u"Report");
  EXPECT_EQ(Shown().picture, before.picture);
  EXPECT_EQ(Shown().statusText, before.statusText);
  EXPECT_EQ(Shown().goEnabled, before.goEnabled);
  EXPECT_EQ(Shown().deleteEnabled, before.deleteEnabled);
  EXPECT_EQ(desktop_.opened, opened);
  EXPECT_EQ(desktop_.beeps, 0);
}

TEST_F(StatusMonitorProgram, APowerOffReportFollowedByReadyNeverShowsOffline) {
  Start(true);
  // The power-off code 126 is held back across animation ticks, and a printing report after three
  // ticks cancels it.
  Status(kPowerOff);
  Tick(timer::kAnimation, 3);
  Status(kPrinting);
  Tick(timer::kAnimation, 10);
  EXPECT_NE(monitor_->Displayed().code, 126);
  EXPECT_FALSE(host_.quit);
}

TEST_F(StatusMonitorProgram, ALonePowerOffReportShowsOfflineAfterSevenTicks) {
  Start(true);
  Status(kPowerOff);
  // After six animation ticks the offline state is still pending; the seventh tick shows it.
  Tick(timer::kAnimation, 6);
  EXPECT_NE(monitor_->Displayed().code, 126);
  Tick(timer::kAnimation, 1);
  EXPECT_EQ(monitor_->Displayed().code, 126);
  EXPECT_EQ(Shown().statusText, u"Power off or Cable Problem");
  EXPECT_TRUE(Shown().open);
  // Offline maps to PRINTER_STATUS_ERROR, matching SpoolerStatusOf({126, 0}) in the model test.
  EXPECT_EQ(SpoolerStatus(), PRINTER_STATUS_ERROR);
}

TEST_F(StatusMonitorProgram, GoOnTheTurnOverLetsTheJobGoOnAndClosesAMonitorStartedProgram) {
  Start(true);
  Status(kTurnOver);
  EXPECT_EQ(Shown().statusText, u"Duplex Printing");
  EXPECT_TRUE(Shown().goEnabled);
  EXPECT_FALSE(Shown().deleteEnabled);
  EXPECT_EQ(desktop_.opened, 1);

  // Go writes the continue flag, button 201 and status 125 to the button event section. It also
  // sets the language monitor's status to the ready pair 64 and 131, then the monitor-started
  // program quits.
  Click(button::kGo);
  EXPECT_EQ(Exchange(ex::kButtonEvent, ex::key::kContinueGo), "1");
  EXPECT_EQ(Exchange(ex::kButtonEvent, ex::key::kButtonStatus), "201");
  EXPECT_EQ(Exchange(ex::kButtonEvent, ex::key::kPrinterStatus), "125");
  EXPECT_EQ(Exchange(ex::kLmPrinterStatus, ex::key::kCurrentPrinterStatus), "64");
  EXPECT_EQ(Exchange(ex::kLmPrinterStatus, ex::key::kValueCode), "131");
  EXPECT_TRUE(host_.quit);
}

TEST_F(StatusMonitorProgram, GoOnAPaperMismatchContinuesButOnReadyItDoesNot) {
  Start(false);
  Click(button::kGo);
  // On Ready, Go writes no continue flag.
  EXPECT_EQ(Exchange(ex::kButtonEvent, ex::key::kContinueGo), "");
  // On the paper mismatch status 0x800023, Go does write the continue flag.
  Status(0x800023);
  Click(button::kGo);
  EXPECT_EQ(Exchange(ex::kButtonEvent, ex::key::kContinueGo), "1");
  EXPECT_FALSE(host_.quit);
}

TEST_F(StatusMonitorProgram, CloseOnTheTurnOverOnlyShowsTheHint) {
  Start(true);
  Status(kTurnOver);
  // During the turn-over, Close only shows a hint in a message box and the program keeps running.
  Click(button::kClose);
  EXPECT_EQ(desktop_.messageBoxes,
            std::vector<std::u16string>{u"Please click <Continue> button on the interface to print even pages"});
  EXPECT_FALSE(host_.quit);

  Status(kPaperOut);
  Click(button::kClose);
  EXPECT_TRUE(host_.quit);
  EXPECT_EQ(Exchange(ex::kButtonEvent, ex::key::kButtonStatus), "203");
  // On paper out, Close ends the program and writes button 203, status 65534 and value 0.
  EXPECT_EQ(Exchange(ex::kLmPrinterStatus, ex::key::kCurrentPrinterStatus), "65534");
  EXPECT_EQ(Exchange(ex::kLmPrinterStatus, ex::key::kValueCode), "0");
}

TEST_F(StatusMonitorProgram, TenMinutesOfReadyCloseTheProgram) {
  Start(false);
  // Nine idle ticks at 60000 each make nine minutes of ready.
  Tick(timer::kIdle, 9);
  EXPECT_FALSE(host_.quit);
  // Anything but ready, sleep or the turn-over starts the count again.
  Status(kPrinting);
  // One idle tick while printing restarts the count.
  Tick(timer::kIdle, 1);
  Status(kReady);
  Tick(timer::kIdle, 9);
  EXPECT_FALSE(host_.quit);
  // The tenth consecutive ready tick, 10 × 60000 = 600000 ms, closes the program.
  Tick(timer::kIdle, 1);
  EXPECT_TRUE(host_.quit);
}

TEST_F(StatusMonitorProgram, TheMonitorStartedProgramClosesWhenThePrinterRecovers) {
  struct Case {
    uint32_t before, after;
    bool tonerLow, closes;
  };
  // Whether a monitor-started program quits depends on both statuses. Cover and time-out close on
  // printing or warm-up but not on ready. Paper out closes on ready unless toner is low, and the
  // turn-over never closes on ready.
  const Case cases[] = {
      {0x800005, kWarmUp, false, true},      {0x800005, kReady, false, false},
      {0x000030, kPrinting, false, true},    {0x000030, kReady, false, false},
      {126, kReady, false, true},            {kPaperOut, kReady, false, true},
      {kPaperOut, kReady, true, false},      {0x800023, kPrinting, false, true},
      {kTurnOver, kReady, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " then " + std::to_string(c.after));
    // Each case starts from a fresh host, so quit and timers from earlier cases do not carry over.
    host_ = FakeHost{};
    // The toner flag is written before Start, so each case begins with its own value.
    SetExchange(ex::kLmPrinterStatus, ex::key::kTonerLow, c.tonerLow ? "1" : "0");
    Start(true);
    Status(c.before);
    Status(c.after);
    EXPECT_EQ(host_.quit, c.closes);
  }
}

TEST_F(StatusMonitorProgram, TheJobEndClosesAMonitorStartedProgram) {
  Start(true);
  Status(kPaperOut);
  host_.posted.push_back({WM_LM_JOBEND, kFromLanguageMonitor, 0});
  Pump();
  EXPECT_TRUE(host_.quit);
  EXPECT_EQ(SpoolerStatus(), 0u);
  // A job end writes the ready pair, code 64 with value 131, into the button event section.
  EXPECT_EQ(Exchange(ex::kButtonEvent, ex::key::kPrinterStatus), "64");
  EXPECT_EQ(Exchange(ex::kButtonEvent, ex::key::kValueCode), "131");
}

TEST_F(StatusMonitorProgram, ThePrinterCheckReportsTheSpoolersView) {
  Start(false);
  // SetAttributes takes bits to set, then bits to clear, as the calls in this test show. Clearing
  // bidirectional support makes the next check report it.
  SetAttributes(0, PRINTER_ATTRIBUTE_ENABLE_BIDI);
  Tick(timer::kPrinterCheck);
  EXPECT_EQ(Shown().statusText, u"Bi-directional Communications Disabled");

  SetAttributes(PRINTER_ATTRIBUTE_ENABLE_BIDI, 0);
  {
    HANDLE printer = nullptr;
    const PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(kPrinter, &printer, &admin));
    ASSERT_TRUE(SetPrinterW(printer, 0, nullptr, PRINTER_CONTROL_PAUSE));
    ClosePrinter(printer);
  }
  Tick(timer::kPrinterCheck);
  EXPECT_EQ(Shown().statusText, u"Paused");
  // Only the paused bit is compared, since the spooler status may carry other bits.
  EXPECT_EQ(SpoolerStatus() & PRINTER_STATUS_PAUSED, PRINTER_STATUS_PAUSED);

  SetAttributes(PRINTER_ATTRIBUTE_WORK_OFFLINE, 0);
  Tick(timer::kPrinterCheck);
  EXPECT_EQ(Shown().statusText, u"Power off or Cable Problem") << "set to work offline, it reads as off";

  // This sets direct printing and clears offline. The info page button then shows a message box
  // instead of printing.
  SetAttributes(PRINTER_ATTRIBUTE_DIRECT, PRINTER_ATTRIBUTE_WORK_OFFLINE);
  Tick(timer::kPrinterCheck);
  Click(button::kInfoPage);
  EXPECT_EQ(desktop_.messageBoxes, std::vector<std::u16string>{u"Please cancel 'Print directly to the printer'"});
  EXPECT_TRUE(infoPage_.printed.empty());
  SetAttributes(0, PRINTER_ATTRIBUTE_DIRECT);
  Tick(timer::kPrinterCheck);
  // Once direct printing is cleared and a check has run, the info page prints to kPrinter.
  Click(button::kInfoPage);
  EXPECT_EQ(infoPage_.printed, std::vector<std::u16string>{kPrinter});
}

TEST_F(StatusMonitorProgram, APrinterOnAPortThatIsNotUsbEndsTheProgram) {
  Start(true);
  HANDLE printer = nullptr;
  const PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(kPrinter, &printer, &admin));
  // The port is renamed to a non-USB name, and the next printer check ends the program.
  auto info = spooler::GetPrinterInfo2(printer);
  info->portName = u"IP_10.0.0.5";
  ASSERT_TRUE(spooler::SetPrinterInfo2(printer, *info));
  ClosePrinter(printer);
  Tick(timer::kPrinterCheck);
  EXPECT_TRUE(host_.quit);
  EXPECT_FALSE(StatusMonitor::ChooseUserPrinter()) << "nor does a user follow it";
}

TEST_F(StatusMonitorProgram, TheAnimationRunsThroughTheFramesUnlessTheSemaphoreIsTaken) {
  Start(false);
  EXPECT_EQ(Shown().picture, 414);
  Tick(timer::kAnimation);
  // Frames count from 1; one tick moves to frame 2 and picture 415.
  EXPECT_EQ(Shown().frame, 2);
  EXPECT_EQ(Shown().picture, 415);
  lock_.takenElsewhere = true;
  Tick(timer::kAnimation);
  EXPECT_EQ(Shown().frame, 2) << "a busy semaphore skips a frame";
  lock_.takenElsewhere = false;
  Tick(timer::kAnimation);
  // The next tick wraps past Ready's two frames, back to frame 1 and picture 414.
  EXPECT_EQ(Shown().frame, 1);
  EXPECT_EQ(Shown().picture, 414);
}

TEST_F(StatusMonitorProgram, TheAdviceIsPagedWhileTonerLowMakesItLong) {
  const auto table = SmDataFolders().front();
  std::filesystem::create_directories(table);
  // The duplex advice is replaced with numbered steps so that the paging can be seen.
  ASSERT_TRUE(profile::Write(table / "Marvosm.dat", u"StringName", u"RESUME_N_ERROR_DUPLEX_MIDDLE",
                             u"1. Take the pages 2. Turn them 3. Click Continue"));
  SetExchange(ex::kLmPrinterStatus, ex::key::kTonerLow, "1");
  Start(true);
  Status(kTurnOver);
  const std::u16string whole = u"1. Take the pages 2. Turn them 3. Click Continue\nPlease put in a new original Olvane cartridge";
  EXPECT_EQ(Shown().adviceText, whole);
  // The first advice tick keeps the whole text. Later ticks cut from the start up to the next
  // numbered step while keeping the toner line, and after the last step the whole text returns.
  Tick(timer::kAdvice);
  EXPECT_EQ(Shown().adviceText, whole);
  Tick(timer::kAdvice);
  EXPECT_EQ(Shown().adviceText, u"2. Turn them 3. Click Continue\nPlease put in a new original Olvane cartridge");
  Tick(timer::kAdvice);
  EXPECT_EQ(Shown().adviceText, u"3. Click Continue\nPlease put in a new original Olvane cartridge");
  Tick(timer::kAdvice);
  EXPECT_EQ(Shown().adviceText, whole);
}

TEST_F(StatusMonitorProgram, ANewPrinterNameTakesOverOnTheNextTick) {
  Start(true);
  SetExchange(ex::kPrinterInformation, ex::key::kPrinterName, ex::EncodePrinterName(u"Other"));
  Tick(timer::kPrinterCheck);
  // The new name takes effect only on the second printer check.
  EXPECT_EQ(monitor_->Printer(), kPrinter);
  Tick(timer::kPrinterCheck);
  EXPECT_EQ(monitor_->Printer(), u"Other");
}

TEST_F(StatusMonitorProgram, InTestModeTheAutoTestStatusIsShown) {
  // With the test flag set, the auto-test section's status 32 with value 128 is shown instead of
  // the reported ready.
  SetExchange(ex::kJobInformation, ex::key::kTestFlag, "1");
  SetExchange(ex::kAutoTest, ex::key::kErrorStatus, "32");
  SetExchange(ex::kAutoTest, ex::key::kValueCode, "128");
  Start(true);
  Status(kReady);
  EXPECT_EQ(Shown().statusText, u"Out Of Paper");
}

TEST_F(StatusMonitorProgram, MinimiseAndAboutGoToTheDesktop) {
  Start(false);
  // Minimise and About are passed to the desktop. Delete ends the program.
  Click(button::kMini);
  EXPECT_EQ(desktop_.minimised, 1);
  EXPECT_TRUE(Shown().minimised);
  Click(button::kAbout);
  EXPECT_EQ(desktop_.abouts, 1);
  Status(kPaperOut);
  EXPECT_FALSE(Shown().minimised) << "an error brings the window back";
  Click(button::kDelete);
  EXPECT_TRUE(host_.quit);
}

TEST_F(StatusMonitorProgram, StartingItAgainBringsTheWindowForward) {
  Start(true);
  Status(kReady);
  ASSERT_EQ(desktop_.opened, 0);
  // A raise request to a running program without a window opens one with the current status and
  // starts the idle timer.
  Dispatch(WM_SM_RAISE, kFromStatusMonitor, 0);
  EXPECT_EQ(desktop_.opened, 1);
  EXPECT_TRUE(Shown().open);
  EXPECT_EQ(Shown().statusText, u"Ready");
  EXPECT_TRUE(host_.timers.count(timer::kIdle)) << "the idle countdown runs for the window";

  Click(button::kMini);
  // On a minimised window, a raise request restores and raises it without opening another window.
  Dispatch(WM_SM_RAISE, kFromStatusMonitor, 0);
  EXPECT_EQ(desktop_.raised, 1);
  EXPECT_FALSE(Shown().minimised);
}

}  // namespace
}  // namespace marvo::statusmon::test
