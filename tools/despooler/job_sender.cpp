#include "tools/despooler/job_sender.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "base/error_text.h"
#include "base/utf16.h"
#include "tools/despooler/monitor_library.h"
#include "tools/despooler/piece.h"
#include "tools/despooler/sim_printer.h"
#include "base/last_error.h"
#include "platform/ports/port_monitor.h"
#include "tools/jobstream/stream_reader.h"

namespace marvo::despooler {
namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kBufferSize = 64 * 1024;
constexpr auto kSteerEvery = std::chrono::milliseconds(200);
constexpr auto kHoldStep = std::chrono::milliseconds(250);

bool Failure(std::string* why, std::string text, uint32_t error) {
  *why = std::move(text);
  SetLastError(error);
  return false;
}

// The monitor's handles on the ports this process opened; kept for the life of the process, as the
// spooler keeps its ports open. A port whose printer did not take a job is closed again, so that the
// next job opens it afresh (and finds a target the administrator has changed since).
class OpenPorts {
 public:
  void* Open(const MONITOR& monitor, const JobToSend& job, std::string* why) {
    std::lock_guard lock(mutex_);
    for (const auto& [name, handle] : ports_) {
      if (EqualsNoCase(name, job.portName)) return handle;
    }
    void* handle = nullptr;
    if (!monitor.pfnOpenPortEx(job.portName.c_str(), job.printerName.c_str(), &handle, &portMonitor_)) {
      const uint32_t error = GetLastError();
      const std::string reason =
          error == ERROR_UNKNOWN_PORT ? "it is bound to no printer in the port table" : ErrorText(error);
      Failure(why, "cannot open the port " + Utf16ToUtf8(job.portName) + " (" + reason + ")", error);
      return nullptr;
    }
    ports_.emplace_back(job.portName, handle);
    return handle;
  }
  void Close(const MONITOR& monitor, void* handle) {
    std::lock_guard lock(mutex_);
    std::erase_if(ports_, [handle](const auto& port) { return port.second == handle; });
    monitor.pfnClosePort(handle);
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<std::u16string, void*>> ports_;
  MONITOR portMonitor_ = ports::PortMonitor();
};

OpenPorts& Ports() {
  static OpenPorts ports;
  return ports;
}

// Counts the pages of the job stream as its bytes go to the printer.
class PageCounter final : public jobstream::StreamListener {
 public:
  explicit PageCounter(const std::function<void(uint32_t)>& pageSent)
      : pageSent_(pageSent), reader_(*this, {.decodePages = false}) {}
  void Sent(std::span<const uint8_t> bytes) { reader_.Feed(bytes); }
  void OnPage(const jobstream::Page&) override {
    if (pageSent_) pageSent_(++pages_);
  }

 private:
  const std::function<void(uint32_t)>& pageSent_;
  jobstream::StreamReader reader_;
  uint32_t pages_ = 0;
};

// The job's bytes, read ahead into a buffer that always starts at the first byte the monitor has
// not taken, so that each call hands it everything it may take next. A pipe is taken as its data
// comes, but never fewer bytes than the longest control frame, which the buffer could otherwise
// hold only cut in two.
class SpoolReader {
 public:
  // From the descriptor when there is one (it stays open, the caller's), else from the file.
  SpoolReader(const std::string& file, int fd) : fd_(fd) {
    if (fd_ < 0) {
      fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      owned_ = fd_ >= 0;
    }
  }
  ~SpoolReader() {
    if (owned_) ::close(fd_);
  }
  SpoolReader(const SpoolReader&) = delete;
  SpoolReader& operator=(const SpoolReader&) = delete;

