// Marvosm as a program, with its scripted front end: started by the language monitor while
// `marvo print` sends a job to the printer simulator (through the relay or directly, whichever
// route the monitor takes here), or by the user; its script fed through a FIFO as the test sees
// what the window shows.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <thread>

#include "lm/exchange/status_monitor.h"
#include "nlohmann/json.hpp"
#include "platform/ipc/pipe.h"
#include "platform/ipc/process.h"
#include "platform/ipc/window.h"
#include "platform/known_folders.h"
#include "platform/ports/port_table.h"
#include "platform/spooler/spooler.h"
#include "setup/registration.h"
#include "printer_sim/sim_job.h"
#include "printer_sim/sim_process.h"
#include "relay/protocol.h"
#include "support/run_program.h"
#include "support/temp_root.h"
#include "support/wait_until.h"

namespace marvo::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

class StatusMonitorProcess : public RootTest {
 protected:
  void SetUp() override {
    setenv("MARVO_RUNTIME_DIR", (root_.Path() / "run").c_str(), 1);
    setenv("MARVO_SESSION_ID", "7", 1);
    InstallStatusMonitor();
    ASSERT_EQ(mkfifo(Path("sm.script").c_str(), 0600), 0);
    // Held open for writing, so that the program's reading side opens at once and waits for lines.
    script_ = open(Path("sm.script").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(script_, 0);
    relay_ = std::make_unique<ChildProcess>(std::vector<std::string>{Path("bin/MarvoRelay").string()});
    const auto pipe = platform::PipeSocketPath(platform::SessionPipeName(relay::kPipeBaseName, 7));
    ASSERT_TRUE(pipe);
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(*pipe); })) << "the relay did not open its pipe";
    ASSERT_TRUE(registration::EnsureDefaultPrinter());
  }
  void TearDown() override {
    // Whatever still runs of the status monitor is closed as the desktop would close it.
    WaitUntil([] {
      const HWND window = FindWindowA(kStatusMonitorClass, kStatusMonitorTitle);
      if (window) PostMessageW(window, WM_CLOSE, 0, 0);
      return !window;
    });
    close(script_);
    relay_.reset();
    unsetenv("MARVO_RUNTIME_DIR");
    unsetenv("MARVO_SESSION_ID");
  }

  fs::path Path(const std::string& relative) const { return root_.Path() / relative; }

  // The program where the relay (beside itself) and the language monitor (in the system folder)
  // start it: a wrapper that gives it the script and keeps what it prints and its process id.
  void InstallStatusMonitor() {
    fs::create_directories(Path("bin"));
    fs::create_directory_symlink(fs::path(BinPath("MarvoRelay")).parent_path().parent_path() / "lib", Path("lib"));
    fs::copy_file(BinPath("MarvoRelay"), Path("bin/MarvoRelay"));
    {
      std::ofstream wrapper(Path("bin/Marvosm"));
      wrapper << "#!/bin/sh\necho $$ >> '" << Path("sm.pids").string() << "'\nexec '" << BinPath("Marvosm")
              << "' --script '" << Path("sm.script").string() << "' \"$@\" >> '" << Path("sm.out").string()
              << "' 2>> '" << Path("sm.err").string() << "'\n";
    }
    fs::permissions(Path("bin/Marvosm"), fs::perms::owner_all);
    fs::copy_file(Path("bin/Marvosm"), platform::KnownFolder(platform::Folder::System) / "Marvosm");
  }

  void StartPrinter(const std::vector<std::string>& args = {}) {
    fs::create_directories(Path("sim"));
    sim_ = std::make_unique<SimProcess>(Path("sim"), args);
    ASSERT_TRUE(ports::SetPortTarget(registration::kSimulatorPort, sim_->Target()));
  }

  // Gives the running status monitor its next action.
  void Say(const std::string& action) {
    const std::string line = action + "\n";
    ASSERT_EQ(write(script_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  }

  // The JSON lines the status monitor printed so far.
  std::vector<json> Lines() const {
    std::vector<json> lines;
    std::istringstream in(FileText(Path("sm.out")));
    for (std::string line; std::getline(in, line);) {
      const json parsed = json::parse(line, nullptr, false);
      EXPECT_FALSE(parsed.is_discarded()) << "not JSON: " << line;
      lines.push_back(parsed);
    }
    return lines;
  }
  // Waits until a line shows the window with this status text.
  bool WaitForWindow(const std::string& status) const {
    return WaitUntil([&] {
      const auto lines = Lines();
      return std::any_of(lines.begin(), lines.end(), [&](const json& line) {
        return line.value("window", "") == "shown" && line.value("status", "").rfind(status, 0) == 0;
      });
    });
  }
  std::string Output() const { return FileText(Path("sm.out")) + FileText(Path("sm.err")); }

  // The process ids of the status monitors started so far.
  std::vector<pid_t> Started() const {
    std::vector<pid_t> pids;
    std::istringstream in(FileText(Path("sm.pids")));
    for (pid_t pid; in >> pid;) pids.push_back(pid);
    return pids;
  }
  static bool Ends(pid_t pid) {
    return WaitUntil([pid] { return !platform::ProcessStartTime(pid); });
  }

  // A page image of 64 x 48 whose top `bands` eighths are black, so each page prints its own amount
  // of black.
  fs::path PageImage(int bands) const {
    const fs::path file = Path("page" + std::to_string(bands) + ".pbm");
    std::ofstream out(file, std::ios::binary);
    out << "P4\n64 48\n";
    for (int y = 0; y < 48; ++y)
      for (int byte = 0; byte < 8; ++byte) out.put(static_cast<char>(y < bands * 6 ? 0xFF : 0));
    return file;
  }
  static size_t BlackPixels(const fs::path& pbm) {
    size_t count = 0;
    for (uint8_t byte : ReadPbmBits(pbm)) count += static_cast<size_t>(__builtin_popcount(byte));
    return count;
  }

  std::future<ProgramResult> Print(std::vector<std::string> args) {
    return std::async(std::launch::async, [args] { return RunProgram("marvo", args); });
  }

  int script_ = -1;
  std::unique_ptr<ChildProcess> relay_;
  std::unique_ptr<SimProcess> sim_;
};

TEST_F(StatusMonitorProcess, ManualDuplexShowsTheTurnOverAndContinueFinishesTheJob) {
  StartPrinter();
  auto printed = Print({"print", "--resolution", "300", "--duplex", "manual", PageImage(1).string(),
                        PageImage(2).string(), PageImage(3).string()});
  ASSERT_TRUE(WaitForWindow("Duplex Printing")) << Output() << sim_->Log();
  const auto lines = Lines();
  const auto shown = std::find_if(lines.begin(), lines.end(), [](const json& l) { return l.value("status", "") == "Duplex Printing"; });
  EXPECT_EQ((*shown)["go"], true);
  EXPECT_EQ((*shown)["delete"], false);
  EXPECT_NE((*shown)["advice"].get<std::string>().find("click <Continue>"), std::string::npos);
  EXPECT_NE(sim_->Log().find("page-printed page=2"), std::string::npos) << "the fronts are out: 1 and 3";
  EXPECT_EQ(sim_->Log().find("page-printed page=3"), std::string::npos) << sim_->Log();

  Say("click 201");
  ASSERT_EQ(printed.wait_for(kPatience), std::future_status::ready);
  const auto result = printed.get();
  ASSERT_EQ(result.exitCode, 0) << result.err;
  ASSERT_TRUE(sim_->WaitForLog("job-end pages=4", kPatience)) << sim_->Log();
  ASSERT_FALSE(Started().empty());
  EXPECT_TRUE(Ends(Started().front())) << "Continue closes the program the monitor started";

  // Pages 1 and 3, then the turned sheet's backs: a blank page and page 2.
  const size_t black[] = {BlackPixels(sim_->Pages() / "page-001.pbm"), BlackPixels(sim_->Pages() / "page-002.pbm"),
                          BlackPixels(sim_->Pages() / "page-003.pbm"), BlackPixels(sim_->Pages() / "page-004.pbm")};
  EXPECT_GT(black[0], 0u);
  EXPECT_GT(black[3], black[0]);
  EXPECT_GT(black[1], black[3]);
  EXPECT_EQ(black[2], 0u);
}

TEST_F(StatusMonitorProcess, APaperOutShowsTheWindowAndClearingItClosesTheProgram) {
  StartPrinter({"--fault", "paper-out@2"});
  auto printed = Print({"print", "--resolution", "300", PageImage(1).string(), PageImage(2).string(),
                        PageImage(3).string()});
  ASSERT_TRUE(WaitForWindow("Out Of Paper")) << Output() << sim_->Log();
  const auto lines = Lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const json& l) {
    return l.contains("notification") && l["notification"].is_object() &&
           l["notification"]["summary"] == "Out Of Paper";
  })) << Output();
  const pid_t monitor = Started().back();

  sim_->Signal(SIGUSR1);  // the paper is loaded
  EXPECT_TRUE(Ends(monitor)) << Output();
  ASSERT_EQ(printed.wait_for(kPatience), std::future_status::ready);
  EXPECT_EQ(printed.get().exitCode, 0);
  EXPECT_TRUE(sim_->WaitForLog("job-end pages=3", kPatience)) << sim_->Log();
}

