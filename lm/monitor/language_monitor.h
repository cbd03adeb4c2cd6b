#pragma once
// The language monitor: sits between the spooler and the port monitor, passes each job on in
// pieces that end at control frames, polls the printer's status where the job must wait, reports
// status to the status monitor and the exchange file, runs the manual-duplex and continuable-error
// pauses and aborts cancelled jobs on the printer. One job at a time holds the monitor, from
// StartDocPort to the end of EndDocPort; the job state below belongs to that job.
#include <array>
#include <atomic>
#include <bitset>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "common/status_record.h"
#include "lm/monitor/clock.h"
#include "lm/monitor/frame_scan.h"
#include "lm/monitor/printer_queue.h"
#include "lm/monitor/status_link.h"
#include "platform/ports/monitor.h"

namespace marvo::lm {

// Status values posted to the status monitor (lParam of WM_LM_STATUS).
namespace code {
constexpr uint32_t kJobStart = 0x80007B;
constexpr uint32_t kPowerOff = 0x81007E;
constexpr uint32_t kOffline = 126;
constexpr uint32_t kJobCancelled = 117;
constexpr uint32_t kManualDuplex = 125;
constexpr uint32_t kTimeOut = 48;
constexpr uint32_t kPageItem = 0x71;
constexpr uint32_t kPaperItem = 0x73;
}  // namespace code

// Kinds a status record classifies as (each the state byte shifted left by 16, plus 0x40).
namespace kind {
constexpr uint32_t kUnknown = 0;
constexpr uint32_t STATUS_WAKEUP = 0x820040;
constexpr uint32_t STATUS_READY = 0x830040;
constexpr uint32_t STATUS_PRINTING = 0x840040;
constexpr uint32_t STATUS_SLEEP = 0x850040;
constexpr uint32_t STATUS_JOB_CANCEL = 0x860040;
constexpr uint32_t STATUS_ERROR = 0x890040;
constexpr uint32_t STATUS_OVER = 0xFFFF00FE;
}  // namespace kind

// `lmStatus` values besides the error codes 1-63.
namespace lm_status {
constexpr uint8_t kPrinting = '@';
constexpr uint8_t kOffline = '~';
constexpr uint8_t kTurnOver = '}';
constexpr uint8_t kWaitContinue = '#';
constexpr uint8_t kTimeOut = '0';
}  // namespace lm_status

constexpr uint32_t kPortSignature = 0x4F4A;
constexpr char kDriverVersion[] = "5.1.2.7";

// Answers of one status poll.
enum class PollAnswer { Wait = 0, Send = 1, PrinterCancelled = 3, NoAnswer = 4 };

// How a job ended on the printer, as the monitor tells the spooler.
enum class JobEnd {
  Printed,             // the job's end went to the printer
  CancelledByPrinter,  // the printer cancelled the job
  NotFinished,         // aborted, swallowed in time-out mode or cut off: the printer did not print it all
};

struct JobRecord {
  uint32_t flags = 0;  // bit 0: job active
  uint32_t jobId = 0;
  void* printer = nullptr;
  std::u16string printerName;
};

struct PortRecord {
  uint32_t signature = kPortSignature;
  std::u16string portName;
  uint32_t flags = 0;  // kPortBusy, kPortEndFailed
  std::list<JobRecord> jobs;  // newest first
  void* hPort = nullptr;
  // Signalled when free; serialises the memory queries and is signalled at ClosePort.
  struct Event {
    std::mutex mutex;
    std::condition_variable cv;
    bool signalled = true;
    void Wait();
    void Set();
  } portEvent;
  uint32_t installedMemory = 0, availableMemory = 0;
  MONITOR portMonitor{};
  uint32_t currentJobId = 0;
};
constexpr uint32_t kPortBusy = 0x1;
constexpr uint32_t kPortEndFailed = 0x100;

// The job state: reset at each job start, and belonging to the job that holds the monitor.
struct JobState {
  uint8_t lmStatus = 0;
  bool sendAllowed = false;
  bool queryStarted = false;
  uint8_t lastCommand = 0;
  bool jobMemoryFull = false;
  bool needAbort = false;
  bool abortByUel = false;
  bool queryJob = false;
  bool g_bIsTimeOutFlag = false;
  bool offlineReported = false;
  bool tonerLowLogged = false;
  // What happened to the job on the way, for its end: the printer cancelled it; the time-out mode
  // swallowed some of it.
  bool printerCancelled = false;
  bool timedOut = false;
  uint32_t lastPosted = 0;
  uint32_t preErrorStatus = 0;
  std::bitset<256> seenTags;
  std::array<uint8_t, 256> errorPriority{};
  std::array<uint8_t, 1024> deviceIdBuffer{};
  int portKind = 2;
  int OsClass = 1;
  uint32_t pollCount = 0;          // PL_QueryDataPort calls
  uint32_t duplexPollCount = 0;    // of those, calls during a manual-duplex wait
  uint32_t offlineReports = 0;     // behind "LM2SMStatusCnt"
  int duplexStep = 0;              // manual-duplex step state 0..2
  uint8_t chosenError = 0;
  FrameScanner scanner;
};

class LanguageMonitor {
 public:
  struct Services {
    Clock& clock;
    StatusMonitorLink& direct;
    StatusMonitorLink& relay;
    PrinterQueue& printers;
    // The OS class at a job start, given the one before (1: the direct route, 2: the relay route).
    std::function<int(int previous)> osClass;
  };

