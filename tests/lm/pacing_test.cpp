// The printer conversation during a job: pieces that end at frames, status polls, the
// classification of status records, the error and manual-duplex waits, time-out mode.
#include <gtest/gtest.h>

#include "base/last_error.h"
#include "common/job_stream_format.h"
#include "fakes.h"
#include "support/temp_root.h"

namespace marvo::test {
namespace {
namespace js = jobstream;

namespace ex = exchange;

class Pacing : public RootTest {
 protected:
  // A rig whose job is started and whose first write (the status check) is done.
  void Begin(const char16_t* doc = u"Report") {
    ASSERT_TRUE(rig.Start(doc));
    ASSERT_EQ(rig.WriteOnce(Bytes(8, 0x11)), 0u);
    // Begin relies on the fake printer answering its first status check with a state that allows
    // sending; a rig whose printer starts in an error would fail here rather than in the test that
    // uses it.
    ASSERT_TRUE(rig.monitor.State().sendAllowed);
    // Messages and sleeps from the start and the first check are cleared, so later assertions on
    // Statuses() and sleeps see only what the test itself caused.
    rig.link.messages.clear();
    rig.clock.sleeps.clear();
  }
  // Passes a header end frame, then polls (the spooler calling again) until the job may go on.
  void HeaderAndPoll() {
    // A header end frame is four bytes and is taken whole. After it sendAllowed drops, and only a
    // later status poll can raise it again.
    ASSERT_EQ(rig.WriteOnce(Frame(js::kHeaderEnd)), 4u);
    // Each one-byte write while paused acts as a poll that takes nothing. The ten-poll cap makes a
    // printer that never allows more fail the test instead of looping forever.
    for (int i = 0; i < 10 && !rig.monitor.State().sendAllowed; ++i) EXPECT_EQ(rig.WriteOnce({0x01}), 0u);
  }
  MonitorRig rig;
};

TEST_F(Pacing, TheFirstWriteChecksThePrinterAndTakesNothing) {
  ASSERT_TRUE(rig.Start());
  const size_t before = rig.ports.Writes().size();
  const Bytes data(20, 0x11);
  // The first write returns 0 even though 20 bytes were offered: the call is spent checking the
  // printer, and the spooler must offer the same data again.
  EXPECT_EQ(rig.WriteOnce(data), 0u);
  // The check starts with a single zero byte written to the port, ahead of the one vendor status
  // command counted next.
  EXPECT_EQ(rig.ports.Writes().at(before), Bytes{0x00});
  EXPECT_EQ(rig.ports.Count("GetPrinterDataFromPort", IOCTL_USBPRINT_VENDOR_GET_COMMAND), 1u);
  // On the second call all 20 bytes pass through unchanged as one port write.
  EXPECT_EQ(rig.WriteOnce(data), 20u);
  EXPECT_EQ(rig.ports.Writes().back(), data);
}

TEST_F(Pacing, APrinterSilentAtTheFirstWriteIsReportedOff) {
  ASSERT_TRUE(rig.Start());
  // With the fake status read failing, the first check gets no answer at all.
  rig.ports.statusFails = true;
  EXPECT_EQ(rig.WriteOnce(Bytes(4, 1)), 0u);
  EXPECT_EQ(rig.link.Statuses().back(), lm::code::kPowerOff);
  EXPECT_EQ(rig.monitor.State().lmStatus, '~');
  // queryStarted stays false, so a printer found off at the first write never enters the poll
  // loop.
  EXPECT_FALSE(rig.monitor.State().queryStarted);
}

TEST_F(Pacing, HeaderEndPausesUntilThePrinterAllowsMore) {
  Begin();
  Bytes data(1000, 0x22);
  const Bytes headerEnd = {0x0B, 0x04, 0x40, 0xB1};
  // The frame sits at offsets 100 to 103, so the piece ends after 100 + 4 = 104 bytes and the rest
  // is held back.
  std::copy(headerEnd.begin(), headerEnd.end(), data.begin() + 100);
  EXPECT_EQ(rig.WriteOnce(data), 104u);
  // Passing a header end brings one 250 ms sleep before the call returns.
  EXPECT_EQ(rig.clock.sleeps, std::vector<uint32_t>{250});
  EXPECT_FALSE(rig.monitor.State().sendAllowed);

  const Bytes rest(data.begin() + 104, data.end());
  // Printing with the job memory full keeps the job waiting, even once the printer is ready, until
  // the memory has room again.
  rig.ports.records = {{0x7F, 0x40, 0x84, 0x74, 0x81, 0x00}, {0x7F, 0x40, 0x83, 0x00}, {0x7F, 0x40, 0x84, 0x74, 0x82, 0x00}};
  EXPECT_EQ(rig.WriteOnce(rest), 0u);
  EXPECT_EQ(rig.WriteOnce(rest), 0u);
  // Ready on its own does not lift the pause after the 0x74 0x81 record.
  EXPECT_FALSE(rig.monitor.State().sendAllowed);
  EXPECT_EQ(rig.WriteOnce(rest), 0u);
  EXPECT_TRUE(rig.monitor.State().sendAllowed);
  // Once sending is allowed, the whole rest is taken in a single call.
  EXPECT_EQ(rig.WriteOnce(rest), rest.size());
  // A posted status packs the record's state byte above its second byte: 0x84 * 65536 + 0x40 =
  // 0x840040. 0x84 is posted again after 0x83 because it differs from the status posted last.
  EXPECT_EQ(rig.link.Statuses(), (std::vector<uint32_t>{0x840040, 0x830040, 0x840040}));
}

TEST_F(Pacing, ReadyIsPostedOnceHoweverOftenItComes) {
  Begin();
  // Every round ends on the same ready record, four times in all.
  for (int i = 0; i < 4; ++i) HeaderAndPoll();
  // Only the first ready is posted: a status equal to the last one posted is not sent again.
  EXPECT_EQ(rig.link.Statuses(), std::vector<uint32_t>{0x830040});
}

TEST_F(Pacing, StatusQueryPauseGoesOnAfterALongPieceOnly) {
  Begin();
  const Bytes pause = {0x0B, 0x05, 0xB1, 0x80, 0xBF};
  Bytes longPiece(10, 0x33);
  longPiece.insert(longPiece.end(), pause.begin(), pause.end());
  longPiece.push_back(0x44);
  // 10 + 5 + 1 = 16 bytes are offered and 15 taken: the piece ends with the pause frame. The frame
  // came after other data, so sending stays allowed.
  EXPECT_EQ(rig.WriteOnce(longPiece), 15u);
  EXPECT_TRUE(rig.monitor.State().sendAllowed);
  // The same five-byte pause written as a piece of its own does stop the job.
  EXPECT_EQ(rig.WriteOnce(pause), 5u);
  EXPECT_FALSE(rig.monitor.State().sendAllowed);
  // Until the printer reports the job done, ready keeps it waiting; then the job goes on.
  rig.ports.records = {{0x7F, 0x40, 0x83, 0x00}, {0x7F, 0x40, 0x83, 0x74, 0x80, 0x00}};
  EXPECT_EQ(rig.WriteOnce({0x01}), 0u);
  EXPECT_FALSE(rig.monitor.State().sendAllowed);
  EXPECT_EQ(rig.WriteOnce({0x01}), 0u);
  EXPECT_TRUE(rig.monitor.State().sendAllowed);
  // The two polls each sleep 50 ms, and the poll that lets the job go on adds one 10 ms sleep.
  EXPECT_EQ(rig.clock.sleeps, (std::vector<uint32_t>{50, 50, 10}));
}

TEST_F(Pacing, ErrorRecordsPostTheChosenError) {
  struct Case {
    const char* name;
    Bytes record;
    std::vector<uint32_t> posted;
  };
  // A posted error is detail * 65536 + code. In "5 beats 2", items 05 00 and 02 11 are read and
  // code 5 wins with detail 0. In "the last item…", neither 0x22 nor 0x21 wins, so the last item
  // is chosen: 0x81 * 65536 + 0x21 (33).
  const Case cases[] = {
      {"5 beats 2", {0x7F, 0x40, 0x89, 0x05, 0x00, 0x02, 0x11, 0x00}, {5}},
      {"with its detail", {0x7F, 0x40, 0x89, 0x05, 0x12, 0x02, 0x11, 0x00}, {0x12 * 65536 + 5}},
      {"the last item when nothing beats it", {0x7F, 0x40, 0x8A, 0x22, 0x80, 0x21, 0x81, 0x00}, {0x81 * 65536 + 33}},
      {"toner low is no error", {0x7F, 0x40, 0x89, 0x07, 0x81, 0x00}, {}},
      {"toner low beside a real error", {0x7F, 0x40, 0x89, 0x02, 0x11, 0x07, 0x81, 0x00}, {0x11 * 65536 + 2}},
  };
  for (const auto& c : cases) {
    // Each case gets its own rig, so no case inherits the previous one's last posted status or
    // pause.
    MonitorRig local;
    ASSERT_TRUE(local.Start());
    // The first write is spent on the printer check.
    ASSERT_EQ(local.WriteOnce({0x01}), 0u);
    // Spooling a header end pauses the job, so the next write is a poll that reads the case's
    // record.
    local.Spool(Frame(js::kHeaderEnd));
    // Clearing messages leaves Statuses() holding only what this case's record posts.
    local.link.messages.clear();
    local.ports.records = {c.record};
    // The poll takes nothing whether or not an error was found.
    EXPECT_EQ(local.WriteOnce({0x01}), 0u) << c.name;
    EXPECT_EQ(local.link.Statuses(), c.posted) << c.name;
  }
}

TEST_F(Pacing, TonerLowIsNotedAndCleared) {
  Begin();
  // The record is ready plus the item 07 81, the toner-low item from the error table.
  rig.ports.records = {{0x7F, 0x40, 0x83, 0x07, 0x81, 0x00}};
  HeaderAndPoll();
  EXPECT_EQ(rig.link.Key(ex::kLmPrinterStatus, "TonerLow"), "1");
  EXPECT_TRUE(rig.monitor.State().tonerLowLogged);
  EXPECT_EQ(rig.link.Statuses(), std::vector<uint32_t>{0x830040}) << "no error posted";
  // The second round reads a record without the 07 81 item, and the key goes back to "0".
  HeaderAndPoll();
  EXPECT_EQ(rig.link.Key(ex::kLmPrinterStatus, "TonerLow"), "0");
}

TEST_F(Pacing, PrinterItemsReachTheExchangeFile) {
  Begin();
  // Items after the ready state: 50 7F toner remain, 51 with eight bytes of serial, 71 03 00 page
  // number, 73 81 82 paper size and type, then the end tag.
  rig.ports.records = {{0x7F, 0x40, 0x83, 0x50, 0x7F, 0x51, 'A', 'B', 12, 'C', 0x01, 0x00, 0x00, 0x00, 0x71, 0x03,
                        0x00, 0x73, 0x81, 0x82, 0x00}};
  HeaderAndPoll();
  EXPECT_EQ(rig.link.Key(ex::kJobInformation, "TONERREMAIN"), "100");
  EXPECT_EQ(rig.link.Key(ex::kJobInformation, "PrinterSerialNumber"), "AB12C000001");
  EXPECT_EQ(rig.link.Key(ex::kJobInformation, "PageNumber"), "3");
  EXPECT_EQ(rig.link.Key(ex::kJobInformation, "PaperSize"), "129");
  EXPECT_EQ(rig.link.Key(ex::kJobInformation, "PaperType"), "130");
  // Item 0x71 posts page * 65536 + 0x71, that is 3 * 65536 + 0x71. Item 0x73 posts (size + type *
  // 256) * 65536 + 0x73, with size 129 and type 130. Both come before the ready status of the same
  // record.
  EXPECT_EQ(rig.link.Statuses(),
            (std::vector<uint32_t>{3 * 65536 + 0x71, (129 + 130 * 256) * 65536u + 0x73, 0x830040}));

  // A serial number is written once per job.
  rig.ports.records = {{0x7F, 0x40, 0x83, 0x51, 'X', 'Y', 1, 'Z', 0x02, 0x00, 0x00, 0x00, 0x00}};
  HeaderAndPoll();
  // The second serial, XY1Z…, is ignored because one was already written during this job.
  EXPECT_EQ(rig.link.Key(ex::kJobInformation, "PrinterSerialNumber"), "AB12C000001");
}

TEST_F(Pacing, PaperMismatchWaitsForContinue) {
  Begin();
  // The error code is 0x23 (35) with detail 0x80.
  const Bytes mismatch = {0x7F, 0x40, 0x89, 0x23, 0x80, 0x00};
  HeaderAndPoll();  // ready is the status to restore
  // From here every poll reads the mismatch record, so only the button can end the wait.
  rig.ports.defaultRecord = mismatch;
  rig.WriteOnce(Frame(js::kHeaderEnd));
  const size_t before = rig.ports.Writes().size();
  // Three polls in a row take nothing, and each finds the job still waiting.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(rig.WriteOnce({0x01}), 0u);
  // '#' is 35 as a char, the error code of the mismatch.
  EXPECT_EQ(rig.monitor.State().lmStatus, '#');
  EXPECT_EQ(rig.ports.Writes().size(), before) << "nothing goes to the printer while waiting";

  rig.link.WriteExchangeKey(ex::kButtonEvent, "ContinueGo", "1");
  rig.link.messages.clear();
  EXPECT_EQ(rig.WriteOnce({0x01}), 0u);
  // The poll that sees ContinueGo makes exactly one port write of these six bytes.
  EXPECT_EQ(rig.ports.Writes().back(), (Bytes{0x00, 0x00, 0x0B, 0x04, 0x1B, 0xD6}));
  // The button key is reset to "0", so one press releases the wait only once.
  EXPECT_EQ(rig.link.Key(ex::kButtonEvent, "ContinueGo"), "0");
  // The mismatch itself is posted as 0x80 * 65536 + 35. The ready status saved by HeaderAndPoll is
  // then posted again.
  EXPECT_EQ(rig.link.Statuses(), (std::vector<uint32_t>{0x80 * 65536 + 35, 0x830040}));
  // '@' is 64, the value that stands for ready in CurrentPrinterStatus.
  EXPECT_EQ(rig.monitor.State().lmStatus, '@');
}

TEST_F(Pacing, OtherErrorsJustWait) {
  Begin();
  // The error code here is 0x20 (32), with detail 0x80.
  rig.ports.defaultRecord = {0x7F, 0x40, 0x89, 0x20, 0x80, 0x00};  // paper out
  rig.WriteOnce(Frame(js::kHeaderEnd));
  // ContinueGo is set before the poll, but it has no effect for this code.
  rig.link.WriteExchangeKey(ex::kButtonEvent, "ContinueGo", "1");
  const size_t before = rig.ports.Writes().size();
  rig.clock.sleeps.clear();
  EXPECT_EQ(rig.WriteOnce({0x01}), 0u);
  // The waiting poll sleeps 50 ms and sends nothing to the printer.
  EXPECT_EQ(rig.clock.sleeps, std::vector<uint32_t>{50});
  EXPECT_EQ(rig.ports.Writes().size(), before);
  // lmStatus takes the error code itself, 32.
  EXPECT_EQ(rig.monitor.State().lmStatus, 32);
  // Switching the default record to plain ready clears the error on the next poll.
  rig.ports.defaultRecord = {0x7F, 0x40, 0x83, 0x00};
  EXPECT_EQ(rig.WriteOnce({0x01}), 0u);
  EXPECT_TRUE(rig.monitor.State().sendAllowed) << "the cleared error lets the job go on";
}

TEST_F(Pacing, ManualDuplexWaitsForContinueGo) {
  Begin();
  HeaderAndPoll();
  const Bytes pause = {0x0B, 0x04, 0xB0, 0x41};
  // All four bytes are taken. Because the pause frame is a piece of its own, the job stops.
  EXPECT_EQ(rig.WriteOnce(pause), 4u);
  EXPECT_FALSE(rig.monitor.State().sendAllowed);
  rig.link.messages.clear();

  // The first poll after the pause sets CurrentPrinterStatus to 125, which is '}' as a char.
  EXPECT_EQ(rig.WriteOnce({0x01}), 0u);  // step 0: announce
  EXPECT_EQ(rig.link.Key(ex::kLmPrinterStatus, "CurrentPrinterStatus"), "125");
  EXPECT_EQ(rig.monitor.State().lmStatus, '}');
  EXPECT_EQ(rig.WriteOnce({0x01}), 0u);  // step 1: prompt
  // The second poll sends exactly one message whose lParam is 125.
  ASSERT_EQ(rig.link.messages.size(), 1u);
  EXPECT_TRUE(rig.link.messages[0].sent);
  EXPECT_EQ(rig.link.messages[0].lParam, 125u);
  // Twenty more polls take nothing and send no second prompt; the job waits as long as the button
  // is not pressed.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(rig.WriteOnce({0x01}), 0u);

  rig.link.WriteExchangeKey(ex::kButtonEvent, "ContinueGo", "1");
  EXPECT_EQ(rig.WriteOnce({0x01}), 0u);
  EXPECT_TRUE(rig.monitor.State().sendAllowed);
  EXPECT_EQ(rig.link.Key(ex::kButtonEvent, "ContinueGo"), "0");
  EXPECT_EQ(rig.link.Key(ex::kLmPrinterStatus, "CurrentPrinterStatus"), "64");
  // The last status posted is again 0x830040, saved from HeaderAndPoll.
  EXPECT_EQ(rig.link.Statuses().back(), 0x830040u) << "the status before the pause is shown again";
  // Sending is allowed again, and a one-byte write is now taken whole.
  EXPECT_EQ(rig.WriteOnce({0x01}), 1u);
}

TEST_F(Pacing, ManualDuplexPauseInsideALongPieceDoesNotStop) {
  Begin();
  Bytes data(6, 0x01);
  const Bytes pause = {0x0B, 0x04, 0xB0, 0x41};
  data.insert(data.end(), pause.begin(), pause.end());
  // The pause ends a 10-byte piece that began with other data, so the job keeps going.
  EXPECT_EQ(rig.WriteOnce(data), 10u);
  EXPECT_TRUE(rig.monitor.State().sendAllowed);
}

TEST_F(Pacing, APrinterCancelSwallowsTheRest) {
  Begin();
  rig.WriteOnce(Frame(js::kHeaderEnd));
  // The next poll reads a record with state 0x86.
  rig.ports.records = {{0x7F, 0x40, 0x86, 0x00}};
  // All 300 bytes are reported as taken, so the spooler sees the rest of the job as sent.
  EXPECT_EQ(rig.WriteOnce(Bytes(300, 1)), 300u);
  // A cancel posts status 117.
  EXPECT_EQ(rig.link.Statuses().back(), 117u);
}

TEST_F(Pacing, NoAnswerDuringAPollIsAPowerOff) {
  Begin();
  rig.WriteOnce(Frame(js::kHeaderEnd));
  // The status read fails on the poll that follows the header end.
  rig.ports.statusFails = true;
  rig.clock.sleeps.clear();
  EXPECT_EQ(rig.WriteOnce({0x01}), 0u);
  // A failed poll waits 3000 ms once before it declares the printer off.
  EXPECT_EQ(rig.clock.sleeps, std::vector<uint32_t>{3000});
  EXPECT_EQ(rig.link.Statuses().back(), lm::code::kPowerOff);
  EXPECT_EQ(rig.monitor.State().lmStatus, '~');
}

TEST_F(Pacing, AFailedWriteSwitchesToTimeOutMode) {
  Begin();
  // Every port write now fails with ERROR_TIMEOUT.
  rig.ports.writeError = ERROR_TIMEOUT;
  // The failed write takes nothing and sets the time-out flag.
  EXPECT_EQ(rig.WriteOnce(Bytes(30, 1)), 0u);
  EXPECT_TRUE(rig.monitor.State().g_bIsTimeOutFlag);
  // In time-out mode the next 30 bytes count as taken even though writes still fail.
  EXPECT_EQ(rig.WriteOnce(Bytes(30, 1)), 30u);
  // Time-out mode posts 48, and lmStatus becomes '0', which is 48 as a char.
  EXPECT_EQ(rig.link.Statuses().back(), 48u);
  EXPECT_EQ(rig.monitor.State().lmStatus, '0');
  ASSERT_TRUE(rig.monitor.EndDocPort(rig.handle));
  // Ending a document in time-out mode sends no job end.
  EXPECT_EQ(rig.link.JobEnds(), 0u);
}

TEST_F(Pacing, ToleratedWriteFailuresDoNot) {
  // None of these four errors switches to time-out mode.
  for (uint32_t error : {ERROR_ACCESS_DENIED, ERROR_OPERATION_ABORTED, ERROR_DEVICE_NOT_CONNECTED, ERROR_GEN_FAILURE}) {
    MonitorRig local;
    ASSERT_TRUE(local.Start());
    // The status check must come first, so the failing write is a real data write.
    ASSERT_EQ(local.WriteOnce({0x01}), 0u);
    local.ports.writeError = error;
    EXPECT_EQ(local.WriteOnce(Bytes(30, 1)), 0u);
    EXPECT_FALSE(local.monitor.State().g_bIsTimeOutFlag) << error;
    // The job pauses instead, so the next write starts with a poll.
    EXPECT_FALSE(local.monitor.State().sendAllowed) << error;
  }
}

TEST_F(Pacing, ANetworkPortReadsStatusFromThePort) {
  // A port name starting with IP_ takes the network route.
  MonitorRig net(u"IP_10.0.0.5");
  ASSERT_TRUE(net.Start());
  EXPECT_EQ(net.WriteOnce({0x01}), 0u);
  // On this route the status is read with ReadPort, exactly once.
  EXPECT_EQ(net.ports.Count("ReadPort"), 1u);
  // The last port write is four zero bytes, not the single zero byte of the USB check.
  EXPECT_EQ(net.ports.Writes().back(), (Bytes{0, 0, 0, 0}));
}

TEST_F(Pacing, TheRelayRouteWaitsAfterStartingTheStatusMonitor) {
  // The second argument selects the relay route.
  MonitorRig relay(u"USB001", 2);
  ASSERT_TRUE(relay.Start());
  // Start sleeps 50 ms and then 200 ms after starting the status monitor.
  EXPECT_EQ(relay.clock.sleeps, (std::vector<uint32_t>{50, 200}));
  ASSERT_TRUE(relay.monitor.EndDocPort(relay.handle));
  // On this route EndDocPort sends two job ends and closes the link at least once.
  EXPECT_EQ(relay.link.JobEnds(), 2u);
  EXPECT_GE(relay.link.closes, 1);
}

}  // namespace
}  // namespace marvo::test
