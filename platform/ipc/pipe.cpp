/*
 * Maps named pipes of the form \\.\pipe\name onto Unix stream sockets in a per-user runtime
 * folder. PipeSocketPath checks the name and chooses the folder. PipeServer::Create binds a
 * listening socket under a temporary name and renames it into place, and Accept hands back only
 * peers that pass the access list. ConnectPipe retries non-blocking connects until its deadline,
 * and PipeConnection reads and writes whole buffers, turning errno values into the error codes
 * passed to SetLastError.
 */
#include "platform/ipc/pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

#include "base/last_error.h"
#include "base/utf16.h"
#include "platform/ipc/runtime_dir.h"
#include "platform/ipc/session.h"

namespace marvo::platform {
namespace fs = std::filesystem;

// For base u"\\.\pipe\spool" and session 3 the result is u"\\.\pipe\spool_3".
std::u16string SessionPipeName(std::u16string_view base, int sessionId) {
  return std::u16string(base) + u"_" + Utf8ToUtf16(std::to_string(sessionId));
}

namespace {
constexpr std::u16string_view kPipePrefix = u"\\\\.\\pipe\\";

// Sets the last error and, when asked, the reason, then returns false so callers can return it
// directly.
bool Fail(uint32_t error, std::string* why, std::string reason) {
  SetLastError(error);
  if (why) *why = std::move(reason);
  return false;
}

// With MARVO_RUNTIME_DIR set, the pipes live under RuntimeDir/pipes. Otherwise, if the active
// session belongs to another user than the one running this process, the path points into that
// user's /run/user/<uid>/marvo/pipes; otherwise this process's own RuntimeDir/pipes is used.
std::optional<fs::path> PipeFolder(std::string* why) {
  if (const char* dir = std::getenv("MARVO_RUNTIME_DIR"); dir && *dir) {
    const auto base = RuntimeDir(why);
    return base ? std::optional(*base / "pipes") : std::nullopt;
  }
  const SessionInfo session = ActiveSession();
  if (session.uid && *session.uid != ::geteuid())
    return fs::path("/run/user") / std::to_string(*session.uid) / "marvo" / "pipes";
  const auto base = RuntimeDir(why);
  return base ? std::optional(*base / "pipes") : std::nullopt;
}

bool FillAddress(const fs::path& path, sockaddr_un& address, std::string* why) {
  address = {};
  address.sun_family = AF_UNIX;
  // sun_path must keep a terminating zero, so a path as long as the field is refused; the zeroed
  // address supplies the terminator.
  if (path.native().size() >= sizeof address.sun_path)
    return Fail(ERROR_FILENAME_EXCED_RANGE, why, "the pipe's socket path is too long: " + path.string());
  std::memcpy(address.sun_path, path.c_str(), path.native().size());
  return true;
}

// Connects without waiting; the errno of the failure, 0 on success.
int TryConnect(int fd, const sockaddr_un& address) {
  // On a non-blocking Unix socket, EAGAIN means the listener's backlog is full, not that nobody is
  // listening.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return 0;
  return errno;
}
}  // namespace

std::optional<fs::path> PipeSocketPath(std::u16string_view pipeName, std::string* why) {
  if (!pipeName.starts_with(kPipePrefix)) {
    Fail(ERROR_INVALID_PARAMETER, why, "not a pipe name: " + Utf16ToUtf8(pipeName));
    return std::nullopt;
  }
  const std::string last = Utf16ToUtf8(pipeName.substr(kPipePrefix.size()));
  // The name must be one plain path component, with no separators, no NUL and neither "." nor
  // "..", so the socket path can never leave the pipe folder.
  if (last.empty() || last == "." || last == ".." || last.find_first_of("/\\") != std::string::npos ||
      last.find('\0') != std::string::npos) {
    Fail(ERROR_INVALID_PARAMETER, why, "not a plain pipe name: " + Utf16ToUtf8(pipeName));
    return std::nullopt;
  }
  const auto folder = PipeFolder(why);
  if (!folder) return std::nullopt;
  return *folder / last;
}

// Closes its own descriptor before taking the other's, and leaves the source at -1 so the source
// never closes the taken descriptor.
PipeConnection& PipeConnection::operator=(PipeConnection&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

PipeConnection::~PipeConnection() {
  if (fd_ >= 0) ::close(fd_);
}

// Loops until the whole span is filled, retrying on EINTR. End of stream or a reset gives
// ERROR_BROKEN_PIPE, and a SetReadTimeout expiry (EAGAIN) gives ERROR_SEM_TIMEOUT. On failure the
// bytes already read stay in out, but their count is not returned.
bool PipeConnection::Read(std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::recv(fd_, out.data() + done, out.size() - done, 0);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n == 0 || errno == ECONNRESET) {
      SetLastError(ERROR_BROKEN_PIPE);
      return false;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      SetLastError(ERROR_SEM_TIMEOUT);
      return false;
    } else if (errno != EINTR) {
      SetLastError(ERROR_READ_FAULT);
      return false;
    }
  }
  return true;
}

