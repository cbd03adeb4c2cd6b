/*
 * Serves the simulator's end of the port, one host connection at a time. Run sleeps in poll on a
 * wake descriptor and on either the listener or the connected client, and runs the printer engine
 * on each turn so timed pages finish. Bytes from the client collect in inbox_, which is cut into
 * header-plus-payload messages for Handle. Data payloads go through HostData, which handles
 * wake-ups, continue frames and the cancel and abort sequence before feeding the stream reader,
 * whose callbacks drive the printer. NewReader and EndConnection reset the shared reader,
 * errorLogged_ and aborting_ between documents.
 */
#include "sim_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "base/last_error.h"
#include "common/job_stream_format.h"

namespace marvo::sim {
namespace {

using Bytes = std::span<const uint8_t>;

// The sizes are compared first because three-iterator std::equal reads as many chars from text as
// data holds.
bool Equals(Bytes data, std::string_view text) {
  return data.size() == text.size() && std::equal(data.begin(), data.end(), text.begin(),
                                                   [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); });
}

// What the host writes besides the job: single zero bytes and runs of four that wake the printer,
// the continue and cancel frames, and the abort: the UEL abort, then (after the cancel frame) the
// PJL end of job in three writes. Spelled out here, not taken from the monitor's frame builder, so
// that the simulator checks what the monitor sends instead of agreeing with it.
constexpr std::string_view kContinueFrame("\0\0\x0B\x04\x1B\xD6", 6);
// Explicit lengths keep the embedded zero bytes; without them each view would end at its first
// zero.
constexpr std::string_view kCancelFrame("\0\0\x0B\x04\x16\xDB\0\0", 8);
constexpr std::string_view kUelAbort("\x1B\xFF-12345X", 9);
constexpr std::string_view kAbortPjl("\x1B%-12345X@PJL\r\n", 15);
constexpr std::string_view kAbortEoj("@PJL EOJ\r\n");
constexpr std::string_view kAbortUel("\x1B%-12345X", 9);

// Only one or four bytes, all zero, count as a wake-up; an empty payload or a two-byte zero run
// does not and goes on as job data.
bool IsWakeUp(Bytes data) {
  return (data.size() == 1 || data.size() == 4) && std::all_of(data.begin(), data.end(), [](uint8_t b) { return !b; });
}

constexpr char kDeviceId[] = "MFG:Olvane;MDL:Marvo;CMD:PL;CLS:PRINTER;DES:Olvane Marvo;";
// The first payload byte of a vendor request: 0 on a get asks for the status record, 1 on a set
// cancels the job.
constexpr uint8_t kRequestStatus = 0;
constexpr uint8_t kRequestCancel = 1;

}  // namespace

SimServer::SimServer(Printer& printer, EventLog& log, ports::Fd listener, int wakeFd)
    : printer_(printer), log_(log), listener_(std::move(listener)), wakeFd_(wakeFd) {
  // reader_ exists from the start, so HostData and EndConnection can always dereference it.
  NewReader();
}

void SimServer::NewReader() {
  reader_ = std::make_unique<jobstream::StreamReader>(*this);
  // A new reader forgets any half-read job, and errorLogged_ is reset with it so each document
  // logs at most one stream error.
  errorLogged_ = false;
}

