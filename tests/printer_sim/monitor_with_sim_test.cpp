// The language monitor driving the printer simulator through the real port monitor: separate
// processes, real sockets, real waits.
#include <signal.h>

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <iterator>
#include <thread>

#include "lm/fakes.h"
#include "lm/monitor/recording_link.h"
#include "platform/ports/port_monitor.h"
#include "platform/ports/port_table.h"
#include "sim_job.h"
#include "sim_process.h"
#include "support/run_program.h"
#include "support/temp_root.h"

namespace marvo::test {
namespace {

namespace ex = exchange;
using namespace std::chrono_literals;

class MonitorWithSim : public RootTest {
 protected:
  // Binds USB001 to a simulator started with the given arguments.
  void StartPrinter(const std::vector<std::string>& args = {}) {
    // Each call starts a new simulator process under the test root; replacing the pointer destroys
    // any earlier one.
    sim_ = std::make_unique<SimProcess>(root_.Path(), args);
    // USB001 must be bound to the simulator before OpenPortEx so the port monitor opens the
    // simulator's target. ASSERT in this void helper only returns from the helper, so the calling
    // test carries on after a failure here.
    ASSERT_TRUE(ports::SetPortTarget(u"USB001", sim_->Target()));
    ASSERT_TRUE(monitor_.OpenPortEx(u"USB001", u"Marvo", &handle_, &ports::PortMonitor()));
  }

  // The default cut of SIZE_MAX sends the whole stream.
  bool RunJob(const Bytes& stream, size_t cut = SIZE_MAX) { return RunThroughMonitor(monitor_, handle_, stream, cut); }

  // Polls every 10 ms and returns false only once the deadline has passed with the condition still
  // false, so the condition is always checked at least once.
  bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 15s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(10ms);
    }
    return true;
  }

  // Looks through the whole history of posted lParams, so a status that was posted and later
  // replaced still counts.
  bool Posted(uint32_t lParam) const {
    const auto s = link_.Statuses();
    return std::find(s.begin(), s.end(), lParam) != s.end();
  }

  std::unique_ptr<SimProcess> sim_;
  lm::SystemClock clock_;
  FakeLink link_;
  lm::RecordingLink recording_{link_};  // keeps the printer's condition, as the library's routes do
  FakeQueue queue_;
  // Both link slots get the recording link; the last member answers 1 for any argument, the value
  // the routes test passes for its direct route.
  lm::LanguageMonitor monitor_{{clock_, recording_, recording_, queue_, [](int) { return 1; }}};
  // Filled by OpenPortEx in StartPrinter and reused by every RunJob of the test.
  void* handle_ = nullptr;
};

TEST_F(MonitorWithSim, AShortJobIsPrinted) {
  StartPrinter();
  const Job job = MakeJob(2, false);
  ASSERT_TRUE(RunJob(job.stream));
  ASSERT_TRUE(sim_->WaitForLog("job-end pages=2")) << sim_->Log();
  EXPECT_EQ(sim_->Log().find("stream-error"), std::string::npos) << sim_->Log();
  // The simulator names pages page-001.pbm onward, and each must hold exactly the bits that were
  // rendered.
  EXPECT_EQ(ReadPbmBits(sim_->Pages() / "page-001.pbm"), job.pages[0].bits);
  EXPECT_EQ(ReadPbmBits(sim_->Pages() / "page-002.pbm"), job.pages[1].bits);

  EXPECT_TRUE(Posted(lm::code::kJobStart));
  EXPECT_TRUE(Posted(lm::kind::STATUS_READY));
  EXPECT_FALSE(Posted(lm::code::kPowerOff));
  EXPECT_EQ(link_.JobEnds(), 1u);
  EXPECT_EQ(link_.Key(ex::kJobInformation, "JobCancel"), "0");
  EXPECT_EQ(link_.Key(ex::kJobInformation, "PrinterSerialNumber"), "AB12C000001");
  EXPECT_EQ(link_.Key(ex::kJobInformation, "FIRMWAREVER"), "3.1.1.2");
  EXPECT_EQ(link_.Key(ex::kJobInformation, "TONERREMAIN"), "80");
}

