#pragma once
// Stand-ins for everything around the language monitor: a scripted port monitor that records every
// call and answers status reads from a script, a status monitor link that records what was posted
// (and keeps the exchange file for real, in the test's root), a spooler queue and a clock that
// counts waits instead of sleeping.
#include <cstdint>
#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "lm/exchange/exchange_file.h"
#include "lm/monitor/language_monitor.h"

namespace marvo::test {

using Bytes = std::vector<uint8_t>;

struct PortCall {
  std::string name;   // "OpenPort", "StartDocPort", "WritePort", "ReadPort", "GetPrinterDataFromPort", ...
  Bytes data;         // bytes written, or the input of GetPrinterDataFromPort
  uint32_t controlId = 0;
};

class FakePortMonitor {
 public:
  FakePortMonitor();
  ~FakePortMonitor();
  MONITOR& Table() { return table_; }

  // Scripted behaviour.
  bool startDocSucceeds = true;
  int deviceIdFailures = 0;       // this many device ID queries fail before one answers
  Bytes deviceId = Bytes{'M', 'F', 'G', ':', 'O', 'l', 'v', 'a', 'n', 'e', ';'};
  std::deque<Bytes> records;      // status records answered in turn
  Bytes defaultRecord = status_record::Builder(status_record::state::kReady).Bytes();  // when the script is used up
  bool statusFails = false;
  uint32_t writeError = 0;        // non-zero: WritePort fails with it
  std::vector<COMMTIMEOUTS> timeouts;

  std::vector<PortCall> calls;
  // Everything written, in order.
  Bytes Written() const;
  std::vector<Bytes> Writes() const;
  size_t Count(const std::string& name, uint32_t controlId = 0) const;

 private:
  bool Answer(uint8_t* out, uint32_t size, uint32_t* returned);
  static FakePortMonitor* current_;
  MONITOR table_{};
  friend struct FakePortEntries;
};

class FakeLink final : public lm::StatusMonitorLink {
 public:
  struct Message {
    uint32_t message;
    uint32_t lParam;
    bool sent;  // SendMonitorStatus rather than posted
  };
  void EnsureStatusMonitor() override { ++ensures; }
  void PostMonitorStatus(uint32_t message, uint32_t lParam) override { Record({message, lParam, false}); }
  void SendMonitorStatus(uint32_t lParam) override { Record({WM_LM_STATUS, lParam, true}); }
  bool StatusMonitorPresent() override { return present; }
  void WriteExchangeKey(std::string_view section, std::string_view key, std::string_view text) override;
  int32_t ReadExchangeInt(std::string_view section, std::string_view key, int32_t defaultValue) override;
  void Close() override { ++closes; }

  std::string Key(std::string_view section, std::string_view key) const;
  // The lParams of WM_LM_STATUS messages, in order.
  std::vector<uint32_t> Statuses() const;
  size_t JobEnds() const;

  void Record(const Message& m) {
    std::lock_guard l(mutex);
    messages.push_back(m);
  }

  bool present = true;
  std::atomic<int> ensures = 0;
  int closes = 0;
  mutable std::mutex mutex;  // guards messages, for tests that run the monitor on another thread
  std::vector<Message> messages;
  std::vector<std::string> writes;  // "section/key=text"
  // Called after each exchange write (lets a test act like the status monitor at a given moment).
  std::function<void(std::string_view key, std::string_view text)> onWrite;
};

class FakeQueue final : public lm::PrinterQueue {
 public:
  void* OpenPrinter(std::u16string_view name) override;
  void LastPageEjected(void*, uint32_t jobId) override { ejected.push_back(jobId); }
  void CancelledByPrinter(void*, uint32_t jobId) override { cancelled.push_back(jobId); }
  void ClosePrinter(void*) override { ++closed; }
  bool fail = false;
  int opened = 0, closed = 0;
  std::vector<uint32_t> ejected, cancelled;
};

class FakeClock final : public lm::Clock {
 public:
  void Sleep(uint32_t ms) override;
  std::vector<uint32_t> sleeps;
  uint64_t Total() const;
};

// A monitor wired to the fakes, with one port open.
struct MonitorRig {
  explicit MonitorRig(const char16_t* portName = u"USB001", int osClass = 1);
  // Starts a job as the spooler does; true when StartDocPort succeeded.
  bool Start(const char16_t* docName = u"Report", uint32_t jobId = 7, const char16_t* printer = u"P1");
  // Calls WritePort like the spooler: again with whatever was not taken, until everything is taken
  // or `maxCalls` calls were made. Returns the number of calls.
  int Spool(const Bytes& data, int maxCalls = 200);
  uint32_t WriteOnce(const Bytes& data);

  FakePortMonitor ports;
  FakeLink link;
  FakeQueue queue;
  FakeClock clock;
  int osClass;
  lm::LanguageMonitor monitor;
  void* handle = nullptr;
};

// Builds a control frame with its checksum.
// A control frame of the job stream, built by the stream's frame builder.
Bytes Frame(uint8_t command, Bytes parameters = {});

}  // namespace marvo::test
