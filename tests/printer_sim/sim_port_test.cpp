// The simulator as the port monitor's simulator back end sees it, and its command line.
#include <gtest/gtest.h>

#include "base/last_error.h"
#include "platform/ports/port_monitor.h"
#include "platform/ports/port_table.h"
#include "sim_process.h"
#include "support/run_program.h"
#include "support/temp_root.h"

namespace marvo::test {
namespace {

using Bytes = std::vector<uint8_t>;

class SimPort : public RootTest {
 protected:
  // The port monitor's function table, which every test here calls.
  const MONITOR& pm = ports::PortMonitor();
  // Binds USB001 to the target and opens it; the checks are EXPECTs, so a failure returns a null
  // port and lets the test carry on.
  void* Open(const std::string& target) {
    EXPECT_TRUE(ports::SetPortTarget(u"USB001", target));
    void* port = nullptr;
    EXPECT_TRUE(pm.pfnOpenPort(u"USB001", &port));
    return port;
  }
};

TEST_F(SimPort, AnswersDeviceIdStatusAndVendorRequests) {
  SimProcess sim(root_.Path());
  void* port = Open(sim.Target());
  uint8_t out[1024];
  uint32_t count = 0;
  ASSERT_TRUE(pm.pfnGetPrinterDataFromPort(port, IOCTL_PAR_QUERY_DEVICE_ID, nullptr, nullptr, 0, out, sizeof(out),
                                           &count));
  // The device id string begins with its MFG field.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), count).substr(0, 11), "MFG:Olvane;");

  // A get command of three zero bytes returns the status record: byte 2 is the state byte, 0x83 as
  // in the model test's idle record, and the last byte is 0x00.
  const uint8_t status[] = {0, 0, 0};
  ASSERT_TRUE(pm.pfnGetPrinterDataFromPort(port, IOCTL_USBPRINT_VENDOR_GET_COMMAND, nullptr, status, 3, out, 64,
                                           &count));
  ASSERT_GE(count, 4u);
  EXPECT_EQ(Bytes(out, out + 3), (Bytes{0x7F, 0x40, 0x83}));
  EXPECT_EQ(out[count - 1], 0x00);

  // A set command whose first byte is 1 cancels the job, which the simulator logs as a host
  // request.
  const uint8_t cancel[] = {1, 0, 0};
  ASSERT_TRUE(pm.pfnGetPrinterDataFromPort(port, IOCTL_USBPRINT_VENDOR_SET_COMMAND, nullptr, cancel, 3, nullptr, 0,
                                           &count));
  EXPECT_TRUE(sim.WaitForLog("job-cancelled by=host-request"));
  EXPECT_TRUE(pm.pfnClosePort(port));
}

TEST_F(SimPort, ABrokenStreamIsReportedWithItsOffset) {
  SimProcess sim(root_.Path());
  void* port = Open(sim.Target());
  const DOC_INFO_1W doc{u"Doc", nullptr, u"RAW"};
  ASSERT_TRUE(pm.pfnStartDocPort(port, u"P", 1, 1, &doc));
  // The explicit length of 17 keeps the two leading NUL bytes, which would otherwise end the C
  // string.
  const std::string start = std::string("\0\0\x1B%-12345X@PJL\r\n", 17) + "@PJL ENTER LANGUAGE=PL\r\n";
  Bytes data(start.begin(), start.end());
  // The prefix is 17 + 24 = 41 bytes, so these eight bytes sit at offsets 41 to 48 and the
  // reported byte 48 is the last of them.
  data.insert(data.end(), {0x00, 0x00, 0x0B, 0x06, 0xBA, 0x00, 0x10, 0x00});  // job start with a bad sum
  uint32_t written = 0;
  ASSERT_TRUE(pm.pfnWritePort(port, data.data(), static_cast<uint32_t>(data.size()), &written));
  EXPECT_TRUE(sim.WaitForLog("stream-error byte 48: the checksum")) << sim.Log();
  EXPECT_TRUE(pm.pfnEndDocPort(port));
  EXPECT_TRUE(pm.pfnClosePort(port));
}

TEST_F(SimPort, APrinterSwitchedOffAndOnMidDocumentGetsNothingMoreOfIt) {
  auto sim = std::make_unique<SimProcess>(root_.Path());
  void* port = Open(sim->Target());
  const DOC_INFO_1W doc{u"Doc", nullptr, u"RAW"};
  ASSERT_TRUE(pm.pfnStartDocPort(port, u"P", 1, 1, &doc));
  const Bytes wake = {0x00};
  uint32_t written = 0;
  ASSERT_TRUE(pm.pfnWritePort(port, wake.data(), 1, &written));
  ASSERT_TRUE(sim->WaitForLog("connected"));
  // The old log is removed so that any "connected" line read later can only come from the new
  // printer.
  sim->Stop();
  std::filesystem::remove(root_.Path() / "printer.log");
  sim = std::make_unique<SimProcess>(root_.Path());  // the printer is back, on the same socket

  // Until the document ends, every write, read and vendor request on the port fails, and writes
  // set ERROR_DEVICE_NOT_CONNECTED.
  EXPECT_FALSE(pm.pfnWritePort(port, wake.data(), 1, &written));
  EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
  uint8_t out[64];
  uint32_t count = 0;
  EXPECT_FALSE(pm.pfnReadPort(port, out, sizeof out, &count));
  const uint8_t status[] = {0, 0, 0};
  EXPECT_FALSE(pm.pfnGetPrinterDataFromPort(port, IOCTL_USBPRINT_VENDOR_GET_COMMAND, nullptr, status, 3, out, 64,
                                            &count));
  // The port is looked up in lower case and still found, so port names match without regard to
  // case.
  const auto condition = ports::PortConditionOf(u"usb001");
  ASSERT_TRUE(condition);
  EXPECT_TRUE(condition->connectionLost);
  EXPECT_EQ(sim->Log().find("connected"), std::string::npos) << "the document reached the new printer";

  // The next document goes to the printer that is there now.
  ASSERT_TRUE(pm.pfnEndDocPort(port));
  // A new document opens a new connection, to the printer that is running now.
  ASSERT_TRUE(pm.pfnStartDocPort(port, u"P", 2, 1, &doc));
  EXPECT_TRUE(pm.pfnWritePort(port, wake.data(), 1, &written));
  EXPECT_TRUE(sim->WaitForLog("connected"));
  EXPECT_FALSE(ports::PortConditionOf(u"USB001")->connectionLost);
  EXPECT_TRUE(pm.pfnEndDocPort(port));
  EXPECT_TRUE(pm.pfnClosePort(port));
  // Once the port is closed no condition is kept for it.
  EXPECT_FALSE(ports::PortConditionOf(u"USB001"));
}

TEST_F(SimPort, WorksOverTcpToo) {
  SimProcess sim(root_.Path(), {}, SimProcess::Transport::Tcp);
  void* port = Open(sim.Target());
  uint8_t out[64];
  uint32_t count = 0;
  // Over TCP a plain read returns status bytes starting with 0x7F, the same first byte the vendor
  // get command returns.
  ASSERT_TRUE(pm.pfnReadPort(port, out, 64, &count));
  EXPECT_EQ(out[0], 0x7F);
  EXPECT_TRUE(pm.pfnClosePort(port));
  EXPECT_EQ(sim.Stop(), 0);
}

TEST(SimCommandLine, RefusesWhatItCannotDo) {
  // Each line must fail: no arguments, two transports at once, an unknown fault, page 0, a
  // non-numeric speed, a socket path on an existing system file, and an unknown option.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--unix", "/tmp/a.sock", "--tcp", "0"},
      {"--unix", "/tmp/a.sock", "--fault", "fire@1"},
      {"--unix", "/tmp/a.sock", "--fault", "jam@0"},
      {"--unix", "/tmp/a.sock", "--speed", "fast"},
      {"--unix", "/etc/passwd"},
      {"--bogus"},
  };
  for (const auto& args : bad) {
    const auto r = RunProgram("marvo-printer-sim", args);
    EXPECT_NE(r.exitCode, 0) << testing::PrintToString(args);
    // Every refusal names the program at the start of its message on stderr.
    EXPECT_NE(r.err.find("marvo-printer-sim: "), std::string::npos) << testing::PrintToString(args);
  }
  const auto help = RunProgram("marvo-printer-sim", {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  // The help text mentions SIGUSR1, the signal the monitor tests send to clear a fault.
  EXPECT_NE(help.out.find("SIGUSR1"), std::string::npos);
}

}  // namespace
}  // namespace marvo::test
