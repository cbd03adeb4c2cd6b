// Whole jobs through the monitor's real routes to the status monitor: directly (finding, starting
// and messaging its window) and through the relay program. A stand-in status monitor records what
// it gets; the printer is the simulator.
#include <gtest/gtest.h>

#include <thread>

#include "lm/exchange/exchange_file.h"
#include "lm/monitor/direct_link.h"
#include "lm/monitor/relay_link.h"
#include "platform/ipc/pipe.h"
#include "platform/ports/port_monitor.h"
#include "platform/ports/port_table.h"
#include "relay/protocol.h"
#include "sim_job.h"
#include "sim_process.h"
#include "support/run_program.h"
#include "support/installed_relay.h"
#include "support/temp_root.h"

namespace marvo::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class Routes : public RootTest {
 protected:
  void SetUp() override {
    setenv("MARVO_RUNTIME_DIR", (root_.Path() / "run").c_str(), 1);
    setenv("MARVO_SESSION_ID", "7", 1);
    InstallRelayWithStandInMonitor(root_.Path());
    sim_ = std::make_unique<SimProcess>(root_.Path());
    ASSERT_TRUE(ports::SetPortTarget(u"USB001", sim_->Target()));
  }
  void TearDown() override {
    relay_.reset();
    unsetenv("MARVO_RUNTIME_DIR");
    unsetenv("MARVO_SESSION_ID");
  }

  // Runs a two-page job through a monitor whose OS class is `osClass`.
  void RunJob(int osClass) {
    lm::SystemClock clock;
    lm::DirectLink direct(root_.Path() / "bin/Marvosm");
    lm::RelayLink relay;
    FakeQueueForRoutes queue;
    lm::LanguageMonitor monitor({clock, direct, relay, queue, [osClass](int) { return osClass; }});
    void* port = nullptr;
    ASSERT_TRUE(monitor.OpenPortEx(u"USB001", u"Marvo", &port, &ports::PortMonitor()));
    const Job job = MakeJob(2, false);
    EXPECT_TRUE(RunThroughMonitor(monitor, port, job.stream));
    EXPECT_TRUE(monitor.ClosePort(port));
    EXPECT_TRUE(sim_->WaitForLog("job-end pages=2")) << sim_->Log();
  }

  std::string StatusMonitorLog() { return FileText(root_.Path() / "statusmon.log"); }
  bool StatusMonitorGot(const std::string& line) { return WaitForFileText(root_.Path() / "statusmon.log", line); }

  // The spooler's printers are not what these tests are about.
  struct FakeQueueForRoutes final : lm::PrinterQueue {
    void* OpenPrinter(std::u16string_view) override { return this; }
    void LastPageEjected(void*, uint32_t) override {}
    void CancelledByPrinter(void*, uint32_t) override {}
    void ClosePrinter(void*) override {}
  };

  std::unique_ptr<SimProcess> sim_;
  std::unique_ptr<ChildProcess> relay_;
};

TEST_F(Routes, TheDirectRouteStartsAndMessagesTheStatusMonitor) {
  RunJob(1);
  EXPECT_EQ(StatusMonitorLog().rfind("started PL5168\n", 0), 0u) << StatusMonitorLog();
  EXPECT_TRUE(StatusMonitorGot("message 1027 102 8388731\n")) << StatusMonitorLog();  // job start
  EXPECT_TRUE(StatusMonitorGot("message 1027 102 8585280\n")) << StatusMonitorLog();  // ready
  EXPECT_TRUE(StatusMonitorGot("message 1026 102 0\n")) << StatusMonitorLog();        // job end
  EXPECT_EQ(exchange::FileAccess().ReadText(exchange::kJobInformation, "JobID", ""), "0");
  EXPECT_EQ(exchange::FileAccess().ReadText(exchange::kPrinterInformation, "PrinterName", ""),
            "004D-0061-0072-0076-006F-0000");
}

TEST_F(Routes, TheRelayRouteGoesThroughTheRelay) {
  relay_ = std::make_unique<ChildProcess>(std::vector<std::string>{(root_.Path() / "bin/MarvoRelay").string()});
  const auto pipe = platform::PipeSocketPath(platform::SessionPipeName(relay::kPipeBaseName, 7));
  ASSERT_TRUE(pipe);
  for (int i = 0; i < 500 && !fs::exists(*pipe); ++i) std::this_thread::sleep_for(10ms);
  RunJob(2);
  EXPECT_EQ(StatusMonitorLog().rfind("started PL5168\n", 0), 0u) << StatusMonitorLog();
  EXPECT_TRUE(StatusMonitorGot("message 1027 102 8388731\n")) << StatusMonitorLog();
  EXPECT_TRUE(StatusMonitorGot("message 1026 102 0\n")) << StatusMonitorLog();
  // The relay wrote the exchange file for the monitor.
  EXPECT_EQ(exchange::FileAccess().ReadText(exchange::kJobInformation, "JobID", ""), "0");
  EXPECT_EQ(exchange::FileAccess().ReadText(exchange::kJobInformation, "PrinterSerialNumber", ""), "AB12C000001");
}

}  // namespace
}  // namespace marvo::test
