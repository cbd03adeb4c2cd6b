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
#include <vector>

namespace marvo::inputs {

namespace {

// Packets on the line. Parent to child: a page to render, or one byte saying go on after a strip.
// Child to parent: a strip is ready, or the page is done (followed by its message).
struct Packet {
  enum Kind : uint32_t { kStrip = 1, kDone = 2 } kind;
  uint32_t ok;
  RECTL area;
  uint64_t stride;
};
constexpr size_t kMostMessageBytes = 8192;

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

// Waits for a child to end; how it ended when that was not normally.
std::string Reap(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) return std::string("the renderer stopped on signal ") + ::strsignal(WTERMSIG(status));
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    return "the renderer stopped with exit status " + std::to_string(WEXITSTATUS(status));
  return {};
}

// Serves pages until the parent closes the line (or dies); ends after a page that failed, since
// the interpreter's state after an error is not worth trusting.
[[noreturn]] void Serve(int fd, std::span<uint8_t> memory, const RenderInChild& render) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive the job that asked for the pages
  if (::getppid() == 1) ::_exit(1);
  PageRequest request;
  while (Receive(fd, &request, sizeof request) == static_cast<ssize_t>(sizeof request)) {
    const ChildRender result = render(request, memory, StripChannel(fd));
    std::vector<uint8_t> packet(sizeof(Packet));
    const Packet done{Packet::kDone, result.ok ? 1u : 0u, {}, 0};
    std::memcpy(packet.data(), &done, sizeof done);
    const size_t length = std::min(result.message.size(), kMostMessageBytes);
    packet.insert(packet.end(), result.message.begin(), result.message.begin() + static_cast<ptrdiff_t>(length));
    if (!SendAll(fd, packet.data(), packet.size()) || !result.ok) break;
  }
  ::_exit(0);  // nothing of the parent's (its files, its threads' state) is the child's to clean up
}

}  // namespace

struct PageProcess::Child {
  pid_t pid = -1;
  int line = -1;
  int pages = 0;  // asked for so far
  std::span<uint8_t> memory;

  ~Child() {
    if (line >= 0) ::close(line);
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      Reap(pid);
    }
    if (!memory.empty()) ::munmap(memory.data(), memory.size());
  }
  // Reaps a child that ended by itself: how it ended.
  std::string Ended() {
    std::string how = Reap(pid);
    pid = -1;
    return how.empty() ? "the renderer ended before the page was done" : how;
  }
};

bool StripChannel::Send(const RECTL& area, size_t stride) const {
  const Packet strip{Packet::kStrip, 1, area, stride};
  uint8_t go = 0;
  return SendAll(fd_, &strip, sizeof strip) && Receive(fd_, &go, 1) == 1 && go == 1;
}

PageProcess::PageProcess(RenderInChild render, int pagesPerChild)
    : render_(std::move(render)), pagesPerChild_(pagesPerChild) {}

PageProcess::~PageProcess() { Stop(); }

void PageProcess::Stop() { child_.reset(); }

bool PageProcess::Start(size_t memoryBytes, std::string* why) {
  auto child = std::make_unique<Child>();
  void* memory = ::mmap(nullptr, memoryBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (memory == MAP_FAILED) return (*why = std::strerror(errno), false);
  child->memory = {static_cast<uint8_t*>(memory), memoryBytes};
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return (*why = std::strerror(errno), false);
  child->line = ends[0];
  child->pid = ::fork();
  if (child->pid < 0) {
    ::close(ends[1]);
    return (*why = std::strerror(errno), false);
  }
  if (child->pid == 0) {
    ::close(ends[0]);
    Serve(ends[1], child->memory, render_);
  }
  ::close(ends[1]);
  child_ = std::move(child);
  return true;
}

PageResult PageProcess::Render(const PageRequest& request, size_t memoryBytes, std::chrono::milliseconds limit,
                               const TakeStrip& take) {
  if (child_ && child_->memory.size() < memoryBytes) Stop();
  std::string why;
  if (!child_ && !Start(memoryBytes, &why)) return {PageOutcome::kFailed, "cannot start the renderer: " + why};
  // A failed send means the child is gone: the answer's read says how.
  SendAll(child_->line, &request, sizeof request);

  auto left = limit;
  std::vector<uint8_t> packet(sizeof(Packet) + kMostMessageBytes);
  for (;;) {
    pollfd wait{child_->line, POLLIN, 0};
    const auto start = std::chrono::steady_clock::now();
    const int ready = ::poll(&wait, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
    left -= std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      Stop();
      return {PageOutcome::kTimedOut, {}};
    }
    const ssize_t got = ready < 0 ? -1 : Receive(child_->line, packet.data(), packet.size());
    Packet header{};
    if (got >= static_cast<ssize_t>(sizeof header)) std::memcpy(&header, packet.data(), sizeof header);
    if (got >= static_cast<ssize_t>(sizeof header) && header.kind == Packet::kStrip) {
      const bool taken = take(child_->memory, header.area, header.stride);
      const uint8_t go = 1;
      if (taken && SendAll(child_->line, &go, 1)) continue;
      if (!taken) {
        Stop();
        return {PageOutcome::kSinkFailed, {}};
      }
    } else if (got >= static_cast<ssize_t>(sizeof header) && header.kind == Packet::kDone) {
      PageResult result{header.ok ? PageOutcome::kRendered : PageOutcome::kFailed,
                        std::string(packet.begin() + sizeof header, packet.begin() + got)};
      if (!header.ok || ++child_->pages >= pagesPerChild_) Stop();  // the child ends after a failed page too
      return result;
    }
    // The line closed (the child died) or carried nonsense before the page was done.
    ::close(child_->line);
    child_->line = -1;
    if (got != 0) ::kill(child_->pid, SIGKILL);
    PageResult crashed{PageOutcome::kCrashed, child_->Ended()};
    Stop();
    return crashed;
  }
}

}  // namespace marvo::inputs
