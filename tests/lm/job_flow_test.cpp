// The monitor's entry points around a job: ports, the one-job hold, the job start's exchange
// entries and device ID query, the job end and the abort of a cancelled job.
#include <gtest/gtest.h>

#include <functional>

#include "base/last_error.h"
#include "common/job_stream_format.h"
#include "fakes.h"
#include "support/temp_root.h"

namespace marvo::test {
namespace {
namespace js = jobstream;

using lm::LanguageMonitor;
namespace ex = exchange;

class JobFlow : public RootTest {};

// The rig's constructor opened USB001. Exactly one time-out setting reached the port, with read
// interval 5000, read multiplier 3, read constant 500, write multiplier 0 and write constant
// 20000.
TEST_F(JobFlow, APortOpensOnceWhateverTheCaseAndGetsItsTimeOuts) {
  MonitorRig rig(u"USB001");
  ASSERT_EQ(rig.ports.timeouts.size(), 1u);
  const COMMTIMEOUTS& t = rig.ports.timeouts[0];
  EXPECT_EQ(std::tie(t.ReadIntervalTimeout, t.ReadTotalTimeoutMultiplier, t.ReadTotalTimeoutConstant,
                     t.WriteTotalTimeoutMultiplier, t.WriteTotalTimeoutConstant),
            std::make_tuple(5000u, 3u, 500u, 0u, 20000u));
  void* second = nullptr;
  // Names compare without case, so "usb001" is the open port and is refused with ERROR_BUSY.
  EXPECT_FALSE(rig.monitor.OpenPortEx(u"usb001", u"P1", &second, &rig.ports.Table()));
  EXPECT_EQ(GetLastError(), ERROR_BUSY);

  // A table without ReadPort is refused with ERROR_INVALID_PRINT_MONITOR, even for a name that is
  // free.
  MONITOR incomplete = rig.ports.Table();
  incomplete.pfnReadPort = nullptr;
  EXPECT_FALSE(rig.monitor.OpenPortEx(u"USB002", u"P1", &second, &incomplete));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINT_MONITOR);

