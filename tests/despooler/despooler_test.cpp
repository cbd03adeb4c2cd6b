// The despooler sending spooled jobs through the real language monitor (Marvolm, loaded as the
// spooler loads it) and the port monitor to the printer simulator, with the relay and a stand-in
// status monitor as separate processes, and `marvo continue` / `marvo cancel` as the user's.
#include <signal.h>

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <future>
#include <mutex>
#include <thread>

#include "base/utf16.h"
#include "lm/exchange/exchange_file.h"
#include "platform/ipc/pipe.h"
#include "platform/known_folders.h"
#include "platform/ports/port_table.h"
#include "setup/registration.h"
#include "printer_sim/sim_job.h"
#include "printer_sim/sim_process.h"
#include "relay/protocol.h"
#include "spool_helper.h"
#include "support/file_size_limit.h"
#include "support/installed_relay.h"
#include "support/run_program.h"
#include "support/temp_root.h"
#include "tools/despooler/despooler.h"
#include "tools/despooler/sim_printer.h"

namespace marvo::test {
namespace {

namespace fs = std::filesystem;
namespace ex = exchange;
using namespace std::chrono_literals;
using despooler::Outcome;

// The simulator port that the default printer uses; failure messages name the printer by it.
constexpr std::u16string_view kPort = registration::kSimulatorPort;

// Stops the simulator the despooler started on the default socket (found by its command line).
void StopStartedSimulator(const fs::path& socket) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream in(entry.path() / "cmdline");
    const std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (cmdline.find("marvo-printer-sim") != std::string::npos && cmdline.find(socket.string()) != std::string::npos) {
      kill(std::stoi(entry.path().filename().string()), SIGTERM);
    }
  }
}