TEST_F(MonitorWithSim, ManualDuplexWaitsForContinue) {
  StartPrinter();
  const Job job = MakeJob(2, true);
  // The job runs on its own thread because RunJob returns only after the printer has taken every
  // page, and here the second page waits for continue.
  auto done = std::async(std::launch::async, [&] { return RunJob(job.stream); });
  ASSERT_TRUE(WaitFor([&] { return link_.Key(ex::kLmPrinterStatus, "CurrentPrinterStatus") == "125"; }));
  ASSERT_TRUE(WaitFor([&] { return Posted(lm::code::kManualDuplex); }));
  ASSERT_TRUE(sim_->WaitForLog("pause kind=manual-duplex"));
  // The half second gives a job that wrongly went on time to finish before the next checks show
  // that it has not.
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(done.wait_for(0s), std::future_status::timeout) << "the job waits for the turned pages";
  EXPECT_EQ(sim_->Log().find("page-printed page=2"), std::string::npos);

  // The continue command comes from a separate process of the tool, not from this one, and it
  // alone releases the pause.
  const auto result = RunProgram("marvo", {"continue"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  ASSERT_EQ(done.wait_for(30s), std::future_status::ready);
  EXPECT_TRUE(done.get());
  EXPECT_TRUE(sim_->WaitForLog("page-printed page=2")) << sim_->Log();
  // Once the job is done, the ContinueGo key in the button event section reads "0" again.
  EXPECT_EQ(link_.Key(ex::kButtonEvent, "ContinueGo"), "0");
}

TEST_F(MonitorWithSim, PaperOutIsReportedAndClears) {
  StartPrinter({"--fault", "paper-out@1"});
  const Job job = MakeJob(1, false);
  auto done = std::async(std::launch::async, [&] { return RunJob(job.stream); });
  // The lParam carries 0x80 in its high 16 bits and 32 (0x20) in its low 16 bits, the same two
  // bytes the model test expects in the record's item during paper-out.
  ASSERT_TRUE(WaitFor([&] { return Posted(0x80 * 65536 + 32); })) << sim_->Log();
  ASSERT_TRUE(sim_->WaitForLog("fault kind=paper-out page=1"));
  // Still running after 300 ms because the page cannot print until the fault is cleared.
  EXPECT_EQ(done.wait_for(300ms), std::future_status::timeout);
  EXPECT_EQ(sim_->Log().find("page-printed"), std::string::npos);

  // SIGUSR1 clears the simulator's fault, as its help text mentions, and the log then shows
  // fault-cleared.
  sim_->Signal(SIGUSR1);
  ASSERT_EQ(done.wait_for(30s), std::future_status::ready);
  EXPECT_TRUE(done.get());
  EXPECT_TRUE(sim_->WaitForLog("page-printed page=1")) << sim_->Log();
  EXPECT_NE(sim_->Log().find("fault-cleared kind=paper-out"), std::string::npos);
}

TEST_F(MonitorWithSim, APaperMismatchGoesOnWithContinue) {
  StartPrinter({"--fault", "paper-mismatch@1"});
  const Job job = MakeJob(1, false);
  auto done = std::async(std::launch::async, [&] { return RunJob(job.stream); });
  // Built the same way as the paper-out value, with 35 (0x23), the item byte the model test gives
  // paper-mismatch.
  ASSERT_TRUE(WaitFor([&] { return Posted(0x80 * 65536 + 35); })) << sim_->Log();
  EXPECT_EQ(done.wait_for(300ms), std::future_status::timeout);

  const auto result = RunProgram("marvo", {"continue"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  ASSERT_EQ(done.wait_for(30s), std::future_status::ready);
  EXPECT_TRUE(done.get());
  EXPECT_TRUE(sim_->WaitForLog("page-printed page=1")) << sim_->Log();
  // Unlike paper-out, this fault ends with the continue command that reaches the printer, not with
  // a signal.
  EXPECT_NE(sim_->Log().find("continue\n"), std::string::npos) << "the printer got the continue frame";
}

TEST_F(MonitorWithSim, APrinterCancelEndsTheJob) {
  StartPrinter({"--fault", "cancel@1"});
  const Job job = MakeJob(3, false);
  // RunJob still succeeds: the host sends and ends the whole job even though the printer throws
  // its pages away.
  ASSERT_TRUE(RunJob(job.stream));
  EXPECT_TRUE(Posted(lm::code::kJobCancelled));
  EXPECT_TRUE(sim_->WaitForLog("fault kind=cancel page=1"));
  EXPECT_EQ(sim_->Log().find("page-printed"), std::string::npos) << sim_->Log();
}

TEST_F(MonitorWithSim, APrinterThatStopsAnsweringIsReportedOffUntilItAnswers) {
  StartPrinter({"--fault", "no-answer@1"});
  const Job job = MakeJob(2, false);
  auto done = std::async(std::launch::async, [&] { return RunJob(job.stream); });
  // The deadline is 20 s here instead of the default 15 s.
  ASSERT_TRUE(WaitFor([&] { return Posted(lm::code::kPowerOff); }, 20s)) << sim_->Log();
  EXPECT_EQ(done.wait_for(0s), std::future_status::timeout);

  sim_->Signal(SIGUSR1);
  ASSERT_EQ(done.wait_for(30s), std::future_status::ready);
  EXPECT_TRUE(done.get());
  EXPECT_TRUE(sim_->WaitForLog("page-printed page=2")) << sim_->Log();
  EXPECT_NE(sim_->Log().find("fault-cleared kind=no-answer"), std::string::npos);
}

TEST_F(MonitorWithSim, ACancelledJobIsAbortedOnThePrinter) {
  StartPrinter();
  const Job job = MakeJob(2, false);
  // Sends only the first half of the bytes and then ends the document, as a cancelled job does.
  ASSERT_TRUE(RunJob(job.stream, job.stream.size() / 2));
  // The renderer's jobs ask for the abort by UEL.
  ASSERT_TRUE(sim_->WaitForLog("job-cancelled by=host-uel")) << sim_->Log();
  EXPECT_NE(sim_->Log().find("page-printed page=1"), std::string::npos) << "what came before the cancel printed";
  EXPECT_EQ(link_.Key(ex::kJobInformation, "JobCancel"), "1");
  // The printer is ready for the next job.
  ASSERT_TRUE(RunJob(job.stream));
  EXPECT_TRUE(sim_->WaitForLog("job-end pages=2")) << sim_->Log();
  EXPECT_EQ(sim_->Log().find("stream-error"), std::string::npos) << sim_->Log();
}

TEST_F(MonitorWithSim, APrinterThatIsNotThereIsReportedOffline) {
  // The socket path under the root has nothing listening on it.
  ASSERT_TRUE(ports::SetPortTarget(u"USB001", "sim:" + (root_.Path() / "nobody.sock").string()));
  ASSERT_TRUE(monitor_.OpenPortEx(u"USB001", u"Marvo", &handle_, &ports::PortMonitor()));
  DOC_INFO_1W doc{u"Report", nullptr, u"RAW"};
  // StartDocPort fails when the printer cannot be reached, and power-off is posted in place of a
  // job start.
  EXPECT_FALSE(monitor_.StartDocPort(handle_, u"Marvo", 5, 1, &doc));
  EXPECT_TRUE(Posted(lm::code::kPowerOff));
  EXPECT_FALSE(monitor_.Held());
}

}  // namespace
}  // namespace marvo::test
