#include "fakes.h"

#include <gtest/gtest.h>

#include <numeric>
#include <thread>

#include "base/last_error.h"
#include "common/job_stream_format.h"

namespace marvo::test {

// Set by each constructor and cleared only by that same object's destructor, so the most recently
// built fake is the one that answers OpenPort.
FakePortMonitor* FakePortMonitor::current_ = nullptr;

struct FakePortEntries {
  // Every handle passed to these entries is the fake itself, as OpenPort hands it out.
  static FakePortMonitor& F(void* h) { return *static_cast<FakePortMonitor*>(h); }
  // The port name is ignored; the handle is the current fake, so opening a port without a live
  // fake dereferences null.
  static bool OpenPort(const char16_t*, void** handle) {
    FakePortMonitor& f = *FakePortMonitor::current_;
    f.calls.push_back({"OpenPort", {}, 0});
    *handle = &f;
    return true;
  }
  // Fails with ERROR_DEVICE_NOT_CONNECTED when the script sets startDocSucceeds to false.
  static bool StartDocPort(void* h, const char16_t*, uint32_t, uint32_t, const void*) {
    F(h).calls.push_back({"StartDocPort", {}, 0});
    if (!F(h).startDocSucceeds) SetLastError(ERROR_DEVICE_NOT_CONNECTED);
    return F(h).startDocSucceeds;
  }
  static bool WritePort(void* h, const uint8_t* data, uint32_t size, uint32_t* written) {
    // The bytes are logged before the error check, so a failed write still shows up in Writes()
    // and Written().
    F(h).calls.push_back({"WritePort", Bytes(data, data + size)});
    // A non-zero writeError makes the call take nothing and sets that error as the last error.
    if (F(h).writeError) {
      *written = 0;
      SetLastError(F(h).writeError);
      return false;
    }
    *written = size;
    return true;
  }
  static bool ReadPort(void* h, uint8_t* buffer, uint32_t size, uint32_t* read) {
    F(h).calls.push_back({"ReadPort", {}, 0});
    return F(h).Answer(buffer, size, read);
  }
  static bool EndDocPort(void* h) {
    F(h).calls.push_back({"EndDocPort", {}, 0});
    return true;
  }
  static bool ClosePort(void* h) {
    F(h).calls.push_back({"ClosePort", {}, 0});
    return true;
  }
  static bool GetPrinterDataFromPort(void* h, uint32_t controlId, const char16_t*, const uint8_t* in, uint32_t inSize,
                                     uint8_t* out, uint32_t outSize, uint32_t* returned) {
    F(h).calls.push_back({"GetPrinterDataFromPort", in ? Bytes(in, in + inSize) : Bytes(), controlId});
    // Each device ID query fails with ERROR_GEN_FAILURE while deviceIdFailures is above zero,
    // counting it down by one. After that the ID is copied, cut to outSize: with outSize 4 only
    // "MFG:" arrives.
    if (controlId == IOCTL_PAR_QUERY_DEVICE_ID) {
      if (F(h).deviceIdFailures > 0) {
        --F(h).deviceIdFailures;
        SetLastError(ERROR_GEN_FAILURE);
        return false;
      }
      const size_t n = std::min<size_t>(outSize, F(h).deviceId.size());
      std::copy_n(F(h).deviceId.begin(), n, out);
      *returned = static_cast<uint32_t>(n);
      return true;
    }
    // Any other control code succeeds without touching out or returned.
    if (controlId == IOCTL_USBPRINT_VENDOR_GET_COMMAND) return F(h).Answer(out, outSize, returned);
    return true;
  }
  // A copy of each time-out setting is kept so tests can check the values the monitor chose.
  static bool SetPortTimeOuts(void* h, const COMMTIMEOUTS* t, uint32_t) {
    F(h).timeouts.push_back(*t);
    return true;
  }
};

// Only these eight entries are filled; every other entry stays null from the table's value
// initialiser.
FakePortMonitor::FakePortMonitor() {
  current_ = this;
  table_.pfnOpenPort = &FakePortEntries::OpenPort;
  table_.pfnStartDocPort = &FakePortEntries::StartDocPort;
  table_.pfnWritePort = &FakePortEntries::WritePort;
  table_.pfnReadPort = &FakePortEntries::ReadPort;
  table_.pfnEndDocPort = &FakePortEntries::EndDocPort;
  table_.pfnClosePort = &FakePortEntries::ClosePort;
  table_.pfnGetPrinterDataFromPort = &FakePortEntries::GetPrinterDataFromPort;
  table_.pfnSetPortTimeOuts = &FakePortEntries::SetPortTimeOuts;
}

// current_ is cleared only while it still points here, so destroying an older fake leaves a newer
// one hooked up.
FakePortMonitor::~FakePortMonitor() {
  if (current_ == this) current_ = nullptr;
}

// returned is zeroed first, so a failure reports no bytes. statusFails makes the read fail with
// ERROR_TIMEOUT. Otherwise the next scripted record is used and removed, or defaultRecord once the
// queue is empty. It is cut to size.
bool FakePortMonitor::Answer(uint8_t* out, uint32_t size, uint32_t* returned) {
  *returned = 0;
  if (statusFails) {
    SetLastError(ERROR_TIMEOUT);
    return false;
  }
  Bytes record = defaultRecord;
  if (!records.empty()) {
    record = records.front();
    records.pop_front();
  }
  const size_t n = std::min<size_t>(size, record.size());
  std::copy_n(record.begin(), n, out);
  *returned = static_cast<uint32_t>(n);
  return true;
}

// One entry per WritePort call, in call order; failed writes are included.
std::vector<Bytes> FakePortMonitor::Writes() const {
  std::vector<Bytes> out;
  for (const auto& c : calls) {
    if (c.name == "WritePort") out.push_back(c.data);
  }
  return out;
}

Bytes FakePortMonitor::Written() const {
  Bytes out;
  for (const auto& w : Writes()) out.insert(out.end(), w.begin(), w.end());
  return out;
}

// A controlId of 0 matches every call of that name, so Count("GetPrinterDataFromPort") counts all
// control codes.
size_t FakePortMonitor::Count(const std::string& name, uint32_t controlId) const {
  return std::count_if(calls.begin(), calls.end(),
                       [&](const PortCall& c) { return c.name == name && (!controlId || c.controlId == controlId); });
}

// The real exchange file is written first, so an onWrite hook that reads the file already sees the
// new value.
void FakeLink::WriteExchangeKey(std::string_view section, std::string_view key, std::string_view text) {
  exchange::FileAccess().WriteKey(section, key, text);
  writes.push_back(std::string(section) + "/" + std::string(key) + "=" + std::string(text));
  if (onWrite) onWrite(key, text);
}

int32_t FakeLink::ReadExchangeInt(std::string_view section, std::string_view key, int32_t defaultValue) {
  return exchange::FileAccess().ReadInt(section, key, defaultValue);
}

// "<missing>" as the default lets tests tell a key that was never written from one that holds a
// value.
std::string FakeLink::Key(std::string_view section, std::string_view key) const {
  return exchange::FileAccess().ReadText(section, key, "<missing>");
}

std::vector<uint32_t> FakeLink::Statuses() const {
  // Locked because the monitor may post from another thread while a test reads.
  std::lock_guard l(mutex);
  std::vector<uint32_t> out;
  for (const auto& m : messages) {
    if (m.message == WM_LM_STATUS) out.push_back(m.lParam);
  }
  return out;
}

size_t FakeLink::JobEnds() const {
  std::lock_guard l(mutex);
  return std::count_if(messages.begin(), messages.end(),
                       [](const Message& m) { return m.message == WM_LM_JOBEND; });
}

void* FakeQueue::OpenPrinter(std::u16string_view) {
  if (fail) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return nullptr;
  }
  ++opened;
  return this;
}