class Despooler : public RootTest {
 protected:
  void SetUp() override {
    // The monitor runs outside a login session here, so it reaches the exchange file and the
    // status monitor through the relay, as the spooler's monitor does.
    setenv("MARVO_RUNTIME_DIR", (root_.Path() / "run").c_str(), 1);
    // The session id must match the 7 used below to compute the relay's pipe path.
    setenv("MARVO_SESSION_ID", "7", 1);
    InstallRelayWithStandInMonitor(root_.Path());
    relay_ = std::make_unique<ChildProcess>(std::vector<std::string>{(root_.Path() / "bin/MarvoRelay").string()});
    const auto pipe = platform::PipeSocketPath(platform::SessionPipeName(relay::kPipeBaseName, 7));
    ASSERT_TRUE(pipe);
    // Waits up to 500 × 10 ms, about 5 s, for the relay's pipe socket to appear. The loop never
    // fails on its own; later steps fail if the relay never came up.
    for (int i = 0; i < 500 && !fs::exists(*pipe); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(AddDefaultPrinter());
  }
  void TearDown() override {
    // A test that stopped early leaves no despooler waiting on its printer.
    CancelAll(kPrinter);
    // Every task captures `this` and writes mutex_ and progress_, so each one must finish before
    // the fixture is destroyed.
    for (auto& running : running_) running.wait();
    // This finds only a simulator the despooler started by itself on the default socket; one
    // started by StartPrinter is held in sim_ instead.
    StopStartedSimulator(despooler::DefaultSimPrinter().socket);
    // The relay is stopped only after every despooler has finished, because the monitor reaches
    // the exchange file and the status monitor through it.
    relay_.reset();
    unsetenv("MARVO_RUNTIME_DIR");
    unsetenv("MARVO_SESSION_ID");
  }

  // Binds the default printer's port to a simulator started with these arguments.
  void StartPrinter(const std::vector<std::string>& args = {}) {
    fs::create_directories(root_.Path() / "sim");
    sim_ = std::make_unique<SimProcess>(root_.Path() / "sim", args);
    // Points the printer's port at this simulator. Without this call the despooler starts a
    // simulator of its own, as the first test shows.
    ASSERT_TRUE(ports::SetPortTarget(kPort, sim_->Target()));
  }

  // Runs one job's despooler on its own thread and keeps the shared future in running_ so that
  // TearDown can wait on it. Progress records and the failure text land in members that are read
  // under the mutex.
  std::shared_future<Outcome> Despool(uint32_t jobId) {
    return running_.emplace_back(std::async(std::launch::async, [this, jobId] {
      std::string why;
      const Outcome outcome = despooler::DespoolJob(kPrinter, jobId, [this](const despooler::Progress& p) {
        std::lock_guard lock(mutex_);
        progress_.push_back(p);
      }, &why);
      std::lock_guard lock(mutex_);
      // why_ is written only after DespoolJob returns, so it means something only once the future
      // is ready. Every concurrent task overwrites the same string.
      why_ = why;
      return outcome;
    }));
  }

  // The operator fixes the printer; the held job then prints to its end.
  void ClearFaultAndExpectPrinted(const std::shared_future<Outcome>& done, int pages) {
    // After the signal, waits up to 30 s for the held despooler to finish, and for the simulator
    // log to record a job end with exactly `pages` pages.
    sim_->Signal(SIGUSR1);
    ASSERT_EQ(done.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(done.get(), Outcome::Printed) << why_;
    EXPECT_TRUE(sim_->WaitForLog("job-end pages=" + std::to_string(pages))) << sim_->Log();
  }

  // Returns a copy, so callers can inspect it while despooler threads keep appending.
  std::vector<despooler::Progress> Progress() {
    std::lock_guard lock(mutex_);
    return progress_;
  }

  // Reads a value from the exchange file as the monitor wrote it; a missing key yields an empty
  // string.
  static std::string Exchange(const char* section, const char* key) {
    return ex::FileAccess().ReadText(section, key, "");
  }
  // Polls every 20 ms. The condition is evaluated at least once, even with a zero timeout, and is
  // checked before the deadline.
  static bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }
  // The stand-in status monitor got WM_LM_STATUS with this value.
  bool StatusMonitorGot(uint32_t lParam) {
    // The value is matched in decimal with its trailing newline, so an lParam of 32 does not also
    // match a logged 320.
    return WaitForFileText(root_.Path() / "statusmon.log", "message 1027 102 " + std::to_string(lParam) + "\n");
  }

  static std::vector<QueuedJob> Queue() { return QueueOf(kPrinter); }

  std::unique_ptr<ChildProcess> relay_;
  std::unique_ptr<SimProcess> sim_;
  // Futures of every despooler a test started through Despool; TearDown waits on all of them.
  std::vector<std::shared_future<Outcome>> running_;
  // Guards progress_ and why_, which despooler threads write while the test thread reads them.
  std::mutex mutex_;
  std::vector<despooler::Progress> progress_;
  std::string why_;
};

// There is no StartPrinter here: the despooler must point the port at a simulator it starts on the
// default socket.
TEST_F(Despooler, AFreshInstallPrintsOnTheSimulatorItStarts) {
  const Job job = MakeJob(2, false);
  const uint32_t id = SpoolJob(kPrinter, u"Report", job.stream);
  ASSERT_NE(id, 0u);
  const std::string spoolFile = Queue().at(0).spoolFile;

  const auto place = despooler::DefaultSimPrinter();
  auto done = Despool(id);
  ASSERT_EQ(done.wait_for(60s), std::future_status::ready);
  ASSERT_EQ(done.get(), Outcome::Printed) << why_;

  // The port's target text must name the default simulator socket, which shows that the despooler
  // rebound the port itself.
  EXPECT_EQ(ports::PortTargetText(kPort), "sim:" + place.socket.string());
  const std::string log = FileText(place.log);
  EXPECT_NE(log.find("job-end pages=2"), std::string::npos) << log;
  EXPECT_EQ(log.find("stream-error"), std::string::npos) << log;
  // Each printed page bitmap must match the page built into the job, bit for bit.
  EXPECT_EQ(ReadPbmBits(place.pages / "page-001.pbm"), job.pages[0].bits);
  EXPECT_EQ(ReadPbmBits(place.pages / "page-002.pbm"), job.pages[1].bits);

  EXPECT_TRUE(Queue().empty()) << "a printed job leaves the queue";
  EXPECT_FALSE(fs::exists(spoolFile));
  const auto progress = Progress();
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back().state, "printed");
  EXPECT_EQ(progress.back().pagesSent, 2u);
  // JobCancel in the exchange file must read "0" after a clean print.
  EXPECT_EQ(Exchange(ex::kJobInformation, "JobCancel"), "0");
}