  EXPECT_TRUE(rig.monitor.ClosePort(rig.handle));
  EXPECT_TRUE(rig.monitor.OpenPortEx(u"usb001", u"P1", &second, &rig.ports.Table())) << "closed ports free the name";
}

TEST_F(JobFlow, BadHandlesAreRefused) {
  MonitorRig rig;
  // The address of a local is not a handle the monitor handed out.
  int notAPort = 0;
  uint32_t written = 0;
  const uint8_t byte = 0;
  EXPECT_FALSE(rig.monitor.WritePort(&notAPort, &byte, 1, &written));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(rig.monitor.EndDocPort(nullptr));
  EXPECT_FALSE(rig.monitor.Held());
  ASSERT_TRUE(rig.monitor.ClosePort(rig.handle));
  EXPECT_FALSE(rig.monitor.ClosePort(rig.handle)) << "a closed port's handle is stale";
}

// Level 2 gives ERROR_INVALID_LEVEL, an empty printer name gives ERROR_INVALID_PARAMETER, and null
// doc info is refused. A queue that cannot open the printer also fails the start. None of these
// takes the hold or sleeps.
TEST_F(JobFlow, RefusedStartsLeaveTheMonitorFree) {
  MonitorRig rig;
  DOC_INFO_1W doc{u"Report", nullptr, nullptr};
  EXPECT_FALSE(rig.monitor.StartDocPort(rig.handle, u"P1", 1, 2, &doc));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
  EXPECT_FALSE(rig.monitor.StartDocPort(rig.handle, u"", 1, 1, &doc));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(rig.monitor.StartDocPort(rig.handle, u"P1", 1, 1, nullptr));
  rig.queue.fail = true;
  EXPECT_FALSE(rig.Start());
  EXPECT_FALSE(rig.monitor.Held());
  EXPECT_TRUE(rig.clock.sleeps.empty()) << "no start waited for the hold";

  rig.queue.fail = false;
  EXPECT_TRUE(rig.Start());
  EXPECT_TRUE(rig.monitor.Held());
}

TEST_F(JobFlow, APortMonitorThatRefusesTheJobReportsOffline) {
  MonitorRig rig;
  // The port refuses StartDocPort. The monitor posts only kPowerOff, stays free and closes the
  // printer it opened.
  rig.ports.startDocSucceeds = false;
  EXPECT_FALSE(rig.Start());
  EXPECT_EQ(rig.link.Statuses(), std::vector<uint32_t>{lm::code::kPowerOff});
  EXPECT_FALSE(rig.monitor.Held());
  EXPECT_EQ(rig.queue.opened, rig.queue.closed);
}

// A "usb" prefix in any case gives 1 and "LPT" gives 0. Anything else gives 2, including "US",
// which is too short for the prefix.
TEST_F(JobFlow, PortKindFollowsThePortName) {
  EXPECT_EQ(LanguageMonitor::PortKind(u"usb001"), 1);
  EXPECT_EQ(LanguageMonitor::PortKind(u"LPT1:"), 0);
  EXPECT_EQ(LanguageMonitor::PortKind(u"IP_10.0.0.5"), 2);
  EXPECT_EQ(LanguageMonitor::PortKind(u"US"), 2);
}

// "Ab" is stored as each byte in hex followed by a dash, giving "41-62-". "P1" is stored as
// four-digit UTF-16 units including the terminator, giving "0050-0031-0000", and the printer name
// is written twice.
TEST_F(JobFlow, JobStartPublishesTheJob) {
  MonitorRig rig(u"usb001");
  ASSERT_TRUE(rig.Start(u"Ab", 42, u"P1"));
  EXPECT_EQ(rig.monitor.State().portKind, 1);
  EXPECT_EQ(rig.link.Key(ex::kJobInformation, "JobID"), "42");
  EXPECT_EQ(rig.link.Key(ex::kJobInformation, "dwLevel"), "1");
  EXPECT_EQ(rig.link.Key(ex::kJobInformation, "wDocName"), "41-62-");
  EXPECT_EQ(rig.link.Key(ex::kPrinterInformation, "PrinterName"), "0050-0031-0000");
  EXPECT_EQ(rig.link.Key(ex::kPrinterInformation, "DriverVersion"), "5.1.2.7");
  EXPECT_EQ(rig.link.Key(ex::kButtonEvent, "ContinueGo"), "0");
  EXPECT_EQ(rig.link.Key(ex::kLmPrinterStatus, "TonerLow"), "0");
  EXPECT_EQ(std::count(rig.link.writes.begin(), rig.link.writes.end(), "Printer Information/PrinterName=0050-0031-0000"),
            2);
  EXPECT_EQ(rig.link.Statuses(), std::vector<uint32_t>{lm::code::kJobStart});
  // The device ID query follows a zero byte and succeeds at once.
  EXPECT_EQ(rig.ports.Count("GetPrinterDataFromPort", IOCTL_PAR_QUERY_DEVICE_ID), 1u);
  // The one write the port saw is the zero byte sent ahead of the device ID query.
  EXPECT_EQ(rig.ports.Writes(), std::vector<Bytes>{Bytes{0x00}});
  // The buffer holds the fake's default ID, ending in a null.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(rig.monitor.State().deviceIdBuffer.data())), "MFG:Olvane;");
}

// Port kind 2 skips the printer name, the job start status and the device ID query.
TEST_F(JobFlow, ANetworkPortSkipsNameJobStartAndDeviceId) {
  MonitorRig rig(u"IP_10.0.0.5");
  ASSERT_TRUE(rig.Start());
  EXPECT_EQ(rig.monitor.State().portKind, 2);
  EXPECT_EQ(rig.link.Key(ex::kPrinterInformation, "PrinterName"), "<missing>");
  EXPECT_TRUE(rig.link.Statuses().empty());
  EXPECT_EQ(rig.ports.Count("GetPrinterDataFromPort"), 0u);
}

// Query jobs are matched by exact, case-sensitive document name.
TEST_F(JobFlow, QueryJobsAreKnownByTheirExactName) {
  for (auto [name, query] : {std::pair{u"Set sleep time", true}, std::pair{u"set sleep time", false},
                             std::pair{u"Marvo Query Status", true}, std::pair{u"Report", false}}) {
    MonitorRig rig;
    ASSERT_TRUE(rig.Start(name));
    EXPECT_EQ(rig.monitor.State().queryJob, query);
  }
}

// With five failures every query fails. Each attempt is preceded by a zero byte, and the waits
// grow from 50 to 3000 ms. Status 126 is written once with a count of 1, one kOffline is posted
// and lmStatus becomes '~', which is 126.
TEST_F(JobFlow, ADeviceThatNeverAnswersIsReportedOfflineOnce) {
  MonitorRig rig;
  rig.ports.deviceIdFailures = 5;
  ASSERT_TRUE(rig.Start());
  EXPECT_EQ(rig.ports.Count("GetPrinterDataFromPort", IOCTL_PAR_QUERY_DEVICE_ID), 5u);
  EXPECT_EQ(rig.ports.Writes().size(), 5u) << "one zero byte before each attempt";
  EXPECT_EQ(rig.clock.sleeps, (std::vector<uint32_t>{50, 500, 1000, 2000, 3000}));
  EXPECT_EQ(rig.link.Key(ex::kLmPrinterStatus, "CurrentPrinterStatus"), "126");
  EXPECT_EQ(rig.link.Key(ex::kLmPrinterStatus, "LM2SMStatusCnt"), "1");
  const auto statuses = rig.link.Statuses();
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), lm::code::kOffline), 1);
  EXPECT_EQ(rig.monitor.State().lmStatus, '~');

  // Offline at the end: no job-end message.
  ASSERT_TRUE(rig.monitor.EndDocPort(rig.handle));
  // A job that ends offline posts no job end.
  EXPECT_EQ(rig.link.JobEnds(), 0u);
}

