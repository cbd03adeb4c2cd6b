#pragma once
// Named pipes as Unix stream sockets. A pipe's name ("\\.\pipe\Quorratel_3") maps to a socket of the
// same last part in the pipe folder: $MARVO_RUNTIME_DIR/pipes when set; else, when the active session
// belongs to another user (the print service reaching into the user's session), that user's runtime
// folder /run/user/<uid>/marvo/pipes; else our own runtime folder's "pipes".
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/ipc/peer_access.h"
#include "platform/ipc/refusal_log.h"

namespace marvo::platform {

// The base name and the session id joined with "%s_%d".
std::u16string SessionPipeName(std::u16string_view base, int sessionId);
// The socket of a pipe name; nothing (ERROR_INVALID_PARAMETER, `why`) for a name that is not
// "\\.\pipe\" and a plain last part.
std::optional<std::filesystem::path> PipeSocketPath(std::u16string_view pipeName, std::string* why = nullptr);

// One connected end of a pipe. Reads and writes are whole: all the bytes asked for, or a failure
// with the last error ERROR_BROKEN_PIPE (the other end closed), ERROR_NO_DATA (the other end stopped
// reading), ERROR_SEM_TIMEOUT (no answer in time) or ERROR_READ_FAULT / ERROR_WRITE_FAULT.
class PipeConnection {
 public:
  explicit PipeConnection(int fd) : fd_(fd) {}
  PipeConnection(PipeConnection&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  PipeConnection& operator=(PipeConnection&& other) noexcept;
  ~PipeConnection();

  bool Read(std::span<uint8_t> out);
  bool Write(std::span<const uint8_t> data);
  // Gives up reads that wait longer than this (none by default).
  void SetReadTimeout(std::chrono::milliseconds timeout);
  PeerCredentials Peer() const;
  int Fd() const { return fd_; }

 private:
  int fd_;
};

// The serving end: created once, then hands out one admitted client after another.
class PipeServer {
 public:
  // Creates the pipe. Fails (last error and `why`) when the folder or socket cannot be made, or with
  // ERROR_PIPE_BUSY when another live server already serves this name. A socket left behind by a
  // server that ended is replaced.
  static std::optional<PipeServer> Create(std::u16string_view pipeName, PeerAccess access, std::string* why);
  PipeServer(PipeServer&& other) noexcept;
  PipeServer& operator=(PipeServer&& other) noexcept;
  ~PipeServer();

  // Waits for the next client that the access list admits. A refused client is told nothing, its
  // connection is closed and the refusal is written to stderr (a flood of them only counted, see
  // RefusalLog). Nothing when waiting fails.
  std::optional<PipeConnection> Accept();
  const std::filesystem::path& SocketPath() const { return socket_; }

 private:
  PipeServer(int fd, std::filesystem::path socket, PeerAccess access)
      : fd_(fd), socket_(std::move(socket)), access_(access) {}
  void Close();
  int fd_;
  std::filesystem::path socket_;
  PeerAccess access_;
  RefusalLog refusals_;
};

// The client's WaitNamedPipe and open: connects within `timeout`. Fails with ERROR_FILE_NOT_FOUND when
// no server serves the name, ERROR_PIPE_BUSY when the server did not take the connection in time.
std::optional<PipeConnection> ConnectPipe(std::u16string_view pipeName, std::chrono::milliseconds timeout);

}  // namespace marvo::platform