TEST_F(Despooler, MarvoPrintWaitsUntilThePrinterHasPrintedWhatWasRendered) {
  // A small image: a frame and a diagonal.
  const fs::path image = root_.Path() / "frame.pbm";
  {
    // P4 is binary PBM: a width of 64 gives 8 bytes per row, one bit per pixel, with the most
    // significant bit leftmost.
    std::ofstream out(image, std::ios::binary);
    out << "P4\n64 48\n";
    for (int y = 0; y < 48; ++y) {
      for (int byte = 0; byte < 8; ++byte) {
        // Rows 0 and 47 are solid. Every row also sets the leftmost pixel of byte 0 and the
        // rightmost pixel of byte 7, which draws the frame's sides.
        uint8_t bits = (y == 0 || y == 47) ? 0xFF : 0;
        if (byte == 0) bits |= 0x80;
        if (byte == 7) bits |= 0x01;
        // Row y sets pixel y: byte y/8, bit y%8 counted from the left. For example, y=10 sets 0x20
        // in byte 1; rows 0 to 47 reach only bytes 0 to 5.
        if (y / 8 == byte) bits |= static_cast<uint8_t>(0x80 >> (y % 8));
        out.put(static_cast<char>(bits));
      }
    }
  }
  const fs::path file = root_.Path() / "frame.prn";
  // The image is first rendered to a file and decoded, which gives reference pages to compare the
  // printed page against.
  const auto rendered = RunProgram("marvo", {"print", "-o", file.string(), image.string()});
  ASSERT_EQ(rendered.exitCode, 0) << rendered.err;
  const auto decoded = RunProgram("marvo", {"decode", file.string(), "--pages", (root_.Path() / "decoded").string()});
  ASSERT_EQ(decoded.exitCode, 0) << decoded.err;

  // Without -o the print command spools and despools the job itself and returns only after the
  // simulator has printed it.
  const auto printed = RunProgram("marvo", {"print", image.string()});
  ASSERT_EQ(printed.exitCode, 0) << printed.err;
  const auto place = despooler::DefaultSimPrinter();
  EXPECT_NE(printed.err.find("printed, 1 page sent"), std::string::npos) << printed.err;
  EXPECT_NE(printed.err.find("the printer simulator prints into " + place.pages.string()), std::string::npos)
      << printed.err;
  // The printed page must equal the decoded rendering byte for byte; the non-empty check below
  // keeps two empty texts from passing as equal.
  EXPECT_EQ(FileText(place.pages / "page-001.pbm"), FileText(root_.Path() / "decoded/page-001.pbm"));
  EXPECT_FALSE(FileText(place.pages / "page-001.pbm").empty());
  EXPECT_TRUE(Queue().empty());
}

TEST_F(Despooler, APrinterThatKeepsPrintedJobsKeepsThemMarkedPrinted) {
  StartPrinter();
  // With kept jobs turned on, a printed job stays in the queue instead of being deleted.
  ASSERT_TRUE(KeepPrintedJobs(kPrinter));

  const uint32_t id = SpoolJob(kPrinter, u"Kept", MakeJob(2, false).stream);
  auto done = Despool(id);
  ASSERT_EQ(done.wait_for(60s), std::future_status::ready);
  ASSERT_EQ(done.get(), Outcome::Printed) << why_;
  const auto queue = Queue();
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_TRUE(queue[0].printed);
  EXPECT_FALSE(queue[0].printing);
  EXPECT_EQ(queue[0].pagesPrinted, 2u);
  // Printed jobs are not sent again.
  std::string why;
  EXPECT_EQ(despooler::DespoolQueue(kPrinter, {}, &why), Outcome::Printed) << why;
  // The second search starts just after the first "job-start", so finding none means the kept job
  // was sent only once.
  EXPECT_EQ(sim_->Log().find("job-start", sim_->Log().find("job-start") + 1), std::string::npos) << sim_->Log();
}