  explicit LanguageMonitor(Services services);
  ~LanguageMonitor();
  LanguageMonitor(const LanguageMonitor&) = delete;
  LanguageMonitor& operator=(const LanguageMonitor&) = delete;

  bool OpenPortEx(const char16_t* portName, const char16_t* printerName, void** handle, const MONITOR* portMonitor);
  bool StartDocPort(void* handle, const char16_t* printerName, uint32_t jobId, uint32_t level, const void* docInfo);
  bool WritePort(void* handle, const uint8_t* data, uint32_t size, uint32_t* written);
  bool ReadPort(void* handle, uint8_t* buffer, uint32_t size, uint32_t* read);
  bool EndDocPort(void* handle);
  bool ClosePort(void* handle);
  bool GetPrinterDataFromPort(void* handle, uint32_t controlId, const char16_t* valueName, const uint8_t* in,
                              uint32_t inSize, uint8_t* out, uint32_t outSize, uint32_t* returned);

  const JobState& State() const { return job_; }
  bool Held() const { return held_.load(); }

  // 0 parallel ("LPT..."), 1 USB ("USB..."), 2 anything else; the prefix compares without case.
  static int PortKind(std::u16string_view portName);

 private:
  // Job flow.
  PortRecord* Find(void* handle);
  void Take();
  void Release() { held_.store(false); }
  void PL_StartDocPort(PortRecord& port, std::u16string_view printerName, uint32_t jobId, const DOC_INFO_1W& doc);
  void QueryDeviceId(PortRecord& port);
  void ReportOffline();
  void ReportPowerOff();
  JobEnd pl_enddoc(PortRecord& port);
  void AbortOnPrinter(PortRecord& port);
  void NotifyJobEnd();

  // The status monitor, by the route of the OS class.
  bool Relay() const { return job_.OsClass == 2; }
  StatusMonitorLink& Link() { return Relay() ? s_.relay : s_.direct; }
  void EnsureStatusMonitor();
  void Post(uint32_t lParam);
  void WriteKey(std::string_view section, std::string_view key, std::string_view text);
  int32_t ReadInt(std::string_view section, std::string_view key, int32_t defaultValue);

  // Pacing (the printer conversation).
  bool WriteBytes(PortRecord& port, std::span<const uint8_t> bytes);
  bool SendStep(PortRecord& port, std::span<const uint8_t> data, uint32_t* written);
  bool StatusRead(PortRecord& port, std::span<uint8_t, status_record::kSize> record, uint32_t* count);
  uint32_t Classify(std::span<const uint8_t> record, uint32_t* stateKind);
  void NoteTonerLow(bool tonerLow);
  PollAnswer PL_QueryDataPort(PortRecord& port);
  PollAnswer Allow();
  void PostIfNew(uint32_t kindValue, bool ensure);
  void ErrorWait(PortRecord& port, uint8_t errorCode, uint32_t restore);
  bool ManualDuplexStep(uint32_t restore);
  void ShowTurnOverPrompt();

  Services s_;
  std::mutex lock_;  // guards ports_ and each port's job list
  std::list<std::unique_ptr<PortRecord>> ports_;
  std::atomic<bool> held_{false};
  JobState job_;
};

}  // namespace marvo::lm
