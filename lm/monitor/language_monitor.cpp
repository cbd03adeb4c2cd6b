// The language monitor's entry points and job flow: ports and jobs, the job start with its
// exchange entries and device ID query, the job end with the abort of a cancelled job.
#include "lm/monitor/language_monitor.h"

#include <algorithm>
#include <optional>

#include "base/last_error.h"
#include "base/utf16.h"
#include "common/job_stream_format.h"
#include "lm/exchange/exchange_codec.h"
#include "lm/exchange/exchange_file.h"

namespace marvo::lm {
namespace {

namespace ex = exchange;
namespace key = exchange::key;

// Sets the thread's last error so that an entry point can return false together with the reason.
bool Fail(uint32_t error) {
  SetLastError(error);
  return false;
}

// Error codes and their priority in the error choice (lower wins); every other code has 255.
constexpr std::pair<uint8_t, uint8_t> kErrorPriorities[] = {
    {1, 2}, {5, 3}, {6, 4}, {33, 5}, {36, 6}, {48, 7}, {7, 8}, {8, 9}, {2, 10}, {4, 11}, {32, 12}, {35, 13}, {34, 14},
};

// The step between tries while another job holds the monitor.
constexpr uint32_t kHoldStepMs = 500;
// Four retries after the first ask, so there are five asks at most. The waits between them add up
// to 6500 ms.
constexpr uint32_t kDeviceIdRetryMs[] = {500, 1000, 2000, 3000};

namespace js = jobstream;

// Written to the port before each device ID ask.
constexpr uint8_t kZeroByte[] = {0x00};

std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

// The signal is consumed by the wait, so one Set lets exactly one waiter through.
void PortRecord::Event::Wait() {
  std::unique_lock l(mutex);
  cv.wait(l, [this] { return signalled; });
  signalled = false;
}

void PortRecord::Event::Set() {
  {
    std::lock_guard l(mutex);
    signalled = true;
  }
  cv.notify_one();
}

LanguageMonitor::LanguageMonitor(Services services) : s_(std::move(services)) {}

// Closes the printer handles of every job still listed. A port is closed through its port monitor
// only when that monitor has a close call.
LanguageMonitor::~LanguageMonitor() {
  for (auto& port : ports_) {
    for (auto& job : port->jobs) s_.printers.ClosePrinter(job.printer);
    if (port->portMonitor.pfnClosePort) port->portMonitor.pfnClosePort(port->hPort);
  }
}

// Returns 0 for LPT, 1 for USB and 2 for anything else, comparing the first three characters in
// any case. A name shorter than three characters, such as "US", gives 2. Kind 2 skips the status
// monitor and the device ID query.
int LanguageMonitor::PortKind(std::u16string_view portName) {
  const auto prefix = portName.substr(0, 3);
  if (EqualsNoCase(prefix, u"LPT")) return 0;
  if (EqualsNoCase(prefix, u"USB")) return 1;
  return 2;
}

// A handle is good only while it names a record in the list that carries the signature, so a
// stale or foreign pointer is refused without being read.
PortRecord* LanguageMonitor::Find(void* handle) {
  if (!handle) return nullptr;
  std::lock_guard l(lock_);
  for (auto& port : ports_) {
    if (port.get() == handle) return port->signature == kPortSignature ? port.get() : nullptr;
  }
  return nullptr;
}

// Only one job at a time holds the monitor from StartDocPort to its EndDocPort. The next caller
// polls every 500 ms until the hold is released.
void LanguageMonitor::Take() {
  while (held_.exchange(true)) s_.clock.Sleep(kHoldStepMs);
}

void LanguageMonitor::EnsureStatusMonitor() {
  Link().EnsureStatusMonitor();
  if (Relay()) s_.clock.Sleep(200);  // the relay starts it in the user's session
}

void LanguageMonitor::Post(uint32_t lParam) { Link().PostMonitorStatus(WM_LM_STATUS, lParam); }

void LanguageMonitor::WriteKey(std::string_view section, std::string_view key, std::string_view text) {
  Link().WriteExchangeKey(section, key, text);
}

int32_t LanguageMonitor::ReadInt(std::string_view section, std::string_view key, int32_t defaultValue) {
  return Link().ReadExchangeInt(section, key, defaultValue);
}

// The byte count the port monitor reports is discarded, so a partial write still counts as
// success.
bool LanguageMonitor::WriteBytes(PortRecord& port, std::span<const uint8_t> bytes) {
  uint32_t written = 0;
  return port.portMonitor.pfnWritePort(port.hPort, bytes.data(), static_cast<uint32_t>(bytes.size()), &written);
}

// ---- entry points ----------------------------------------------------------------------------

bool LanguageMonitor::OpenPortEx(const char16_t* portName, const char16_t*, void** handle,
                                 const MONITOR* portMonitor) {
  // All six port monitor calls used unconditionally must be present. EndDocPort, SetPortTimeOuts
  // and GetPrinterDataFromPort are optional and are checked where they are used.
  if (!portMonitor || !portMonitor->pfnOpenPort || !portMonitor->pfnStartDocPort || !portMonitor->pfnWritePort ||
      !portMonitor->pfnReadPort || !portMonitor->pfnClosePort) {
    return Fail(ERROR_INVALID_PRINT_MONITOR);
  }
  if (!portName || !handle) return Fail(ERROR_INVALID_PARAMETER);
  PortRecord* port = nullptr;
  {
    std::lock_guard l(lock_);
    for (auto& p : ports_) {
      // A name that is already open, in any case, is refused. Because the record is listed before
      // the port monitor opens the port, a second open of the same name during that open is
      // refused too.
      if (EqualsNoCase(p->portName, portName)) return Fail(ERROR_BUSY);
    }
    auto record = std::make_unique<PortRecord>();
    record->portName = portName;
    port = record.get();
    ports_.push_front(std::move(record));
  }
  // The port monitor's open runs outside lock_.
  if (!portMonitor->pfnOpenPort(portName, &port->hPort)) {
    // A port the port monitor could not open is dropped, so that a later open may try again.
    const uint32_t error = GetLastError();
    std::lock_guard l(lock_);
    ports_.remove_if([port](const auto& p) { return p.get() == port; });
    return Fail(error);
  }
  port->portMonitor = *portMonitor;
  *handle = port;
  if (port->portMonitor.pfnSetPortTimeOuts) {
    // In Win32 field order: read interval 5000 ms, read multiplier 3, read constant 500 ms, write
    // multiplier 0, write constant 20000 ms.
    COMMTIMEOUTS timeouts{5000, 3, 500, 0, 20000};
    port->portMonitor.pfnSetPortTimeOuts(port->hPort, &timeouts, 0);
  }
  job_.seenTags.reset();
  return true;
}

bool LanguageMonitor::StartDocPort(void* handle, const char16_t* printerName, uint32_t jobId, uint32_t level,
                                   const void* docInfo) {
  // The hold is taken before any check, so every refusal below must go through refuse, which
  // releases it.
  Take();
  PortRecord* port = Find(handle);
  const auto refuse = [this](uint32_t error) {
    Release();
    return Fail(error);
  };
  if (!port || !docInfo || !printerName || !*printerName) return refuse(ERROR_INVALID_PARAMETER);
  if (level != 1) return refuse(ERROR_INVALID_LEVEL);
  // A port that already has a job between its start and its end is refused.
  if (port->flags & kPortBusy) return refuse(ERROR_BUSY);

  JobRecord job;
  job.printerName = printerName;
  job.printer = s_.printers.OpenPrinter(job.printerName);
  if (!job.printer) {
    const uint32_t error = GetLastError();
    return refuse(error);
  }
  port->flags |= kPortBusy;
  const bool started = port->portMonitor.pfnStartDocPort(port->hPort, printerName, jobId, 1, docInfo);
  // The error is captured at once, before later calls can overwrite it.
  const uint32_t startError = GetLastError();
  job_.OsClass = s_.osClass(job_.OsClass);
  if (!started) {
    // The job state is still this call's: the monitor is released only after the report, so that
    // a waiting job does not start while it is written.
    port->flags &= ~(kPortBusy | kPortEndFailed);
    EnsureStatusMonitor();
    Post(code::kPowerOff);
    job_.lmStatus = lm_status::kOffline;
    s_.printers.ClosePrinter(job.printer);
    Release();
    return Fail(startError);
  }
  // The cast holds because the level was checked to be 1 above. The job record is listed only
  // after the job state and exchange entries are set up.
  PL_StartDocPort(*port, job.printerName, jobId, *static_cast<const DOC_INFO_1W*>(docInfo));
  job.flags |= 1;
  job.jobId = jobId;
  {
    std::lock_guard l(lock_);
    // EndDocPort finds the job to finish by this id.
    port->currentJobId = jobId;
    port->jobs.push_front(std::move(job));
  }
  return true;  // the job keeps the monitor until EndDocPort
}

void LanguageMonitor::PL_StartDocPort(PortRecord& port, std::u16string_view printerName, uint32_t jobId,
                                      const DOC_INFO_1W& doc) {
  // Only the OS class survives the reset of the job state.
  const int previousOsClass = job_.OsClass;
  job_ = JobState{};
  job_.OsClass = s_.osClass(previousOsClass);
  if (!Relay()) ex::EnsureFolders();
  job_.portKind = PortKind(port.portName);
  const std::u16string_view docName = doc.pDocName ? std::u16string_view(doc.pDocName) : std::u16string_view();
  // These two document names mark a query job.
  job_.queryJob = docName == u"Marvo Query Status" || docName == u"Set sleep time";

  WriteKey(ex::kJobInformation, key::kJobId, std::to_string(jobId));
  WriteKey(ex::kJobInformation, key::kDwLevel, "1");
  WriteKey(ex::kJobInformation, key::kPageNo, "0");
  WriteKey(ex::kLmPrinterStatus, key::kErrorPageNo, "0");
  WriteKey(ex::kPrinterInformation, key::kDriverVersion, kDriverVersion);
  WriteKey(ex::kJobInformation, key::kDocName, ex::EncodeDocName(docName));

  // For LPT and USB ports, the status monitor is started and told of the job start only after the
  // printer name is in the exchange file.
  if (job_.portKind != 2) {
    const std::string encoded = ex::EncodePrinterName(printerName);
    WriteKey(ex::kPrinterInformation, key::kPrinterName, encoded);
    s_.clock.Sleep(50);
    WriteKey(ex::kPrinterInformation, key::kPrinterName, encoded);
    EnsureStatusMonitor();
    Post(code::kJobStart);
  }

  job_.errorPriority.fill(255);
  // Each listed code gets its priority, and every other code keeps 255. For example, code 1
  // (priority 2) wins over code 32 (priority 12).
  for (const auto& [errorCode, priority] : kErrorPriorities) job_.errorPriority[errorCode] = priority;
  WriteKey(ex::kJobInformation, key::kPageNumber, "0");

  // The device ID is asked only for a named document on an LPT or USB port.
  if (doc.pDocName && job_.portKind != 2) QueryDeviceId(port);

  WriteKey(ex::kLmPrinterStatus, key::kTonerLow, "0");
  WriteKey(ex::kButtonEvent, key::kContinueGo, "0");
}

// Asks the printer for its device ID, up to five times; a printer that never answers is reported
// offline, and the job goes on.
void LanguageMonitor::QueryDeviceId(PortRecord& port) {
  // Without GetPrinterDataFromPort every ask fails, so the printer is reported offline after the
  // retries.
  auto ask = [&](uint32_t* returned) {
    *returned = 0;
    return port.portMonitor.pfnGetPrinterDataFromPort &&
           port.portMonitor.pfnGetPrinterDataFromPort(port.hPort, IOCTL_PAR_QUERY_DEVICE_ID, nullptr, nullptr, 0,
                                                      job_.deviceIdBuffer.data(),
                                                      static_cast<uint32_t>(job_.deviceIdBuffer.size()), returned);
  };
  WriteBytes(port, kZeroByte);
  uint32_t returned = 0;
  bool answered = ask(&returned);
  for (size_t retry = 0; !answered && retry < std::size(kDeviceIdRetryMs); ++retry) {
    WriteBytes(port, kZeroByte);
    s_.clock.Sleep(kDeviceIdRetryMs[retry]);
    answered = ask(&returned);
  }
  // An answer of zero bytes counts as no answer.
  if (!answered || returned == 0) {
    ReportOffline();
    return;
  }
  // Terminates the answer, keeping the terminator inside the buffer. For example, with a 1024-byte
  // buffer and 2000 bytes returned, byte 1023 becomes 0.
  job_.deviceIdBuffer[std::min<size_t>(returned, job_.deviceIdBuffer.size() - 1)] = 0;
}

// Every call rewrites the offline status and counts up "Lm2SmStatusCnt". The status monitor is
// posted only once per job, because pl_enddoc clears offlineReported.
void LanguageMonitor::ReportOffline() {
  job_.lmStatus = lm_status::kOffline;
  WriteKey(ex::kLmPrinterStatus, key::kCurrentPrinterStatus, std::to_string(code::kOffline));
  WriteKey(ex::kLmPrinterStatus, key::kLm2SmStatusCnt, std::to_string(++job_.offlineReports));
  if (!job_.offlineReported) {
    EnsureStatusMonitor();
    Post(code::kOffline);
    job_.offlineReported = true;
  }
}

void LanguageMonitor::ReportPowerOff() {
  job_.lmStatus = lm_status::kOffline;
  EnsureStatusMonitor();
  s_.clock.Sleep(3000);
  Post(code::kPowerOff);
}

bool LanguageMonitor::ReadPort(void* handle, uint8_t* buffer, uint32_t size, uint32_t* read) {
  PortRecord* port = Find(handle);
  if (!port) return Fail(ERROR_INVALID_PARAMETER);
  return port->portMonitor.pfnReadPort(port->hPort, buffer, size, read);
}

bool LanguageMonitor::EndDocPort(void* handle) {
  // No wait here: the hold was taken by this job's StartDocPort, and it stays set until Release
  // below.
  held_.store(true);
  PortRecord* port = Find(handle);
  if (!port) {
    Release();
    return Fail(ERROR_INVALID_PARAMETER);
  }
  // The monitor's job end, including any abort bytes, goes out before the port monitor ends the
  // document.
  const JobEnd end = pl_enddoc(*port);
  if (port->portMonitor.pfnEndDocPort) port->portMonitor.pfnEndDocPort(port->hPort);
  std::optional<JobRecord> finished;
  {
    std::lock_guard l(lock_);
    // The job is chosen by the port's current job id. When none matches, the spooler gets no
    // report and no printer is closed.
    const auto it = std::find_if(port->jobs.begin(), port->jobs.end(),
                                 [port](const JobRecord& j) { return j.jobId == port->currentJobId; });
    if (it != port->jobs.end()) {
      finished = std::move(*it);
      port->jobs.erase(it);
    }
  }
  if (finished) {
    // Only a job whose end reached the printer is reported printed to the spooler.
    if (end == JobEnd::Printed) s_.printers.LastPageEjected(finished->printer, finished->jobId);
    if (end == JobEnd::CancelledByPrinter) s_.printers.CancelledByPrinter(finished->printer, finished->jobId);
    s_.printers.ClosePrinter(finished->printer);
  }
  // Busy is cleared even when no job was found, so the port can take the next job.
  port->flags &= ~kPortBusy;
  Release();
  return true;
}

JobEnd LanguageMonitor::pl_enddoc(PortRecord& port) {
  // A job still to be aborted never sent its end, whether or not the printer is there to abort it.
  const JobEnd end = job_.printerCancelled                 ? JobEnd::CancelledByPrinter
                     : job_.needAbort || job_.timedOut ? JobEnd::NotFinished
                                                           : JobEnd::Printed;
  job_.lastPosted = 0;
  job_.queryStarted = false;
  job_.g_bIsTimeOutFlag = false;
  job_.tonerLowLogged = false;
  job_.pollCount = job_.duplexPollCount = 0;
  // An offline printer is sent no abort bytes.
  if (job_.lmStatus == lm_status::kOffline) job_.needAbort = false;
  // Toner low is turned back to printing before the checks below, so it still gets a job end
  // message.
  if (job_.lmStatus == status_record::kTonerLowCode) job_.lmStatus = lm_status::kPrinting;

  if (job_.needAbort) {
    AbortOnPrinter(port);
    WriteKey(ex::kJobInformation, key::kJobCancel, "1");
    job_.needAbort = false;
  } else {
    WriteKey(ex::kJobInformation, key::kJobCancel, "0");
  }
  // The job entries go back to their no-job values, whatever the end was.
  WriteKey(ex::kJobInformation, key::kJobId, "0");
  WriteKey(ex::kJobInformation, key::kPageNo, "0");
  WriteKey(ex::kLmPrinterStatus, key::kErrorPageNo, "0");
  WriteKey(ex::kJobInformation, key::kDocName, "0000-");
  WriteKey(ex::kLmPrinterStatus, key::kTonerLow, "0");
  WriteKey(ex::kJobInformation, key::kPageNumber, "0");
  job_.offlineReported = false;
  job_.queryJob = false;

  // A job that ends during the turn-over wait (cancelled) leaves no printer waiting for the turned
  // pages, whether or not a status monitor is there to say so.
  if (job_.lmStatus == lm_status::kTurnOver) WriteKey(ex::kLmPrinterStatus, key::kCurrentPrinterStatus, "64");
  // An offline or timed-out job sends no job end message.
  if (job_.lmStatus != lm_status::kOffline && job_.lmStatus != lm_status::kTimeOut) NotifyJobEnd();
  if (Relay()) Link().Close();
  // Cleared only after every check above that reads it.
  job_.lmStatus = 0;
  return end;
}

// The job was started on the printer and never ended: stop the printer's job, then end it the
// way a finished job ends so that the printer is ready for the next one.
void LanguageMonitor::AbortOnPrinter(PortRecord& port) {
  // The job start frame chooses the UEL abort. Otherwise a USB vendor command is used when the
  // port monitor can send one. The cancel frame and the end-of-job sequence follow in either case.
  if (job_.abortByUel) {
    WriteBytes(port, js::kUelAbort);
  } else if (port.portMonitor.pfnGetPrinterDataFromPort) {
    const uint8_t request[] = {1, 0, 0};
    uint32_t returned = 0;
    port.portMonitor.pfnGetPrinterDataFromPort(port.hPort, IOCTL_USBPRINT_VENDOR_SET_COMMAND, nullptr, request,
                                               sizeof(request), nullptr, 0, &returned);
  }
  std::vector<uint8_t> cancel = js::MonitorFrame(js::kCancel);
  cancel.insert(cancel.end(), js::kZeroPair.begin(), js::kZeroPair.end());
  WriteBytes(port, cancel);
  WriteBytes(port, Bytes(js::kUelPjl));
  WriteBytes(port, Bytes(js::kPjlEoj));
  WriteBytes(port, Bytes(js::kUel));
}

// Through the relay the job end is posted twice, 50 ms apart. On the direct route it is posted
// only when the status monitor window is there now.
void LanguageMonitor::NotifyJobEnd() {
  if (Relay()) {
    Link().PostMonitorStatus(WM_LM_JOBEND, 0);
    s_.clock.Sleep(50);
    Link().PostMonitorStatus(WM_LM_JOBEND, 0);
  } else if (Link().StatusMonitorPresent()) {
    Link().PostMonitorStatus(WM_LM_JOBEND, 0);
  }
}

bool LanguageMonitor::ClosePort(void* handle) {
  PortRecord* port = Find(handle);
  if (!port) return Fail(ERROR_INVALID_PARAMETER);
  port->flags &= ~kPortBusy;
  // Wakes a memory query that may be waiting on the event of the port being closed.
  port->portEvent.Set();
  port->portMonitor.pfnClosePort(port->hPort);
  std::unique_ptr<PortRecord> record;
  {
    std::lock_guard l(lock_);
    for (auto it = ports_.begin(); it != ports_.end(); ++it) {
      if (it->get() == port) {
        record = std::move(*it);
        ports_.erase(it);
        break;
      }
    }
  }
  if (record) {
    record->signature = 0;
    for (auto& job : record->jobs) s_.printers.ClosePrinter(job.printer);
  }
  // The relay is closed on every successful port close, whatever the port.
  s_.relay.Close();
  return true;
}

bool LanguageMonitor::GetPrinterDataFromPort(void* handle, uint32_t controlId, const char16_t* valueName,
                                             const uint8_t* in, uint32_t inSize, uint8_t* out, uint32_t outSize,
                                             uint32_t* returned) {
  PortRecord* port = Find(handle);
  if (!port) return Fail(ERROR_INVALID_PARAMETER);
  // Any control id other than 0 is passed straight to the port monitor.
  if (controlId != 0) {
    if (!port->portMonitor.pfnGetPrinterDataFromPort) return Fail(ERROR_INVALID_PARAMETER);
    return port->portMonitor.pfnGetPrinterDataFromPort(port->hPort, controlId, valueName, in, inSize, out, outSize,
                                                       returned);
  }
  const std::u16string_view name = valueName ? std::u16string_view(valueName) : std::u16string_view();
  if (EqualsNoCase(name, u"Installed Memory") || EqualsNoCase(name, u"Available Memory")) {
    // The monitor never learns the printer's memory; the query is only serialised.
    port->portEvent.Wait();
    port->portEvent.Set();
  }
  return Fail(ERROR_INVALID_PARAMETER);
}

}  // namespace marvo::lm