TEST_F(Despooler, ManualDuplexWaitsAtTheTurnOverUntilContinue) {
  StartPrinter();
  const uint32_t id = SpoolJob(kPrinter, u"Duplex", MakeJob(3, true).stream);
  auto done = Despool(id);
  // Waits for the monitor to publish 125 in the exchange file, the same value the progress check
  // below expects while the sheets wait to be turned.
  ASSERT_TRUE(WaitFor([] { return Exchange(ex::kLmPrinterStatus, "CurrentPrinterStatus") == "125"; }));
  ASSERT_TRUE(sim_->WaitForLog("pause kind=manual-duplex"));
  // The half-second pause gives a job that wrongly kept going time to finish before the next
  // checks look.
  std::this_thread::sleep_for(500ms);
  // wait_for(0s) only tests whether the future is ready, without waiting.
  EXPECT_EQ(done.wait_for(0s), std::future_status::timeout) << "the job waits for the turned pages";
  EXPECT_EQ(sim_->Log().find("page-printed page=2"), std::string::npos);
  EXPECT_TRUE(Queue().at(0).printing);
  // The despooler reports between the monitor's writes, which hold the job at their own pace.
  EXPECT_TRUE(WaitFor([this] {
    const auto waiting = Progress();
    return !waiting.empty() && waiting.back().printerStatus == 125;
  })) << "the progress shows the printer waiting for the turned pages";

  // continue must release the held job, after which printing goes on to the end of all three
  // pages.
  const auto result = RunProgram("marvo", {"continue"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  ASSERT_EQ(done.wait_for(30s), std::future_status::ready);
  EXPECT_EQ(done.get(), Outcome::Printed) << why_;
  EXPECT_TRUE(sim_->WaitForLog("job-end pages=3")) << sim_->Log();
  EXPECT_TRUE(Queue().empty());
}

TEST_F(Despooler, APaperOutAtPageTwoIsReportedAndPrintingResumesWhenCleared) {
  StartPrinter({"--fault", "paper-out@2"});
  const uint32_t id = SpoolJob(kPrinter, u"Paper", MakeJob(3, false).stream);
  auto done = Despool(id);
  // 0x80 * 65536 + 32 is 0x800020: a high word of 0x80 and a low word of 32, the same 32 that
  // status --json reports below.
  ASSERT_TRUE(StatusMonitorGot(0x80 * 65536 + 32)) << FileText(root_.Path() / "statusmon.log") << sim_->Log();
  ASSERT_TRUE(sim_->WaitForLog("fault kind=paper-out page=2"));
  // The short wait confirms the job is held at the fault rather than failed or finished.
  EXPECT_EQ(done.wait_for(300ms), std::future_status::timeout);
  EXPECT_NE(sim_->Log().find("page-printed page=1"), std::string::npos);
  EXPECT_EQ(sim_->Log().find("page-printed page=2"), std::string::npos);

  // Every view of the printer says so within a few seconds: the progress marvo print shows, marvo
  // status and marvo printers.
  EXPECT_TRUE(WaitFor([this] {
    const auto now = Progress();
    // ProgressText turns the latest progress record into the line the user sees; it must mention
    // the paper-out within 5 s.
    return !now.empty() && despooler::ProgressText(now.back()).find("Out of paper") != std::string::npos;
  }, 5s)) << (Progress().empty() ? "" : despooler::ProgressText(Progress().back()));
  const auto status = nlohmann::json::parse(RunProgram("marvo", {"status", "--json"}).out);
  EXPECT_EQ(status.at("printerStatus").at("code"), 32) << status;
  EXPECT_EQ(status.at("printerStatus").at("problem"), true) << status;
  const auto printers = nlohmann::json::parse(RunProgram("marvo", {"printers", "--json"}).out);
  EXPECT_NE(printers.at(0).at("state").get<std::string>().find("Out of paper"), std::string::npos) << printers;
  // Unlike the manual-duplex pause, continue fails with exit code 1 while the fault is a
  // paper-out.
  EXPECT_EQ(RunProgram("marvo", {"continue"}).exitCode, 1) << "GO does not load paper";

  ClearFaultAndExpectPrinted(done, 3);
  EXPECT_EQ(nlohmann::json::parse(RunProgram("marvo", {"status", "--json"}).out).at("printerStatus").at("problem"),
            false);
}

// A job printed outside any desktop session, with no relay: the monitor keeps the exchange file
// itself, so the turn-over shows in marvo status and marvo continue lets the job go on.
TEST_F(Despooler, WithoutARelayTheTurnOverStillShowsAndContinueWorks) {
  // Resetting relay_ ends the relay process before anything is spooled; the reset in TearDown then
  // has nothing left to stop.
  relay_.reset();
  ASSERT_TRUE(ex::EnsureFolders());  // the shared folder, as the printer's set-up makes it
  StartPrinter();
  const uint32_t id = SpoolJob(kPrinter, u"Duplex", MakeJob(3, true).stream);
  auto done = Despool(id);
  // Polls status --json until printerStatus is present and its code is 125. A null printerStatus
  // means nothing has been published yet.
  ASSERT_TRUE(WaitFor([] {
    const auto status = nlohmann::json::parse(RunProgram("marvo", {"status", "--json"}).out);
    return !status.at("printerStatus").is_null() && status["printerStatus"].at("code") == 125;
  })) << RunProgram("marvo", {"status"}).out;
  EXPECT_NE(RunProgram("marvo", {"status"}).out.find("Manual duplex: put the printed sheets back"), std::string::npos);
  EXPECT_EQ(done.wait_for(0s), std::future_status::timeout);

  const auto result = RunProgram("marvo", {"continue"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  ASSERT_EQ(done.wait_for(30s), std::future_status::ready);
  EXPECT_EQ(done.get(), Outcome::Printed) << why_;
  EXPECT_TRUE(sim_->WaitForLog("job-end pages=3")) << sim_->Log();
  // A second continue, with nothing held any more, fails with exit code 1.
  EXPECT_EQ(RunProgram("marvo", {"continue"}).exitCode, 1) << "nothing waits any more";
}

// A printer added with marvo printer add prints on the device it was added on.
TEST_F(Despooler, APrinterAddedOnADevicePrintsThere) {
  StartPrinter();
  // The device is the simulator's own target, so the new printer's port reaches the same
  // simulator.
  const auto added = RunProgram("marvo", {"printer", "add", "Desk", "--device", sim_->Target()});
  ASSERT_EQ(added.exitCode, 0) << added.err;
  const uint32_t id = SpoolJob(u"Desk", u"Memo", MakeJob(1, false).stream);
  std::string why;
  // This despool runs on the test thread rather than through Despool, so TearDown has nothing of
  // it to wait for.
  EXPECT_EQ(despooler::DespoolJob(u"Desk", id, {}, &why), Outcome::Printed) << why;
  EXPECT_TRUE(sim_->WaitForLog("job-end pages=1")) << sim_->Log();
  EXPECT_EQ(RunProgram("marvo", {"printer", "remove", "Desk"}).exitCode, 0);
}

TEST_F(Despooler, CancellingMidwayAbortsTheJobOnThePrinter) {
  StartPrinter();
  const uint32_t id = SpoolJob(kPrinter, u"Cancel me", MakeJob(3, true).stream);
  const std::string spoolFile = Queue().at(0).spoolFile;
  auto done = Despool(id);
  // The cancel is sent only once the job is held at the turn-over, so it arrives while pages are
  // still unsent.
  ASSERT_TRUE(WaitFor([] { return Exchange(ex::kLmPrinterStatus, "CurrentPrinterStatus") == "125"; }));

  const auto result = RunProgram("marvo", {"cancel", std::to_string(id)});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  ASSERT_EQ(done.wait_for(30s), std::future_status::ready);
  EXPECT_EQ(done.get(), Outcome::Cancelled) << why_;
  // The simulator must log the cancel as coming from the host, and page 2 must never print.
  EXPECT_TRUE(sim_->WaitForLog("job-cancelled by=host-uel")) << sim_->Log();
  EXPECT_EQ(sim_->Log().find("page-printed page=2"), std::string::npos) << sim_->Log();
  EXPECT_EQ(Exchange(ex::kJobInformation, "JobCancel"), "1");
  EXPECT_TRUE(Queue().empty());
  EXPECT_FALSE(fs::exists(spoolFile));
  // Nothing waits for turned pages any more, whether a status monitor runs or not.
  EXPECT_EQ(Exchange(ex::kLmPrinterStatus, "CurrentPrinterStatus"), "64");
  const auto status = RunProgram("marvo", {"status"});
  EXPECT_EQ(status.out.find("turned over"), std::string::npos) << status.out;
}

TEST_F(Despooler, APrinterThatStopsAnsweringBringsThePowerOffReport) {
  StartPrinter({"--fault", "no-answer@1"});
  const uint32_t id = SpoolJob(kPrinter, u"Silent", MakeJob(2, false).stream);
  auto done = Despool(id);
  ASSERT_TRUE(StatusMonitorGot(0x81007E)) << FileText(root_.Path() / "statusmon.log") << sim_->Log();
  EXPECT_EQ(done.wait_for(0s), std::future_status::timeout);

  ClearFaultAndExpectPrinted(done, 2);
}

TEST_F(Despooler, APrinterSwitchedOffAndOnMidJobFailsTheJobAndKeepsItForTheNextTry) {
  StartPrinter({"--fault", "paper-out@2"});
  const uint32_t id = SpoolJob(kPrinter, u"Lost", MakeJob(3, false).stream);
  auto done = Despool(id);
  ASSERT_TRUE(sim_->WaitForLog("fault kind=paper-out page=2"));
  // Stopping the simulator and starting a new one on the same socket acts as a power cycle. The
  // old log is removed, so the checks below see only the new printer's output.
  sim_->Stop();
  fs::remove(root_.Path() / "sim/printer.log");
  sim_ = std::make_unique<SimProcess>(root_.Path() / "sim");  // on again, on the same socket

  ASSERT_EQ(done.wait_for(60s), std::future_status::ready);
  EXPECT_EQ(done.get(), Outcome::Failed);
  EXPECT_NE(why_.find("job " + std::to_string(id) + " was not printed: the printer on " + Utf16ToUtf8(kPort) +
                      " went away in the middle of the job"),
            std::string::npos)
      << why_;
  EXPECT_NE(why_.find("it stays in the queue (marvo despool sends it again)"), std::string::npos) << why_;
  EXPECT_EQ(sim_->Log().find("page-printed"), std::string::npos) << "the rest went to the fresh printer";
  auto queue = Queue();
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_TRUE(queue[0].error);
  EXPECT_FALSE(queue[0].printing);

  // despool with no job number sends the whole queue, including the job marked with an error.
  const auto again = RunProgram("marvo", {"despool"});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_TRUE(sim_->WaitForLog("job-end pages=3")) << sim_->Log();
  EXPECT_TRUE(Queue().empty());
}

TEST_F(Despooler, AJobThePrinterCancelsIsReportedCancelledWithAFailingExit) {
  StartPrinter({"--fault", "cancel@2"});
  const uint32_t id = SpoolJob(kPrinter, u"Cancelled there", MakeJob(3, false).stream);
  const auto result = RunProgram("marvo", {"despool", std::to_string(id)});
  EXPECT_NE(result.exitCode, 0);
  EXPECT_NE(result.err.find("marvo: job " + std::to_string(id) + " was cancelled at the printer"), std::string::npos)
      << result.err;
  // The absence of ": printed" in stderr rules out a success line appearing next to the cancel
  // message.
  EXPECT_EQ(result.err.find(": printed"), std::string::npos) << result.err;
  EXPECT_TRUE(sim_->WaitForLog("fault kind=cancel page=2"));
  EXPECT_TRUE(Queue().empty()) << "a cancelled job leaves the queue";
}

TEST_F(Despooler, APrinterKilledMidJobIsReportedAndASecondDespoolerSaysWhatItWaitsFor) {
  StartPrinter({"--fault", "paper-out@2"});
  const uint32_t id = SpoolJob(kPrinter, u"Killed", MakeJob(3, false).stream);
  auto done = Despool(id);
  ASSERT_TRUE(sim_->WaitForLog("fault kind=paper-out page=2"));
  // A second despooler starts while the first one holds the printer. The 1.5 s pause lets it begin
  // waiting before the simulator is stopped.
  auto second = std::async(std::launch::async, [] { return RunProgram("marvo", {"despool"}); });
  std::this_thread::sleep_for(1500ms);
  sim_->Stop();

  ASSERT_EQ(done.wait_for(60s), std::future_status::ready);
  EXPECT_EQ(done.get(), Outcome::Failed);
  EXPECT_NE(why_.find("went away in the middle of the job (switched off or unplugged)"), std::string::npos) << why_;
  ASSERT_EQ(second.wait_for(60s), std::future_status::ready);
  const auto waited = second.get();
  EXPECT_NE(waited.exitCode, 0);
  // The second despooler's message must name both the other sender and the lost printer, and say
  // that the job stays queued.
  EXPECT_NE(waited.err.find("another process is sending to the printer"), std::string::npos) << waited.err;
  EXPECT_NE(waited.err.find("is it switched on and connected?"), std::string::npos) << waited.err;
  EXPECT_NE(waited.err.find("it stays in the queue"), std::string::npos) << waited.err;
  ASSERT_EQ(Queue().size(), 1u);
  EXPECT_TRUE(Queue()[0].error);
}

TEST_F(Despooler, APrinterThatCannotPrintAPageHoldsTheJobWithAPrinterError) {
  {
    // The limit lasts only for this block, during which the simulator is started; the despooler
    // and the checks below run after it is lifted.
    const FileSizeLimit full(9000);  // room for the simulator's log, not for a page (9611 bytes)
    StartPrinter();
  }
  const uint32_t id = SpoolJob(kPrinter, u"Full disk", MakeJob(2, false).stream);
  auto done = Despool(id);
  ASSERT_TRUE(sim_->WaitForLog("fault kind=engine-error page=1")) << sim_->Log();
  EXPECT_NE(sim_->Log().find("page-failed page=1"), std::string::npos) << sim_->Log();
  EXPECT_TRUE(StatusMonitorGot(0x81 * 65536 + 1)) << FileText(root_.Path() / "statusmon.log");
  // A job the printer could not print stays held instead of finishing, until it is cancelled
  // below.
  EXPECT_EQ(done.wait_for(500ms), std::future_status::timeout) << "a job the printer could not print is not done";
  EXPECT_TRUE(fs::is_empty(sim_->Pages())) << "a part of a page was left";

  ASSERT_EQ(RunProgram("marvo", {"cancel", std::to_string(id)}).exitCode, 0);
  ASSERT_EQ(done.wait_for(30s), std::future_status::ready);
  EXPECT_EQ(done.get(), Outcome::Cancelled);
  EXPECT_TRUE(Queue().empty());
}

TEST_F(Despooler, JobsGoInQueueOrderOneAtATime) {
  StartPrinter();
  const uint32_t first = SpoolJob(kPrinter, u"First", MakeJob(1, false).stream);
  const uint32_t second = SpoolJob(kPrinter, u"Second", MakeJob(2, false).stream);
  // The second job's despooler sends the first one before it; the first job's waits its turn.
  auto forSecond = Despool(second);
  auto forFirst = Despool(first);
  // Both despoolers must finish. why_ keeps only the failure text of whichever one finished last.
  ASSERT_EQ(forSecond.wait_for(60s), std::future_status::ready);
  ASSERT_EQ(forFirst.wait_for(60s), std::future_status::ready);
  EXPECT_EQ(forSecond.get(), Outcome::Printed) << why_;
  EXPECT_EQ(forFirst.get(), Outcome::Printed) << why_;

  const std::string log = sim_->Log();
  // Log positions prove the order: the end of the one-page job must come before the second
  // job-start, and the two-page end must come after it.
  const size_t firstEnd = log.find("job-end pages=1");
  const size_t secondStart = log.find("job-start", log.find("job-start") + 1);
  ASSERT_NE(firstEnd, std::string::npos) << log;
  ASSERT_NE(secondStart, std::string::npos) << log;
  EXPECT_LT(firstEnd, secondStart) << log;
  EXPECT_NE(log.find("job-end pages=2", secondStart), std::string::npos) << log;
  EXPECT_TRUE(Queue().empty());
}

TEST_F(Despooler, APortThatReachesNoPrinterLeavesTheJobQueuedWithAnError) {
  // Points the port at a socket that nothing listens on, so sending fails before any data reaches
  // a printer.
  ASSERT_TRUE(ports::SetPortTarget(kPort, "sim:" + (root_.Path() / "nobody.sock").string()));
  const uint32_t id = SpoolJob(kPrinter, u"Nowhere", MakeJob(1, false).stream);
  std::string why;
  EXPECT_EQ(despooler::DespoolJob(kPrinter, id, {}, &why), Outcome::Failed);
  EXPECT_NE(why.find("was not printed: the printer on USBSIM001 did not take the job"), std::string::npos) << why;
  EXPECT_NE(why.find("it stays in the queue"), std::string::npos) << why;
  const auto queue = Queue();
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_TRUE(queue[0].error);
  EXPECT_FALSE(queue[0].printing);

  // Once the printer is there, the job goes.
  StartPrinter();
  // DespoolQueue sends the job marked with an error again once a printer answers.
  EXPECT_EQ(despooler::DespoolQueue(kPrinter, {}, &why), Outcome::Printed) << why;
  EXPECT_TRUE(sim_->WaitForLog("job-end pages=1")) << sim_->Log();
  EXPECT_TRUE(Queue().empty());
}

// marvo print killed while it spools a job (no chance to clean up): the job is not left
// "spooling" for ever; cancelling it removes it at once and despooling it does not wait on it.
TEST_F(Despooler, AJobWhoseWriterDiedIsNeitherWaitedOnNorKept) {
  // The same scenario runs twice: once cleaned up by a cancel, once by a despool attempt.
  for (const bool cancel : {true, false}) {
    // A high resolution and 50 collated copies keep the writer spooling long enough for it to be
    // killed in the middle of the job.
    ChildProcess writer({BinPath("marvo"), "print", "--resolution", "1200", "--copies", "50", "--collate",
                         MARVO_SAMPLE_PDF});
    // Waits until the job appears in the queue, which means the writer has begun spooling.
    ASSERT_TRUE(WaitFor([] { return !Queue().empty(); })) << "the job never showed";
    const uint32_t id = Queue().at(0).id;
    // SIGKILL leaves the writer no chance to clean up; Stop then collects the process.
    writer.Signal(SIGKILL);
    writer.Stop();
    ASSERT_EQ(Queue().size(), 1u) << "killed before it could clean up";
    if (cancel) {
      const auto result = RunProgram("marvo", {"cancel", std::to_string(id)});
      EXPECT_EQ(result.exitCode, 0) << result.err;
    } else {
      std::string why;
      EXPECT_EQ(despooler::DespoolJob(kPrinter, id, {}, &why), Outcome::Failed);
      // Despooling a job whose writer died fails with a reason, and the job still leaves the
      // queue.
      EXPECT_NE(why.find("was never finished"), std::string::npos) << why;
    }
    EXPECT_TRUE(Queue().empty()) << (cancel ? "cancel" : "despool");
  }
}

TEST_F(Despooler, AnUnknownJobIsAClearError) {
  std::string why;
  EXPECT_EQ(despooler::DespoolJob(kPrinter, 4711, {}, &why), Outcome::Failed);
  // The whole reason text is compared, not just a part of it.
  EXPECT_EQ(why, "there is no job 4711 in the queue of \"Olvane Marvo\"");
}

TEST_F(Despooler, ThirtyMinutesOnTheDevicePageReachThePrinterAsASleepTimeJob) {
  StartPrinter();
  // Installs the built library into the printer-driver folder so that properties can load it.
  const fs::path driverFolder = platform::KnownFolder(platform::Folder::PrinterDriver) / "3";
  fs::create_directories(driverFolder);
  fs::copy_file(fs::path(MARVO_BIN_DIR) / "../lib/libMarvorc.so", driverFolder / "libMarvorc.so",
                fs::copy_options::overwrite_existing);
  // The script drives properties with no user; the queued job and the sleep-time log line below
  // are the only outcomes checked.
  std::ofstream(root_.Path() / "device.txt") << "select 1035 4\nok\n";
  const auto shown = RunProgram("marvo", {"properties", "--device", "--script", (root_.Path() / "device.txt").string()});
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  const auto queue = Queue();
  // Applying the device page spools one job instead of sending anything at once.
  ASSERT_EQ(queue.size(), 1u);

  const auto sent = RunProgram("marvo", {"despool"});
  EXPECT_EQ(sent.exitCode, 0) << sent.err;
  // Sending the queue must deliver a sleep-time job of 30 minutes to the simulator and leave the
  // queue empty.
  EXPECT_TRUE(sim_->WaitForLog("sleep-time minutes=30")) << sim_->Log();
  EXPECT_TRUE(Queue().empty());
}

}  // namespace
}  // namespace marvo::test