TEST_F(StatusMonitorProcess, PrintInfoPagePrintsAPageTheSimulatorDecodes) {
  StartPrinter();
  ChildProcess monitor({Path("bin/Marvosm").string()});
  ASSERT_TRUE(WaitForWindow("Ready")) << Output();

  Say("click 210");
  ASSERT_TRUE(sim_->WaitForLog("job-end pages=1", kPatience)) << sim_->Log() << Output();
  // An empty page as a document of its own first, then the information page.
  const auto jobEnds = [this] {
    const std::string log = sim_->Log();
    size_t count = 0;
    for (size_t at = log.find("job-end"); at != std::string::npos; at = log.find("job-end", at + 1)) ++count;
    return count;
  };
  WaitUntil([&] { return jobEnds() >= 2; });
  ASSERT_EQ(jobEnds(), 2u) << sim_->Log();
  EXPECT_EQ(sim_->Log().find("stream-error"), std::string::npos) << sim_->Log();
  EXPECT_EQ(BlackPixels(sim_->Pages() / "page-001.pbm"), 0u);
  EXPECT_GT(BlackPixels(sim_->Pages() / "page-002.pbm"), 5000u) << "the information page has its text";

  Say("click 1016");
  EXPECT_TRUE(Ends(Started().back()));
  EXPECT_EQ(monitor.Stop(), 0);
}