bool PipeConnection::Write(std::span<const uint8_t> data) {
  size_t done = 0;
  while (done < data.size()) {
    // MSG_NOSIGNAL makes a closed peer show up as EPIPE instead of raising SIGPIPE in this
    // process.
    const ssize_t n = ::send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EPIPE || errno == ECONNRESET)) {
      SetLastError(ERROR_NO_DATA);
      return false;
    } else if (n < 0 && errno != EINTR) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
  }
  return true;
}

void PipeConnection::SetReadTimeout(std::chrono::milliseconds timeout) {
  // Splits milliseconds into timeval: 1500 ms becomes 1 s and 500000 µs. A zero timeout means
  // reads block indefinitely. The setsockopt result is not checked.
  timeval tv{static_cast<time_t>(timeout.count() / 1000), static_cast<suseconds_t>((timeout.count() % 1000) * 1000)};
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

PeerCredentials PipeConnection::Peer() const {
  PeerCredentials peer;
  ucred cred{};
  socklen_t size = sizeof cred;
  // SO_PEERCRED reports the peer's pid, uid and gid as they were when it connected.
  if (::getsockopt(fd_, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0) {
    peer.pid = cred.pid;
    peer.uid = cred.uid;
    peer.gid = cred.gid;
  } else {
    peer.uid = static_cast<uid_t>(-1);  // unknown: admitted by nothing but a group
    peer.gid = static_cast<gid_t>(-1);
  }
#ifdef SO_PEERGROUPS
  // Room for 64 supplementary groups; if the call fails, groups stays empty and only the uid and
  // primary gid are used.
  std::vector<gid_t> groups(64);
  socklen_t bytes = static_cast<socklen_t>(groups.size() * sizeof(gid_t));
  if (::getsockopt(fd_, SOL_SOCKET, SO_PEERGROUPS, groups.data(), &bytes) == 0) {
    groups.resize(bytes / sizeof(gid_t));
    peer.groups = std::move(groups);
  }
#endif
  return peer;
}

// Steps: check the name, make the folder, refuse if a live server answers, then bind, listen, open
// the permissions and rename into place.
std::optional<PipeServer> PipeServer::Create(std::u16string_view pipeName, PeerAccess access, std::string* why) {
  const auto socketPath = PipeSocketPath(pipeName, why);
  if (!socketPath) return std::nullopt;
  // Others may pass through the folder to the socket, not list or change it; the access list decides
  // whom the server serves.
  if (!EnsurePrivateFolder(socketPath->parent_path(), why, 0711)) return std::nullopt;
  sockaddr_un address, temporary;
  // The temporary name carries this process's pid, so two processes creating the same pipe do not
  // bind the same temporary file.
  const fs::path temporaryPath = socketPath->string() + "." + std::to_string(::getpid());
  if (!FillAddress(*socketPath, address, why) || !FillAddress(temporaryPath, temporary, why)) return std::nullopt;

  // A live server keeps its name; a socket left by one that ended is replaced.
  const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  // A failed probe socket counts as EINVAL, so creation goes ahead. ECONNREFUSED (a stale socket
  // file) or ENOENT (no file) also lets creation go ahead, and the later rename then replaces a
  // stale file.
  const int probeError = probe >= 0 ? TryConnect(probe, address) : EINVAL;
  if (probe >= 0) ::close(probe);
  // EAGAIN counts as busy too: a listener with a full backlog is still alive.
  if (probeError == 0 || probeError == EAGAIN) {
    Fail(ERROR_PIPE_BUSY, why, "another server already serves " + socketPath->string());
    return std::nullopt;
  }

  // The socket is made listening under a temporary name and then renamed into place, so a client
  // never finds a socket that is not yet taking connections. Whoever can pass through the folder may
  // connect; the access list decides whom the server serves.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    Fail(ERROR_NOT_ENOUGH_MEMORY, why, std::string("socket: ") + std::strerror(errno));
    return std::nullopt;
  }
  ::unlink(temporaryPath.c_str());
  int error = 0;
  // Mode 0666 lets anyone who can pass through the 0711 folder connect; the rename makes the
  // socket appear under its real name already listening.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&temporary), sizeof temporary) != 0 || ::listen(fd, 16) != 0 ||
      ::chmod(temporaryPath.c_str(), 0666) != 0 || ::rename(temporaryPath.c_str(), socketPath->c_str()) != 0)
    error = errno;
  if (error != 0) {
    ::close(fd);
    ::unlink(temporaryPath.c_str());
    Fail(ERROR_ACCESS_DENIED, why, "cannot create the pipe's socket " + socketPath->string() + ": " +
                                       std::strerror(error));
    return std::nullopt;
  }
  return PipeServer(fd, *socketPath, access);
}

