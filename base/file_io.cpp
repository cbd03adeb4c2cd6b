#include "base/file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

namespace marvo {
namespace fs = std::filesystem;
namespace {

[[noreturn]] void Throw(const fs::path& file, const std::string& what) {
  throw std::runtime_error(file.string() + ": " + what);
}

FileFailure FromErrno(int error) {
  return {error == ENOENT || error == ENOTDIR ? FileFailure::Kind::Missing : FileFailure::Kind::Failed,
          std::strerror(error)};
}

// A descriptor that closes itself.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// What kind of thing a name that is not a regular file turned out to be, in words.
std::string NotAFile(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder, not a file";
  if (S_ISLNK(mode)) return "is a symbolic link, which is not followed here";
  if (S_ISFIFO(mode)) return "is a pipe (FIFO), not a file";
  if (S_ISSOCK(mode)) return "is a socket, not a file";
  return "is a device, not a file";
}

std::string SizeText(uint64_t bytes) {
  return bytes % (1024 * 1024) == 0 ? std::to_string(bytes / (1024 * 1024)) + " MiB" : std::to_string(bytes) + " bytes";
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes = bytes.subspan(static_cast<size_t>(n));
  }
  return true;
}

// A name for a temporary file that nobody else can guess in advance, so that nobody can put a
// file of theirs in its place first.
std::string UnguessableSuffix() {
  uint64_t random = 0;
  if (::getrandom(&random, sizeof random, 0) != sizeof random) random ^= static_cast<uint64_t>(::getpid()) << 32;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(random));
  return text;
}

// Opens the file for reading and checks it is one: never blocking, never a FIFO, device, socket
// or folder, and for shared names neither a symbolic link nor a file with other names.
std::variant<Fd, FileFailure> OpenRegular(const fs::path& file, FileOrigin origin, struct stat& info) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer that never comes.
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (origin == FileOrigin::Shared ? O_NOFOLLOW : 0);
  const int fd = ::open(file.c_str(), flags);
  if (fd < 0) {
    if (errno == ELOOP && origin == FileOrigin::Shared) return FileFailure{FileFailure::Kind::NotRegular, NotAFile(S_IFLNK)};
    if (errno == EISDIR) return FileFailure{FileFailure::Kind::NotRegular, NotAFile(S_IFDIR)};
    return FromErrno(errno);
  }
  std::variant<Fd, FileFailure> opened(std::in_place_type<Fd>, fd);
  if (::fstat(fd, &info) != 0) return FromErrno(errno);
  if (!S_ISREG(info.st_mode)) return FileFailure{FileFailure::Kind::NotRegular, NotAFile(info.st_mode)};
  if (origin == FileOrigin::Shared && info.st_nlink > 1)
    return FileFailure{FileFailure::Kind::NotRegular, "has other names (hard links), so it may be another file"};
  return opened;
}

}  // namespace

std::optional<FileFailure> CheckRegularFile(const fs::path& file, FileOrigin origin) {
  struct stat info {};
  auto opened = OpenRegular(file, origin, info);
  if (auto* failure = std::get_if<FileFailure>(&opened)) return std::move(*failure);
  return std::nullopt;
}

std::variant<std::vector<uint8_t>, FileFailure> TryReadFileBytes(const fs::path& file, uint64_t maxBytes,
                                                                 FileOrigin origin) {
  struct stat info {};
  auto opened = OpenRegular(file, origin, info);
  if (auto* failure = std::get_if<FileFailure>(&opened)) return std::move(*failure);
  const Fd& fd = std::get<Fd>(opened);
  if (static_cast<uint64_t>(info.st_size) > maxBytes)
    return FileFailure{FileFailure::Kind::TooLarge, "is larger than " + SizeText(maxBytes)};

  // The file may still grow while it is read: the limit holds for what is read, not only the size.
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(info.st_size));
  uint8_t chunk[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FileFailure{FileFailure::Kind::Failed, std::string("cannot be read: ") + std::strerror(errno)};
    if (n == 0) break;
    if (bytes.size() + static_cast<uint64_t>(n) > maxBytes)
      return FileFailure{FileFailure::Kind::TooLarge, "is larger than " + SizeText(maxBytes)};
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  return bytes;
}