int SimServer::Run(int (*takeSignal)()) {
  for (;;) {
    const auto next = printer_.Run(Printer::Clock::now());
    int timeout = -1;
    if (next) {
      // Example: with the next page due in 1200 ms, no host connected and stillWanted_ set, the
      // timeout becomes min(1200, 1000) = 1000. A deadline already past gives 0, not a negative
      // value, which poll would treat as waiting forever.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*next - Printer::Clock::now()).count();
      timeout = static_cast<int>(std::max<int64_t>(left, 0));
    }
    constexpr int kWantedCheckMs = 1000;
    if (stillWanted_ && !client_.Valid()) {
      if (!stillWanted_()) {
        log_.Line("stopped", "socket removed");
        return 0;
      }
      timeout = timeout < 0 ? kWantedCheckMs : std::min(timeout, kWantedCheckMs);
    }
    // Only the client is watched while one is connected, so a second host is not accepted until
    // the first leaves.
    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {client_.Valid() ? client_.Get() : listener_.Get(), POLLIN, 0}};
    if (poll(fds, 2, timeout) < 0) {
      // A signal that interrupts poll just restarts the loop, which runs the engine again.
      if (errno == EINTR) continue;
      log_.Line("error", "poll failed");
      return 1;
    }
    if (fds[0].revents & POLLIN) {
      switch (takeSignal()) {
        case 1:
          EndConnection();
          log_.Line("stopped");
          return 0;
        case 2: printer_.ClearFault(); break;
        default: break;
      }
    }
    // POLLHUP and POLLERR also reach ReadClient, whose read then returns 0 or fails and so ends
    // the connection.
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      if (!client_.Valid()) {
        Accept();
      } else if (!ReadClient()) {
        EndConnection();
      }
    }
  }
}

