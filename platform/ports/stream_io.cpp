/*
 * Wraps POSIX descriptors in an owning Fd and provides connect, write and read calls bounded by
 * deadlines, each returning the platform's error codes. Each public call turns its time-out into
 * one steady-clock deadline. WaitReady polls against whatever time is left, so retries after EINTR
 * and transfers that come up short never stretch the total wait. ErrorFromErrno reduces errno to a
 * few codes and reports every lost or unreachable peer as ERROR_DEVICE_NOT_CONNECTED. ReadExact is
 * built on ReadSome, and WriteAll, ReadSome and ConnectTcp all wait through WaitReady.
 */
#include "platform/ports/stream_io.h"

#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "base/last_error.h"

namespace marvo::ports {
namespace {

using Clock = std::chrono::steady_clock;

// Clamps to 0 once the deadline has passed, and poll with 0 returns at once, so a late call makes
// one check instead of waiting.
int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for the descriptor to become ready; ERROR_SUCCESS, ERROR_TIMEOUT or the failure.
uint32_t WaitReady(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int n = poll(&p, 1, RemainingMs(deadline));
    if (n > 0) return ERROR_SUCCESS;  // errors and hang-ups surface in the read or write that follows
    if (n == 0) return ERROR_TIMEOUT;
    // An interrupted poll is retried with the time that is still left.
    if (errno != EINTR) return ErrorFromErrno(errno);
  }
}

}  // namespace

Fd& Fd::operator=(Fd&& other) noexcept {
  // Release empties the source first, so the moved-from Fd will not close the descriptor this one
  // now holds.
  if (this != &other) Reset(other.Release());
  return *this;
}

void Fd::Reset(int fd) {
  // Any descriptor already held is closed before the new one is taken, and Reset() with no
  // argument leaves the Fd empty.
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
}

// Groups errno values: a peer that has gone, an unreachable peer or a missing device becomes
// ERROR_DEVICE_NOT_CONNECTED, EAGAIN counts as a time-out, and anything not listed becomes
// ERROR_GEN_FAILURE.
uint32_t ErrorFromErrno(int err) {
  switch (err) {
    case EPIPE:
    case ECONNRESET:
    case ECONNREFUSED:
    case ENOTCONN:
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ECONNABORTED:
      return ERROR_DEVICE_NOT_CONNECTED;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case ETIMEDOUT:
    case EAGAIN:
      return ERROR_TIMEOUT;
    case EBUSY:
      return ERROR_BUSY;
    default:
      return ERROR_GEN_FAILURE;
  }
}

uint32_t ConnectUnix(const std::string& path, Fd& out) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // sun_path needs room for the terminating NUL, so a path whose length equals sizeof(sun_path) is
  // rejected.
  if (path.size() >= sizeof(addr.sun_path)) return ERROR_INVALID_PARAMETER;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  // On any failure the local Fd closes the socket and `out` is left untouched.
  Fd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.Valid()) return ErrorFromErrno(errno);
  if (connect(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) return ErrorFromErrno(errno);
  out = std::move(fd);
  return ERROR_SUCCESS;
}

uint32_t ConnectTcp(const std::string& host, uint16_t port, uint32_t timeoutMs, Fd& out) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  // A name that cannot be resolved is reported as ERROR_DEVICE_NOT_CONNECTED, not as a resolver
  // error.
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list) != 0 || !list) {
    return ERROR_DEVICE_NOT_CONNECTED;
  }
  // Keeps the last failure, so when every address fails the caller sees why the last one did.
  uint32_t result = ERROR_DEVICE_NOT_CONNECTED;
  // All addresses share one deadline, so a slow first address leaves less time for the ones after
  // it.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (addrinfo* a = list; a; a = a->ai_next) {
    // The socket is non-blocking so that connect can be bounded by the deadline instead of the
    // system's own connect time-out.
    Fd fd(socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol));
    if (!fd.Valid()) continue;
    if (connect(fd.Get(), a->ai_addr, a->ai_addrlen) != 0) {
      if (errno != EINPROGRESS) {
        result = ErrorFromErrno(errno);
        continue;
      }
      // POLLOUT means the connect has finished either way; SO_ERROR then tells whether it worked.
      result = WaitReady(fd.Get(), POLLOUT, deadline);
      if (result != ERROR_SUCCESS) continue;
      int err = 0;
      socklen_t len = sizeof(err);
      getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &err, &len);
      if (err != 0) {
        result = ErrorFromErrno(err);
        continue;
      }
    }
    // Made blocking again once connected; WriteAll and ReadSome still poll before each transfer.
    fcntl(fd.Get(), F_SETFL, fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
    out = std::move(fd);
    result = ERROR_SUCCESS;
    break;
  }
  freeaddrinfo(list);
  return result;
}

uint32_t WriteAll(int fd, std::span<const uint8_t> data, uint32_t timeoutMs, size_t* written) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  struct stat st {};
  // Decides once whether send can be used. Descriptors that are not sockets, such as the usblp
  // device, go through write.
  const bool isSocket = fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
  size_t done = 0;
  uint32_t result = ERROR_SUCCESS;
  while (done < data.size()) {
    // The deadline is checked before every chunk. On a time-out *written still reports the bytes
    // that did go.
    if ((result = WaitReady(fd, POLLOUT, deadline)) != ERROR_SUCCESS) break;
    // A socket whose peer went must give an error, not the process-killing SIGPIPE.
    const ssize_t n = isSocket ? send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT)
                               : write(fd, data.data() + done, data.size() - done);
    if (n >= 0) {
      done += static_cast<size_t>(n);
    } else if (errno != EINTR && errno != EAGAIN) {
      result = ErrorFromErrno(errno);
      break;
    }
  }
  if (written) *written = done;
  return result;
}

uint32_t ReadSome(int fd, std::span<uint8_t> buffer, uint32_t timeoutMs, size_t* read) {
  *read = 0;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (const uint32_t r = WaitReady(fd, POLLIN, deadline); r != ERROR_SUCCESS) return r;
    // Takes whatever is available, up to the buffer size, in one read; callers that need a fixed
    // count loop through ReadExact.
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n > 0) {
      *read = static_cast<size_t>(n);
      return ERROR_SUCCESS;
    }
    // A read of zero bytes means the peer closed its end.
    if (n == 0) return ERROR_DEVICE_NOT_CONNECTED;
    if (errno != EINTR && errno != EAGAIN) return ErrorFromErrno(errno);
  }
}

uint32_t ReadExact(int fd, std::span<uint8_t> buffer, uint32_t timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  size_t done = 0;
  while (done < buffer.size()) {
    size_t n = 0;
    // Each ReadSome gets only the time that is left. A 9-byte header arriving as 4 and then 5
    // bytes takes two calls within the one deadline, and an empty buffer returns ERROR_SUCCESS
    // without reading.
    if (const uint32_t r = ReadSome(fd, buffer.subspan(done), RemainingMs(deadline), &n); r != ERROR_SUCCESS) {
      return r;
    }
    done += n;
  }
  return ERROR_SUCCESS;
}

}  // namespace marvo::ports