TEST_F(StatusMonitorProcess, ASecondCopyEndsAtOnceRaisingTheFirstAndWithoutAPrinterTheUserIsTold) {
  StartPrinter();
  ChildProcess first({Path("bin/Marvosm").string()});
  ASSERT_TRUE(WaitForWindow("Ready")) << Output();
  Say("click 1008");
  const auto minimised = [this] {
    const auto lines = Lines();
    return !lines.empty() && lines.back().value("window", "") == "minimised";
  };
  ASSERT_TRUE(WaitUntil(minimised)) << Output();
  const auto second = RunProgram("Marvosm", {"--script", "-"});
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_EQ(second.out, "");
  WaitUntil([&] { return !minimised(); });
  EXPECT_EQ(Lines().back().value("window", ""), "shown") << "the running copy brings its window forward";
  Say("click 208");
  EXPECT_TRUE(Ends(Started().back()));
  EXPECT_EQ(first.Stop(), 0);

  HANDLE printer = nullptr;
  const PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(registration::kPrinterName.data(), &printer, &admin));
  ASSERT_TRUE(DeletePrinter(printer));
  ClosePrinter(printer);
  const auto alone = RunProgram("Marvosm", {"--script", "-"});
  EXPECT_EQ(alone.exitCode, 1);
  EXPECT_EQ(json::parse(alone.out)["messagebox"]["text"], "No Marvo Printer.");
  EXPECT_NE(alone.err.find("No Marvo Printer."), std::string::npos);
}

}  // namespace
}  // namespace marvo::test