// The source ends with fd -1 and an empty path, so its destructor neither closes nor unlinks
// anything.
PipeServer::PipeServer(PipeServer&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      socket_(std::move(other.socket_)),
      access_(other.access_),
      refusals_(other.refusals_) {
  other.socket_.clear();
}

PipeServer& PipeServer::operator=(PipeServer&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    socket_ = std::exchange(other.socket_, {});
    access_ = other.access_;
    refusals_ = other.refusals_;
  }
  return *this;
}

PipeServer::~PipeServer() { Close(); }

// Unlinks the socket name only when this object still held the descriptor, so a moved-from server
// never removes the name.
void PipeServer::Close() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  if (!socket_.empty()) ::unlink(socket_.c_str());
}

// Returns only an admitted connection, or null on an accept error other than EINTR or
// ECONNABORTED. A refused peer's connection is closed when it leaves scope, and a line goes to
// stderr only when refusals_ returns a text for it.
std::optional<PipeConnection> PipeServer::Accept() {
  for (;;) {
    const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      SetLastError(ERROR_PIPE_NOT_CONNECTED);
      return std::nullopt;
    }
    PipeConnection connection(fd);
    const PeerCredentials peer = connection.Peer();
    if (PeerAllowed(peer, access_)) return connection;
    const std::string refusal = "pipe " + socket_.filename().string() + ": " + DescribeRefusal(peer, access_);
    if (const auto text = refusals_.Refused(refusal, RefusalLog::Clock::now())) std::cerr << *text << std::endl;
  }
}

std::optional<PipeConnection> ConnectPipe(std::u16string_view pipeName, std::chrono::milliseconds timeout) {
  const auto socketPath = PipeSocketPath(pipeName);
  if (!socketPath) return std::nullopt;
  sockaddr_un address;
  if (!FillAddress(*socketPath, address, nullptr)) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return std::nullopt;
    }
    const int error = TryConnect(fd, address);
    if (error == 0) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return PipeConnection(fd);
    }
    ::close(fd);
    if (error != EAGAIN) {  // no socket, or nobody listening on it
      // EACCES becomes ERROR_ACCESS_DENIED; any other error, such as ENOENT or ECONNREFUSED,
      // becomes ERROR_FILE_NOT_FOUND.
      SetLastError(error == EACCES ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
      return std::nullopt;
    }
    // With a zero timeout only one attempt is made before ERROR_PIPE_BUSY.
    if (std::chrono::steady_clock::now() >= deadline) {
      SetLastError(ERROR_PIPE_BUSY);
      return std::nullopt;
    }
    // Polls a busy server every 20 ms until the deadline.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace marvo::platform