std::vector<uint8_t> ReadFileBytes(const fs::path& file, uint64_t maxBytes, FileOrigin origin) {
  auto result = TryReadFileBytes(file, maxBytes, origin);
  if (auto* failure = std::get_if<FileFailure>(&result)) Throw(file, failure->reason);
  return std::move(std::get<std::vector<uint8_t>>(result));
}

std::optional<std::string> TryWriteFileAtomically(const fs::path& file, std::span<const uint8_t> bytes,
                                                  Durability durability) {
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  const fs::path temp = folder / ("." + file.filename().string() + "." + UnguessableSuffix() + ".tmp");
  // O_EXCL creates the file or fails, and never follows a link planted under the name; mode 0666
  // gives a new file the usual mode under the umask without touching the umask.
  Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (fd.get() < 0) return std::string("cannot create a file beside it: ") + std::strerror(errno);
  // The mode of the file itself, never of what a link in its place points to.
  struct stat old {};
  if (::lstat(file.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd.get(), old.st_mode & 07777);
  const bool written = WriteAll(fd.get(), bytes) && (durability == Durability::Unsynced || ::fdatasync(fd.get()) == 0);
  const int writeError = errno;
  const bool closed = ::close(fd.release()) == 0;
  if (!written || !closed) {
    ::unlink(temp.c_str());
    return std::string("cannot be written: ") + std::strerror(written ? errno : writeError);
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    const int renameError = errno;
    ::unlink(temp.c_str());
    return std::string("cannot be replaced: ") + std::strerror(renameError);
  }
  return std::nullopt;
}

void WriteFileAtomically(const fs::path& file, std::span<const uint8_t> bytes) {
  if (const auto error = TryWriteFileAtomically(file, bytes)) Throw(file, *error);
}

std::optional<FileFailure> EnsureSharedFolder(const fs::path& folder, unsigned mode) {
  if (::mkdir(folder.c_str(), 0700) == 0) {
    // Made private first and opened up afterwards, so the umask never narrows what was asked.
    if (::chmod(folder.c_str(), mode) != 0) return FromErrno(errno);
    return std::nullopt;
  }
  const int error = errno;
  struct stat info {};
  if (error != EEXIST || ::lstat(folder.c_str(), &info) != 0) return FromErrno(error);
  if (S_ISDIR(info.st_mode)) return std::nullopt;
  return FileFailure{FileFailure::Kind::NotRegular, NotAFile(info.st_mode)};
}

std::variant<bool, FileFailure> CreateSharedFile(const fs::path& file, std::span<const uint8_t> initial) {
  Fd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (fd.get() < 0) {
    const int error = errno;
    struct stat info {};
    if (error != EEXIST || ::lstat(file.c_str(), &info) != 0) return FromErrno(error);
    if (S_ISREG(info.st_mode)) return false;
    return FileFailure{FileFailure::Kind::NotRegular, NotAFile(info.st_mode)};
  }
  if (::fchmod(fd.get(), 0666) != 0 || !WriteAll(fd.get(), initial)) {
    const int error = errno;
    ::unlink(file.c_str());
    return FromErrno(error);
  }
  return true;
}

std::variant<FileLock, FileFailure> FileLock::Acquire(const fs::path& path, std::chrono::milliseconds timeout) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) {
    if (errno == ELOOP) return FileFailure{FileFailure::Kind::NotRegular, NotAFile(S_IFLNK)};
    return FromErrno(errno);
  }
  // Locks are held for one short read-modify-write; poll briefly at first, then less often.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  auto pause = std::chrono::milliseconds(1);
  while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return FromErrno(errno);
    if (std::chrono::steady_clock::now() >= deadline) {
      return FileFailure{FileFailure::Kind::Locked,
                         "is locked by another process; gave up after " + std::to_string(timeout.count()) + " ms"};
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
  return FileLock(fd.release());
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace marvo