// Four failures leave the fifth query to answer, so no offline status is written.
TEST_F(JobFlow, TheFourthRetryAnswersAndTheJobIsOnline) {
  MonitorRig rig;
  rig.ports.deviceIdFailures = 4;
  ASSERT_TRUE(rig.Start());
  EXPECT_EQ(rig.link.Key(ex::kLmPrinterStatus, "CurrentPrinterStatus"), "<missing>");
  EXPECT_NE(rig.monitor.State().lmStatus, '~');
}

// A whole job resets the job entries to zero, posts one job end and reports job 9 ejected. Printer
// handles are balanced and EndDocPort reaches the port once. The hold is released, so the next
// Start does not wait.
TEST_F(JobFlow, ANormalJobEndsCleanly) {
  MonitorRig rig;
  ASSERT_TRUE(rig.Start(u"Ab", 9));
  rig.Spool(Frame(js::kJobStart, {0x00, 0x50}));
  rig.Spool(Frame(js::kJobEnd));
  ASSERT_TRUE(rig.monitor.EndDocPort(rig.handle));
  EXPECT_FALSE(rig.monitor.Held());
  EXPECT_EQ(rig.link.Key(ex::kJobInformation, "JobCancel"), "0");
  EXPECT_EQ(rig.link.Key(ex::kJobInformation, "JobID"), "0");
  EXPECT_EQ(rig.link.Key(ex::kJobInformation, "wDocName"), "0000-");
  EXPECT_EQ(rig.link.Key(ex::kJobInformation, "PageNumber"), "0");
  EXPECT_EQ(rig.link.Key(ex::kLmPrinterStatus, "TonerLow"), "0");
  EXPECT_EQ(rig.link.JobEnds(), 1u);
  EXPECT_EQ(rig.queue.ejected, std::vector<uint32_t>{9});
  EXPECT_EQ(rig.queue.opened, rig.queue.closed);
  EXPECT_EQ(rig.ports.Count("EndDocPort"), 1u);
  EXPECT_TRUE(rig.Start()) << "the next job takes the monitor at once";
}