  bool Good() const { return fd_ >= 0; }
  // The untaken bytes (up to the buffer size) and whether they are the job's last.
  std::span<const uint8_t> Next(bool* last) {
    if (head_ > 0) {
      buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(head_));
      head_ = 0;
    }
    for (bool read = false; !ended_ && !failed_ && buffer_.size() < kBufferSize && (!read || buffer_.size() < kLongestFrame);
         read = true) {
      ReadOnce();
    }
    *last = ended_;
    return buffer_;
  }
  void Taken(size_t count) { head_ += count; }
  bool Done() const { return ended_ && head_ == buffer_.size(); }
  bool Failed() const { return failed_; }

 private:
  static constexpr size_t kLongestFrame = 18;
  void ReadOnce() {
    const size_t had = buffer_.size();
    buffer_.resize(kBufferSize);
    ssize_t n = 0;
    do {
      n = ::read(fd_, buffer_.data() + had, kBufferSize - had);
    } while (n < 0 && errno == EINTR);
    buffer_.resize(had + static_cast<size_t>(std::max<ssize_t>(n, 0)));
    ended_ = n == 0;
    failed_ = n < 0;
  }

  int fd_ = -1;
  bool owned_ = false;
  std::vector<uint8_t> buffer_;
  size_t head_ = 0;
  bool ended_ = false;
  bool failed_ = false;
};

}  // namespace

SendResult SendJob(const JobToSend& job, const SendWatch& watch, std::string* why) {
  const MONITOR* monitor = LanguageMonitor(job.monitorName, why);
  if (!monitor) return SendResult::Failed;
  if (!PrepareSimPrinter(job.portName, why)) {
    SetLastError(ERROR_DEVICE_NOT_CONNECTED);
    return SendResult::Failed;
  }
  SpoolReader spool(job.spoolFile, job.spoolFd);
  if (!spool.Good()) {
    Failure(why, "cannot read the job's spool file " + job.spoolFile, ERROR_READ_FAULT);
    return SendResult::Failed;
  }
  void* port = Ports().Open(*monitor, job, why);
  if (!port) return SendResult::Failed;

  const DOC_INFO_1W doc{job.document.c_str(), nullptr, u"RAW"};
  if (!monitor->pfnStartDocPort(port, job.printerName.c_str(), job.jobId, 1, &doc)) {
    const uint32_t error = GetLastError();
    Ports().Close(*monitor, port);
    Failure(why, "the printer on " + Utf16ToUtf8(job.portName) + " did not take the job (" + ErrorText(error) + ")",
            error);
    return SendResult::Failed;
  }

  PageCounter pages(watch.pageSent);
  SendResult result = SendResult::Sent;
  auto nextSteer = Clock::now();
  while (!spool.Done()) {
    if (Clock::now() >= nextSteer && watch.steer) {
      Steer steer = watch.steer();
      while (steer == Steer::Hold) {
        std::this_thread::sleep_for(kHoldStep);
        steer = watch.steer();
      }
      if (steer == Steer::Stop) {
        result = SendResult::Stopped;
        break;
      }
      nextSteer = Clock::now() + kSteerEvery;
    }
    bool last = false;
    const auto data = spool.Next(&last);
    if (spool.Failed()) {
      Failure(why, "reading the spool file " + job.spoolFile + " failed", ERROR_READ_FAULT);
      result = SendResult::Failed;
      break;
    }
    if (data.empty()) break;
    // A written of 0 is the monitor holding the job while it waits for the printer; its own waits
    // pace these calls.
    uint32_t written = 0;
    const auto piece = data.first(UncutLength(data, last));
    if (!monitor->pfnWritePort(port, piece.data(), static_cast<uint32_t>(piece.size()), &written)) {
      const uint32_t error = GetLastError();
      Failure(why, "writing to " + Utf16ToUtf8(job.portName) + " failed (" + ErrorText(error) + ")", error);
      result = SendResult::Failed;
      break;
    }
    written = std::min<uint32_t>(written, static_cast<uint32_t>(piece.size()));
    pages.Sent(piece.first(written));
    spool.Taken(written);
  }
  const uint32_t error = GetLastError();
  monitor->pfnEndDocPort(port);
  SetLastError(error);
  return result;
}

}  // namespace marvo::despooler
