// The conversation with the printer while a job runs: WritePort's pacing state machine, the send
// step, the status read and its classification, the status poll, the wait on a continuable error
// and the manual-duplex turn-over.
#include <algorithm>

#include "base/last_error.h"
#include "common/job_stream_format.h"
#include "lm/exchange/exchange_file.h"
#include "lm/monitor/language_monitor.h"
#include "lm/monitor/stored_item.h"

namespace marvo::lm {
namespace {

namespace ex = exchange;
namespace key = exchange::key;

namespace js = jobstream;
namespace tag = status_record::tag;
namespace state = status_record::state;

// Sent before a job's first status read and again on every fifth status poll.
constexpr uint8_t kZeroByte[] = {0x00};
// Written to the port after each non-USB status read, whether or not the read succeeded.
constexpr uint8_t kFourZeros[] = {0x00, 0x00, 0x00, 0x00};

constexpr uint8_t kContinuableError = 35;

// Write failures that do not switch the job into time-out mode.
bool Tolerated(uint32_t error) {
  // A failed write whose last error is none of these four sets the time-out flag in SendStep, and
  // from then on WritePort swallows the rest of the job.
  return error == ERROR_ACCESS_DENIED || error == ERROR_OPERATION_ABORTED || error == ERROR_DEVICE_NOT_CONNECTED ||
         error == ERROR_GEN_FAILURE;
}

}  // namespace

// Each call runs one step of a state machine, checked in this order: time-out swallow, first
// status query, poll while sending is held, send step. It returns true once the arguments pass. A
// step that sends nothing leaves *written at 0, so none of the data counts as taken.
bool LanguageMonitor::WritePort(void* handle, const uint8_t* data, uint32_t size, uint32_t* written) {
  PortRecord* port = Find(handle);
  // Null data is accepted only with a size of 0.
  if (!port || !written || (!data && size)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  *written = 0;
  // In time-out mode every call claims the whole buffer and posts kTimeOut again.
  if (job_.g_bIsTimeOutFlag) {
    // The printer stopped taking data: the rest of the job is swallowed.
    *written = size;
    EnsureStatusMonitor();
    Post(code::kTimeOut);
    job_.lmStatus = lm_status::kTimeOut;
  } else if (!job_.queryStarted) {
    // First contact: a zero byte, then a status read. On failure queryStarted stays false, so the
    // next call tries again after power-off is posted.
    WriteBytes(*port, kZeroByte);
    std::array<uint8_t, status_record::kSize> record{};
    uint32_t count = 0;
    if (StatusRead(*port, record, &count)) {
      job_.queryStarted = true;
      job_.sendAllowed = true;
    } else {
      job_.lmStatus = lm_status::kOffline;
      EnsureStatusMonitor();
      Post(code::kPowerOff);
    }
  } else if (!job_.sendAllowed) {
    // Send reopens sending for the next call. PrinterCancelled swallows this buffer and marks the
    // job for its end. Wait changes nothing, so the next call polls again.
    switch (PL_QueryDataPort(*port)) {
      case PollAnswer::Send:
        job_.sendAllowed = true;
        job_.lastCommand = 0;
        break;
      case PollAnswer::PrinterCancelled:
        *written = size;
        job_.printerCancelled = true;
        break;
      case PollAnswer::NoAnswer:
        ReportPowerOff();
        break;
      case PollAnswer::Wait:
        break;
    }
  } else if (!SendStep(*port, {data, size}, written)) {
    // SendStep stopped at a control frame that needs the printer's answer, so the next call polls
    // instead of sending.
    job_.sendAllowed = false;
  }
  return true;
}

// Sends the data up to and including the next control frame; false when sending must stop.
bool LanguageMonitor::SendStep(PortRecord& port, std::span<const uint8_t> data, uint32_t* written) {
  *written = 0;
  // Empty data returns false, which holds sending and makes the next call poll.
  if (data.empty()) return false;
  // The scanner gives the length of the piece up to and including the next control frame, and that
  // frame's command. The command is kept so the polls know what the printer is being waited on
  // for.
  const FrameScan scan = job_.scanner.Scan(data);
  job_.lastCommand = scan.command;
  const auto piece = data.first(scan.pieceLength);
  const bool ok = port.portMonitor.pfnWritePort(port.hPort, piece.data(), static_cast<uint32_t>(piece.size()),
                                                written);
  // A write counts as failed only when it wrote nothing; a false result after a partial write is
  // treated as success.
  const bool failed = !ok && *written == 0;
  const uint32_t error = failed ? GetLastError() : ERROR_SUCCESS;
  if (failed && !Tolerated(error)) job_.g_bIsTimeOutFlag = job_.timedOut = true;

  // The job trailer's tail ends the job as well as a job end frame does.
  if (js::IsJobEndPiece(piece)) job_.needAbort = false;
  // Header end always holds sending after a 250 ms pause. Page setup holds only on a cancelled,
  // general or aborted failure. For example, a 4-byte manual-duplex piece with queryJob false
  // returns false, and the polls that follow run the turn-over.
  switch (scan.command) {
    case js::kHeaderEnd:
      s_.clock.Sleep(250);
      return false;
    case js::kPageSetup:
      return !(failed && (error == ERROR_CANCELLED || error == ERROR_GEN_FAILURE || error == ERROR_OPERATION_ABORTED));
    case js::kManualDuplexPause:
      return !failed && (piece.size() > 4 || job_.queryJob);
    case js::kStatusQueryPause:
      s_.clock.Sleep(50);
      return piece.size() > 7;
    // needAbort stays armed until a job end frame or the tail of the job trailer clears it.
    case js::kJobStart:
      job_.needAbort = true;
      job_.abortByUel = scan.abortByUel;
      break;
    case js::kJobEnd:
      job_.needAbort = false;
      break;
    default:
      break;
  }
  return !failed;
}

// Reads the printer's status record: the vendor request on a USB port, else a read of the port
// followed by four zero bytes.
bool LanguageMonitor::StatusRead(PortRecord& port, std::span<uint8_t, status_record::kSize> record, uint32_t* count) {
  // The record is cleared so a short read leaves zeros; callers pass Classify only the first count
  // bytes.
  std::fill(record.begin(), record.end(), 0);
  *count = 0;
  if (job_.portKind == 1) {
    const uint8_t request[] = {0, 0, 0};
    // Without a GetPrinterDataFromPort entry in the port monitor, a USB read fails and the poll
    // reports no answer.
    return port.portMonitor.pfnGetPrinterDataFromPort &&
           port.portMonitor.pfnGetPrinterDataFromPort(port.hPort, IOCTL_USBPRINT_VENDOR_GET_COMMAND, nullptr, request,
                                                      sizeof(request), record.data(), status_record::kSize, count);
  }
  const bool ok = port.portMonitor.pfnReadPort(port.hPort, record.data(), status_record::kSize, count);
  WriteBytes(port, kFourZeros);
  return ok;
}

// Classifies a status record and acts on its items (stores, posts, the error choice). Returns the
// kind; *stateKind receives the kind the state byte alone gave.
uint32_t LanguageMonitor::Classify(std::span<const uint8_t> record, uint32_t* stateKind) {
  *stateKind = kind::kUnknown;
  // A record that does not open with the start byte yields unknown, and none of its items are
  // acted on.
  if (record.empty() || record[0] != status_record::kStart) return kind::kUnknown;
  // During a manual-duplex wait, printing, sleep and error states are not reported, so they cannot
  // replace the turn-over prompt.
  const bool duplexWait = job_.lastCommand == js::kManualDuplexPause;
  uint32_t result = kind::kUnknown;
  if (record.size() > 2 && record[1] == tag::kState) {
    switch (record[2]) {
      case state::kPrinting:
        if (!duplexWait) {
          result = kind::STATUS_PRINTING;
          job_.lmStatus = lm_status::kPrinting;
        }
        break;
      case state::kError:
      case state::kErrorAlt: result = kind::STATUS_ERROR; break;
      case state::kReady: result = kind::STATUS_READY; break;
      case state::kSleep:
        if (!duplexWait) result = kind::STATUS_SLEEP;
        break;
      // A job-cancel state returns before any item is read.
      case state::kJobCancel: *stateKind = kind::STATUS_JOB_CANCEL; return kind::STATUS_JOB_CANCEL;
      case state::kWakeup: result = kind::STATUS_WAKEUP; break;
      default: break;
    }
  }
  *stateKind = result;

  const auto items = status_record::Items(record);
  bool jobMemoryEmpty = false, errorRecord = false, tonerLow = false;
  std::bitset<64> present;
  std::array<uint8_t, 64> detail{};
  uint8_t lastError = 0;
  // While the user is asked to turn the paper over or to continue, page and paper items are
  // neither stored nor posted.
  const bool pausedForUser = job_.lmStatus == lm_status::kTurnOver || job_.lmStatus == lm_status::kWaitContinue;
  for (size_t i = 0; i < items.size(); ++i) {
    const status_record::Item& item = items[i];
    const uint8_t t = item.tag;
    if (t >= tag::kFirstError && t <= tag::kLastError) {
      errorRecord = true;
      const uint8_t d = t == tag::kNoDetailError ? 0 : item.payload[0];
      // The toner-low item only drives NoteTonerLow and is never chosen as the job's error.
      if (t == status_record::kTonerLowCode && d == status_record::kTonerLowDetail) {
        tonerLow = true;
      } else {
        present.set(t);
        detail[t] = d;
        lastError = t;
      }
    } else if (const auto stored = DecodeStoredItem(item)) {
      // A once-only item is written just the first time its tag shows up in this job, because
      // seenTags is reset at each job start.
      if (!stored->once || !job_.seenTags.test(t)) WriteKey(ex::kJobInformation, stored->key, stored->text);
    } else if (t == tag::kPage) {
      if (!pausedForUser) {
        const uint32_t page = status_record::SevenBitGroups(item.payload);
        WriteKey(ex::kJobInformation, key::kPageNumber, std::to_string(page));
        EnsureStatusMonitor();
        // The page number goes in the high 16 bits: page 3 posts 0x30071.
        Post(page << 16 | code::kPageItem);
      }
    } else if (t == tag::kPaper) {
      // A paper item followed directly by the after-paper item clears the memory-full flag.
      if (i + 1 < items.size() && items[i + 1].tag == tag::kAfterPaper) job_.jobMemoryFull = false;
      if (!pausedForUser) {
        const uint32_t size = item.payload[0], type = item.payload[1];
        WriteKey(ex::kJobInformation, key::kPaperSize, std::to_string(size));
        // For example, size 2 with type 0x81 posts (2 + 0x8100) << 16 | 0x73 = 0x81020073.
        if (type & 0x80) {
          WriteKey(ex::kJobInformation, key::kPaperType, std::to_string(type));
          s_.clock.Sleep(50);
          Post((size + type * 256) << 16 | code::kPaperItem);
        } else {
          Post(size << 16 | code::kPaperItem);
        }
      }
    } else if (t == tag::kJobMemory) {
      if (item.payload[0] == status_record::kJobMemoryEmpty) {
        jobMemoryEmpty = true;
      } else if (item.payload[0] == status_record::kJobMemoryFull) {
        // A full job memory stops sending at once, within the same poll.
        job_.jobMemoryFull = true;
        job_.sendAllowed = false;
      } else {
        job_.jobMemoryFull = false;
      }
    }
    if (t >= tag::kState && t <= 0x6F) job_.seenTags.set(t);
  }

  NoteTonerLow(tonerLow);

  // Starting from the last error seen, any present code 1..48 with a lower priority value replaces
  // it. For example, present 5 and 12 with priority[5]=2 and priority[12]=7 gives 5. A record
  // holding only toner low has lastError 0, and nothing is posted.
  if (errorRecord && !duplexWait) {
    uint8_t held = lastError;
    for (uint8_t c = 1; c <= 48; ++c) {
      if (present.test(c) && job_.errorPriority[c] < job_.errorPriority[held]) held = c;
    }
    if (present.test(held)) {
      job_.chosenError = held;
      job_.lmStatus = held;
      EnsureStatusMonitor();
      Post(static_cast<uint32_t>(detail[held]) << 16 | held);
    }
  }

  // Wakeup wins over job-memory-empty, which wins over the state. An error state needs at least
  // one non-toner error item, or it counts as unknown.
  if (result == kind::STATUS_WAKEUP) return result;
  if (jobMemoryEmpty) return kind::STATUS_OVER;
  if (result == kind::STATUS_ERROR) return present.any() ? kind::STATUS_ERROR : kind::kUnknown;
  return result;
}

// Keeps "TonerLow" in step with the printer's toner-low warning, checking that each change landed.
void LanguageMonitor::NoteTonerLow(bool tonerLow) {
  if (tonerLow && !job_.tonerLowLogged) {
    WriteKey(ex::kLmPrinterStatus, key::kTonerLow, "1");
    // After the write, the value is read back, and a 0 gets one more write after 100 ms. A read of
    // 0 or 1 marks the warning as logged; any other value leaves it unlogged, so the next record
    // tries again.
    const int32_t value = ReadInt(ex::kLmPrinterStatus, key::kTonerLow, 0);
    if (value == 0) {
      s_.clock.Sleep(100);
      WriteKey(ex::kLmPrinterStatus, key::kTonerLow, "1");
    }
    job_.tonerLowLogged = value == 0 || value == 1;
  } else if (!tonerLow && job_.tonerLowLogged) {
    WriteKey(ex::kLmPrinterStatus, key::kTonerLow, "0");
    // Defaulting to 1 makes a failed read trigger the second write as well.
    if (ReadInt(ex::kLmPrinterStatus, key::kTonerLow, 1) == 1) {
      s_.clock.Sleep(100);
      WriteKey(ex::kLmPrinterStatus, key::kTonerLow, "0");
    }
    job_.tonerLowLogged = false;
  }
}

// Clearing lastCommand ends whatever pause the polls were serving.
PollAnswer LanguageMonitor::Allow() {
  job_.sendAllowed = true;
  job_.lastCommand = 0;
  return PollAnswer::Send;
}

void LanguageMonitor::PostIfNew(uint32_t kindValue, bool ensure) {
  // The same kind is not posted twice in a row. lastPosted is also the status restored after an
  // error or a turn-over.
  if (kindValue == job_.lastPosted) return;
  job_.lastPosted = kindValue;
  if (ensure) EnsureStatusMonitor();
  Post(kindValue);
}

PollAnswer LanguageMonitor::PL_QueryDataPort(PortRecord& port) {
  // The zero byte goes out on polls 5, 10, 15 and so on.
  if (++job_.pollCount % 5 == 0) WriteBytes(port, kZeroByte);
  std::array<uint8_t, status_record::kSize> record{};
  uint32_t count = 0;
  uint32_t stateKind = kind::kUnknown;

  // During a manual-duplex wait each poll runs one turn-over step, and only every tenth duplex
  // poll reads the status, to catch a cancel on the printer. Duplex polls 1 to 9 return Wait.
  if (job_.lastCommand == js::kManualDuplexPause) {
    ++job_.duplexPollCount;
    if (ManualDuplexStep(job_.lastPosted)) {
      job_.duplexStep = 0;
      return Allow();
    }
    if (job_.duplexPollCount % 10 != 0) return PollAnswer::Wait;
    if (!StatusRead(port, record, &count)) {
      // Clearing lastCommand takes the next poll out of duplex handling.
      job_.lastCommand = 0;
      return PollAnswer::NoAnswer;
    }
    if (Classify(std::span(record).first(count), &stateKind) == kind::STATUS_JOB_CANCEL) {
      Post(code::kJobCancelled);
      return PollAnswer::PrinterCancelled;
    }
    Post(code::kManualDuplex);
    return PollAnswer::Wait;
  }

  // Any other poll resets the turn-over, so a later duplex pause starts again at its announcement.
  job_.duplexStep = 0;
  if (!StatusRead(port, record, &count)) return PollAnswer::NoAnswer;
  const uint32_t result = Classify(std::span(record).first(count), &stateKind);
  const uint8_t last = job_.lastCommand;
  switch (result) {
    case kind::STATUS_WAKEUP:
      PostIfNew(result, false);
      // After the header, data goes only while the printer's job memory is not full.
      if (last == js::kHeaderEnd) return job_.jobMemoryFull ? PollAnswer::Wait : Allow();
      if (last == js::kManualDuplexPause || last == js::kStatusQueryPause) return PollAnswer::Wait;
      return Allow();
    case kind::STATUS_READY:
      PostIfNew(result, true);
      if (last == js::kManualDuplexPause) return PollAnswer::Wait;
      if (last == js::kHeaderEnd) return job_.jobMemoryFull ? PollAnswer::Wait : Allow();
      if (last == js::kStatusQueryPause) {
        s_.clock.Sleep(10);
        return PollAnswer::Wait;
      }
      return Allow();
    case kind::STATUS_PRINTING:
      PostIfNew(result, true);
      return last == js::kHeaderEnd && !job_.jobMemoryFull ? Allow() : PollAnswer::Wait;
    case kind::STATUS_JOB_CANCEL:
      Post(code::kJobCancelled);
      return PollAnswer::PrinterCancelled;
    case kind::STATUS_ERROR:
      // The status from before an error run is kept, so ErrorWait can repost it once the user
      // continues.
      if (job_.lastPosted != kind::STATUS_ERROR) {
        job_.preErrorStatus = job_.lastPosted;
        job_.lastPosted = kind::STATUS_ERROR;
      }
      ErrorWait(port, job_.chosenError, job_.preErrorStatus);
      return PollAnswer::Wait;
    case kind::STATUS_OVER:
      // The printer finished the job.
      if (last == js::kStatusQueryPause && stateKind != kind::kUnknown) Post(stateKind);
      return Allow();
    default:
      return PollAnswer::Wait;
  }
}

// Waits on a printer error. Only a paper mismatch can be continued by the user: when the status
// monitor's Continue set "ContinueGo", the printer gets the continue frame.
void LanguageMonitor::ErrorWait(PortRecord& port, uint8_t errorCode, uint32_t restore) {
  // Any error other than the continuable one just waits 50 ms and leaves the next poll to look
  // again.
  if (errorCode != kContinuableError) {
    s_.clock.Sleep(50);
    return;
  }
  job_.lmStatus = lm_status::kWaitContinue;
  int32_t go = ReadInt(ex::kButtonEvent, key::kContinueGo, 0);
  // On the relay route the flag gets up to three more reads, 20 ms apart.
  for (int i = 0; Relay() && go != 1 && i < 3; ++i) {
    s_.clock.Sleep(20);
    go = ReadInt(ex::kButtonEvent, key::kContinueGo, 0);
  }
  if (go != 1) {
    s_.clock.Sleep(Relay() ? 20 : 100);
    return;
  }
  // The continue frame goes out, then the flag is cleared so one Continue acts only once.
  WriteBytes(port, js::MonitorFrame(js::kContinue));
  s_.clock.Sleep(50);
  WriteKey(ex::kButtonEvent, key::kContinueGo, "0");
  if (restore) Post(restore);
  job_.lmStatus = lm_status::kPrinting;
}

void LanguageMonitor::ShowTurnOverPrompt() {
  job_.lmStatus = lm_status::kTurnOver;
  job_.sendAllowed = false;
  // The relay route posts the prompt, while the direct route starts the status monitor and sends
  // it through the link.
  if (Relay()) {
    Post(code::kManualDuplex);
  } else {
    Link().EnsureStatusMonitor();
    Link().SendMonitorStatus(code::kManualDuplex);
  }
}

// One step of the manual-duplex turn-over: announce it, prompt the user, then wait for Continue.
// True when the user continued and the second half may go.
bool LanguageMonitor::ManualDuplexStep(uint32_t restore) {
  // Step 0 records the turn-over status and waits 500 ms. Step 1 shows the prompt and clears
  // ContinueGo, so an earlier press does not count. It then falls through to the check that step 2
  // repeats on every poll.
  switch (job_.duplexStep) {
    case 0:
      job_.lmStatus = lm_status::kTurnOver;
      WriteKey(ex::kLmPrinterStatus, key::kCurrentPrinterStatus, std::to_string(code::kManualDuplex));
      s_.clock.Sleep(500);
      job_.duplexStep = 1;
      return false;
    case 1:
      ShowTurnOverPrompt();
      WriteKey(ex::kButtonEvent, key::kContinueGo, "0");
      job_.duplexStep = 2;
      [[fallthrough]];
    default:
      break;
  }
  if (ReadInt(ex::kButtonEvent, key::kContinueGo, 0) != 1) {
    // On the direct route the prompt is shown again if the status monitor has gone.
    if (!Relay() && !Link().StatusMonitorPresent()) ShowTurnOverPrompt();
    s_.clock.Sleep(200);
    return false;
  }
  job_.lmStatus = lm_status::kPrinting;
  WriteKey(ex::kLmPrinterStatus, key::kCurrentPrinterStatus, "64");
  WriteKey(ex::kButtonEvent, key::kContinueGo, "0");
  // The cleared flag is read back and rewritten up to ten times until it reads 0.
  for (int i = 0; i < 10 && ReadInt(ex::kButtonEvent, key::kContinueGo, 1) != 0; ++i) {
    s_.clock.Sleep(10);
    WriteKey(ex::kButtonEvent, key::kContinueGo, "0");
  }
  s_.clock.Sleep(10);
  if (restore) Post(restore);
  job_.duplexStep = 0;
  return true;
}

}  // namespace marvo::lm