TEST_F(JobFlow, ACancelledJobIsAbortedOnThePrinter) {
  // Abort bytes sent at EndDocPort, after the UEL variant when the job start asked for it.
  const Bytes cancelFrame = {0x00, 0x00, 0x0B, 0x04, 0x16, 0xDB, 0x00, 0x00};
  const std::string pjl = "\x1B%-12345X@PJL\r\n";
  const Bytes tail[] = {Bytes(pjl.begin(), pjl.end()), Bytes{'@', 'P', 'J', 'L', ' ', 'E', 'O', 'J', '\r', '\n'},
                        Bytes{0x1B, '%', '-', '1', '2', '3', '4', '5', 'X'}};
  // Parameter 0x10 selects abort by UEL and 0x40 does not. Only the non-UEL abort also issues one
  // vendor set-command control.
  for (const bool byUel : {false, true}) {
    MonitorRig rig;
    ASSERT_TRUE(rig.Start());
    rig.Spool(Frame(js::kJobStart, {0x00, static_cast<uint8_t>(byUel ? 0x10 : 0x40)}));
    ASSERT_TRUE(rig.monitor.State().needAbort);
    const size_t before = rig.ports.Writes().size();
    ASSERT_TRUE(rig.monitor.EndDocPort(rig.handle));
    const auto writes = rig.ports.Writes();
    std::vector<Bytes> abort(writes.begin() + static_cast<std::ptrdiff_t>(before), writes.end());
    std::vector<Bytes> expected;
    if (byUel) expected.push_back({0x1B, 0xFF, '-', '1', '2', '3', '4', '5', 'X'});
    expected.push_back(cancelFrame);
    expected.insert(expected.end(), std::begin(tail), std::end(tail));
    EXPECT_EQ(abort, expected) << "by UEL: " << byUel;
    EXPECT_EQ(rig.ports.Count("GetPrinterDataFromPort", IOCTL_USBPRINT_VENDOR_SET_COMMAND), byUel ? 0u : 1u);
    EXPECT_EQ(rig.link.Key(ex::kJobInformation, "JobCancel"), "1");
    EXPECT_FALSE(rig.monitor.State().needAbort);
  }
}

