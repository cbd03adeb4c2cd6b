#include "tools/inputs/page_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace marvo::inputs {

namespace {

// Packets from the child: a strip is ready, or the page is done (followed by its message).
struct Packet {
  enum Kind : uint32_t { kStrip = 1, kDone = 2 } kind;
  uint32_t ok;
  RECTL area;
  uint64_t stride;
};
constexpr size_t kMostMessageBytes = 8192;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return fd_; }
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

class SharedMemory {
 public:
  explicit SharedMemory(size_t bytes)
      : bytes_(bytes),
        data_(::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)) {}
  ~SharedMemory() {
    if (data_ != MAP_FAILED) ::munmap(data_, bytes_);
  }
  SharedMemory(const SharedMemory&) = delete;
  SharedMemory& operator=(const SharedMemory&) = delete;
  bool Valid() const { return data_ != MAP_FAILED; }
  std::span<uint8_t> Span() const { return {static_cast<uint8_t*>(data_), bytes_}; }

 private:
  size_t bytes_;
  void* data_;
};

bool SendAll(int fd, const void* data, size_t size) {
  ssize_t sent;
  do sent = ::send(fd, data, size, MSG_NOSIGNAL);
  while (sent < 0 && errno == EINTR);
  return sent == static_cast<ssize_t>(size);
}

ssize_t Receive(int fd, void* data, size_t size) {
  ssize_t got;
  do got = ::recv(fd, data, size, 0);
  while (got < 0 && errno == EINTR);
  return got;
}

[[noreturn]] void RunChild(int fd, std::span<uint8_t> memory, const RenderInChild& render) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive the job that asked for the page
  if (::getppid() == 1) ::_exit(1);
  const ChildRender result = render(memory, StripChannel(fd));
  std::vector<uint8_t> packet(sizeof(Packet));
  const Packet done{Packet::kDone, result.ok ? 1u : 0u, {}, 0};
  std::memcpy(packet.data(), &done, sizeof done);
  const size_t length = std::min(result.message.size(), kMostMessageBytes);
  packet.insert(packet.end(), result.message.begin(), result.message.begin() + static_cast<ptrdiff_t>(length));
  SendAll(fd, packet.data(), packet.size());
  ::_exit(0);  // nothing of the parent's (its files, its threads' state) is the child's to clean up
}

// Waits for the child to end; a description of how it ended when it did not end normally.
std::string Reap(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) return std::string("the renderer stopped on signal ") + ::strsignal(WTERMSIG(status));
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    return "the renderer stopped with exit status " + std::to_string(WEXITSTATUS(status));
  return {};
}

}  // namespace

bool StripChannel::Send(const RECTL& area, size_t stride) const {
  const Packet strip{Packet::kStrip, 1, area, stride};
  uint8_t go = 0;
  return SendAll(fd_, &strip, sizeof strip) && Receive(fd_, &go, 1) == 1 && go == 1;
}

PageResult RenderPageInChild(size_t memoryBytes, std::chrono::milliseconds limit, const RenderInChild& render,
                             const TakeStrip& take) {
  const auto failed = [](std::string why) {
    return PageResult{PageOutcome::kFailed, "cannot start the renderer: " + why};
  };
  SharedMemory memory(memoryBytes);
  if (!memory.Valid()) return failed(std::strerror(errno));
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return failed(std::strerror(errno));
  Fd parentEnd(ends[0]), childEnd(ends[1]);
  const pid_t child = ::fork();
  if (child < 0) return failed(std::strerror(errno));
  if (child == 0) {
    parentEnd.Reset();
    RunChild(childEnd.Get(), memory.Span(), render);
  }
  childEnd.Reset();

  auto left = limit;
  std::vector<uint8_t> packet(sizeof(Packet) + kMostMessageBytes);
  for (;;) {
    pollfd wait{parentEnd.Get(), POLLIN, 0};
    const auto start = std::chrono::steady_clock::now();
    const int ready = ::poll(&wait, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
    left -= std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      ::kill(child, SIGKILL);
      Reap(child);
      return {PageOutcome::kTimedOut, {}};
    }
    const ssize_t got = ready < 0 ? -1 : Receive(parentEnd.Get(), packet.data(), packet.size());
    Packet header{};
    if (got >= static_cast<ssize_t>(sizeof header)) std::memcpy(&header, packet.data(), sizeof header);
    if (got >= static_cast<ssize_t>(sizeof header) && header.kind == Packet::kStrip) {
      const bool taken = take(memory.Span(), header.area, header.stride);
      const uint8_t go = taken ? 1 : 0;
      if (taken && SendAll(parentEnd.Get(), &go, 1)) continue;
      ::kill(child, SIGKILL);
      Reap(child);
      if (!taken) return {PageOutcome::kSinkFailed, {}};
      return {PageOutcome::kCrashed, "the renderer ended before the page was done"};
    }
    if (got >= static_cast<ssize_t>(sizeof header) && header.kind == Packet::kDone) {
      std::string message(packet.begin() + sizeof header, packet.begin() + got);
      if (std::string ended = Reap(child); !ended.empty()) return {PageOutcome::kCrashed, ended};
      return {header.ok ? PageOutcome::kRendered : PageOutcome::kFailed, std::move(message)};
    }
    // The line closed (or carried nonsense) before the page was done: the child died.
    ::kill(child, SIGKILL);
    const std::string ended = Reap(child);
    return {PageOutcome::kCrashed, ended.empty() ? "the renderer ended before the page was done" : ended};
  }
}

}  // namespace marvo::inputs