// Nothing waits. The yield gives a thread spinning on sleeps, as the two-job test does, a chance
// to run.
void FakeClock::Sleep(uint32_t ms) {
  sleeps.push_back(ms);
  std::this_thread::yield();
}

// Summed in 64 bits.
uint64_t FakeClock::Total() const { return std::accumulate(sleeps.begin(), sleeps.end(), uint64_t{0}); }

// The osClass callback captures this, so a test can change osClass after construction. The
// constructor opens portName for printer P1 through the fake table.
MonitorRig::MonitorRig(const char16_t* portName, int osClassValue)
    : osClass(osClassValue),
      monitor({clock, link, link, queue, [this](int) { return osClass; }}) {
  EXPECT_TRUE(monitor.OpenPortEx(portName, u"P1", &handle, &ports.Table()));
}

bool MonitorRig::Start(const char16_t* docName, uint32_t jobId, const char16_t* printer) {
  // Level 1 with the RAW datatype, the form the monitor accepts.
  DOC_INFO_1W doc{docName, nullptr, u"RAW"};
  return monitor.StartDocPort(handle, printer, jobId, 1, &doc);
}

uint32_t MonitorRig::WriteOnce(const Bytes& data) {
  uint32_t written = 0;
  EXPECT_TRUE(monitor.WritePort(handle, data.data(), static_cast<uint32_t>(data.size()), &written));
  return written;
}

// Each call passes only the bytes not yet taken. If the monitor takes 3 of 10 bytes, the next call
// gets the other 7. The expectation fails when maxCalls runs out with bytes left.
int MonitorRig::Spool(const Bytes& data, int maxCalls) {
  size_t offset = 0;
  int calls = 0;
  while (offset < data.size() && calls < maxCalls) {
    offset += WriteOnce(Bytes(data.begin() + static_cast<std::ptrdiff_t>(offset), data.end()));
    ++calls;
  }
  EXPECT_EQ(offset, data.size()) << "the monitor held the job";
  return calls;
}

// The checksum comes from the job stream's own frame builder.
Bytes Frame(uint8_t command, Bytes parameters) { return jobstream::MakeFrame(command, parameters); }

}  // namespace marvo::test