void SimServer::Accept() {
  // A failed accept is ignored: the listener is polled again on the next turn.
  ports::Fd fd(accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
  if (!fd.Valid()) return;
  client_ = std::move(fd);
  // Bytes left from the previous connection must not prefix the new one's messages.
  inbox_.clear();
  log_.Line("connected");
}

void SimServer::EndConnection() {
  if (!client_.Valid()) return;
  client_.Reset();
  // One connection carries one document: a job it left open is over.
  if (!reader_->Error() && !reader_->Finish() && !errorLogged_) log_.Line("job-incomplete");
  // aborting_ is reset too, so an abort whose closing UEL never came does not swallow the next
  // connection's data.
  NewReader();
  aborting_ = false;
  log_.Line("disconnected");
}

bool SimServer::ReadClient() {
  uint8_t buffer[65536];
  const ssize_t n = read(client_.Get(), buffer, sizeof(buffer));
  // End of stream and real errors end the connection; EINTR and EAGAIN keep it, with nothing added
  // to the inbox.
  if (n <= 0) return n < 0 && (errno == EINTR || errno == EAGAIN);
  inbox_.insert(inbox_.end(), buffer, buffer + n);
  size_t at = 0;
  // Takes as many whole messages as the inbox holds; at marks the first unused byte. Example: an
  // inbox of H+10 bytes whose header announces 10 payload bytes yields one message with at = H+10;
  // if it announced 20, the loop stops and the bytes wait for the next read.
  while (inbox_.size() - at >= kHeaderSize) {
    const auto header = DecodeHeader(std::span<const uint8_t, kHeaderSize>(inbox_.data() + at, kHeaderSize));
    // There is no way to find the next message boundary after a refused header, so the connection
    // is dropped.
    if (!header) {
      log_.Line("protocol-error", "message too long");
      return false;
    }
    // Subtracting from the size, which the loop condition keeps at least kHeaderSize, avoids
    // adding a large length to at.
    if (inbox_.size() - at - kHeaderSize < header->length) break;
    Handle(*header, Bytes(inbox_.data() + at + kHeaderSize, header->length));
    at += kHeaderSize + header->length;
  }
  // Consumed bytes are erased once after the loop, rather than once per message.
  inbox_.erase(inbox_.begin(), inbox_.begin() + static_cast<std::ptrdiff_t>(at));
  return true;
}

void SimServer::Handle(const Header& header, Bytes payload) {
  switch (static_cast<MessageType>(header.type)) {
    case MessageType::Data:
      HostData(payload);
      return;
    case MessageType::DeviceId:
      // A silent printer leaves device ID queries unanswered too.
      if (printer_.Answering()) {
        Reply(header.type, header.id, Bytes(reinterpret_cast<const uint8_t*>(kDeviceId), sizeof(kDeviceId) - 1));
      }
      return;
    case MessageType::VendorGet: {
      if (!printer_.Answering()) return;  // a printer that stopped answering leaves the host waiting
      // Any get other than a status read, including one with an empty payload, is answered with an
      // empty record.
      const bool status = !payload.empty() && payload[0] == kRequestStatus;
      const auto record = status ? printer_.StatusRecord() : std::vector<uint8_t>();
      Reply(header.type, header.id, record);
      return;
    }
    case MessageType::VendorSet: {
      const bool cancel = !payload.empty() && payload[0] == kRequestCancel;
      if (cancel) {
        printer_.CancelJob("host-request");
        NewReader();
        aborting_ = true;
      }
      // A set request that is not a cancel changes nothing and is answered with result 1.
      const uint8_t result = cancel ? 0 : 1;
      Reply(header.type, header.id, Bytes(&result, 1));
      return;
    }
  }
  // Unknown types fall out of the switch and are only logged; no reply is sent.
  log_.Line("protocol-error", "unknown message type " + std::to_string(header.type));
}

void SimServer::HostData(Bytes data) {
  if (IsWakeUp(data)) return;
  // Continue frames are honoured at any time, even during an abort or after the printer cancelled.
  if (Equals(data, kContinueFrame)) {
    printer_.Continue();
    return;
  }
  if (Equals(data, kUelAbort) || Equals(data, kCancelFrame)) {
    // The host may send both the UEL abort and the cancel frame; only the first of them during one
    // abort cancels the printer, but each replaces the reader.
    if (!aborting_) printer_.CancelJob(Equals(data, kUelAbort) ? "host-uel" : "host-frame");
    NewReader();
    aborting_ = true;
    return;
  }
  if (aborting_ && (Equals(data, kAbortPjl) || Equals(data, kAbortEoj) || Equals(data, kAbortUel))) {
    // Only the final UEL ends the abort; the PJL header and EOJ are just dropped. Outside an abort
    // these payloads go on as job data.
    if (Equals(data, kAbortUel)) aborting_ = false;
    return;
  }
  if (printer_.DiscardingJob()) return;
  // A failed feed logs the reader's error once; later data is still fed to the same reader.
  if (!reader_->Feed(data) && !errorLogged_) {
    errorLogged_ = true;
    log_.Line("stream-error", reader_->Error()->Describe());
  }
  printer_.Run(Printer::Clock::now());  // pages print in the order the data came
}

void SimServer::Reply(uint8_t type, uint32_t id, Bytes payload) {
  // The reply keeps the request's id and sets kReplyBit on its type.
  const auto message = EncodeMessage(static_cast<uint8_t>(type | kReplyBit), id, payload);
  size_t written = 0;
  // A failed write is only logged; the connection stays open until a read ends it.
  if (ports::WriteAll(client_.Get(), message, 5000, &written) != ERROR_SUCCESS) log_.Line("reply-failed");
}

void SimServer::OnElement(const jobstream::Element& element) {
  // Only frame elements matter here: a job start reaches the printer, and pauses and sleep time
  // are only logged.
  if (element.kind != jobstream::ElementKind::Frame) return;
  switch (element.command) {
    case jobstream::kJobStart: printer_.JobStarted(); break;
    case jobstream::kStatusQueryPause: log_.Line("pause", "kind=status-query"); break;
    case jobstream::kManualDuplexPause: log_.Line("pause", "kind=manual-duplex"); break;
    case jobstream::kSleepTime:
      // -1 stands for a frame with no minutes field.
      log_.Line("sleep-time", "minutes=" + std::to_string(element.Field("minutes").value_or(-1)));
      break;
    default: break;
  }
}

// Each decoded page goes straight to the printer, which queues it in job memory.
void SimServer::OnPage(const jobstream::Page& page) { printer_.PageReceived(page); }

void SimServer::OnJobEnd(const jobstream::Job&) { printer_.JobEnded(); }

}  // namespace marvo::sim