// Only the whole job is reported ejected. A printer status record turns it into cancelled, and a
// write that times out reports neither.
TEST_F(JobFlow, OnlyAJobWhoseEndReachedThePrinterIsReportedPrinted) {
  struct Case {
    const char* name;
    std::function<void(MonitorRig&)> job;
    bool ejected, cancelled;
  };
  const Bytes start = Frame(js::kJobStart, {0x00, 0x50});
  const Case cases[] = {
      {"whole job",
       [&](MonitorRig& rig) {
         rig.Spool(start);
         rig.Spool(Frame(js::kJobEnd));
       },
       true, false},
      {"cut off before its end", [&](MonitorRig& rig) { rig.Spool(start); }, false, false},
      {"cancelled by the printer",
       [&](MonitorRig& rig) {
         rig.Spool(start);
         rig.WriteOnce(Frame(js::kHeaderEnd));
         // Scripted after the header end frame, so the status reads during the job end frame's
         // spooling answer with this record.
         rig.ports.records = {{0x7F, 0x40, 0x86, 0x00}};
         rig.Spool(Frame(js::kJobEnd));
       },
       false, true},
      {"swallowed in time-out mode",
       [&](MonitorRig& rig) {
         rig.Spool(start);
         rig.ports.writeError = ERROR_TIMEOUT;
         rig.Spool(Frame(js::kJobEnd));
       },
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MonitorRig rig;
    ASSERT_TRUE(rig.Start(u"Report", 9));
    c.job(rig);
    ASSERT_TRUE(rig.monitor.EndDocPort(rig.handle));
    EXPECT_EQ(rig.queue.ejected, c.ejected ? std::vector<uint32_t>{9} : std::vector<uint32_t>{});
    EXPECT_EQ(rig.queue.cancelled, c.cancelled ? std::vector<uint32_t>{9} : std::vector<uint32_t>{});
  }
}

// A manual duplex pause frame and one more byte put the status at 125. Ending the job then writes
// 64, so nothing is left waiting for GO.
TEST_F(JobFlow, AJobEndedDuringTheTurnOverLeavesNoPrinterWaitingForIt) {
  MonitorRig rig;
  ASSERT_TRUE(rig.Start());
  rig.Spool(Frame(js::kJobStart, {0x00, 0x50}));
  rig.WriteOnce(Frame(js::kManualDuplexPause));
  rig.WriteOnce({0x01});
  ASSERT_EQ(rig.link.Key(ex::kLmPrinterStatus, "CurrentPrinterStatus"), "125");
  ASSERT_TRUE(rig.monitor.EndDocPort(rig.handle));  // cancelled while it waited
  EXPECT_EQ(rig.link.Key(ex::kLmPrinterStatus, "CurrentPrinterStatus"), "64");
}

// The explicit length 36 keeps the two leading zero bytes, which a C string would cut off. A tail
// written this way clears needAbort.
TEST_F(JobFlow, TheTrailerTailAlsoEndsTheJob) {
  MonitorRig rig;
  ASSERT_TRUE(rig.Start());
  rig.Spool(Frame(js::kJobStart, {0x00, 0x50}));
  const std::string tail = std::string("\0\0\x1B%-12345X@PJL\r\n@PJL EOJ\r\n\x1B%-12345X", 36);
  rig.Spool(Bytes(tail.begin(), tail.end()));
  EXPECT_FALSE(rig.monitor.State().needAbort);
}

// The second port's StartDocPort runs on another thread and waits in 500 ms sleeps while the first
// job holds the monitor. The test spins until such a sleep is recorded, then ends the first job
// and joins.
TEST_F(JobFlow, ASecondJobWaitsForTheFirstToEnd) {
  MonitorRig rig;
  void* other = nullptr;
  ASSERT_TRUE(rig.monitor.OpenPortEx(u"USB002", u"P2", &other, &rig.ports.Table()));
  ASSERT_TRUE(rig.Start());
  std::atomic<bool> started{false};
  std::thread second([&] {
    DOC_INFO_1W doc{u"Second", nullptr, nullptr};
    started = rig.monitor.StartDocPort(other, u"P2", 8, 1, &doc);
  });
  while (rig.clock.sleeps.empty() || rig.clock.sleeps.back() != 500) std::this_thread::yield();
  EXPECT_FALSE(started);
  ASSERT_TRUE(rig.monitor.EndDocPort(rig.handle));
  second.join();
  EXPECT_TRUE(started);
}

// A value name asking for memory is refused with ERROR_INVALID_PARAMETER, and so is any other
// name. The device ID control with a null name succeeds.
TEST_F(JobFlow, MemoryQueriesAreRefused) {
  MonitorRig rig;
  uint32_t returned = 0;
  uint8_t out[4];
  EXPECT_FALSE(rig.monitor.GetPrinterDataFromPort(rig.handle, 0, u"installed memory", nullptr, 0, out, 4, &returned));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(rig.monitor.GetPrinterDataFromPort(rig.handle, 0, u"Anything", nullptr, 0, out, 4, &returned));
  EXPECT_TRUE(rig.monitor.GetPrinterDataFromPort(rig.handle, IOCTL_PAR_QUERY_DEVICE_ID, nullptr, nullptr, 0, out, 4,
                                                 &returned));
}

}  // namespace
}  // namespace marvo::test
