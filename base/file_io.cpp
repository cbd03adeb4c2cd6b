#include "base/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace marvo {
namespace fs = std::filesystem;
namespace {

[[noreturn]] void Throw(const fs::path& file, const std::string& what) {
  throw std::runtime_error(file.string() + ": " + what);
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

}  // namespace

std::vector<uint8_t> ReadFileBytes(const fs::path& file) {
  std::error_code error;
  if (fs::is_directory(file, error)) Throw(file, "is a folder, not a file");
  std::ifstream in(file, std::ios::binary);
  if (!in) Throw(file, std::strerror(errno));
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) Throw(file, "cannot be read");
  return bytes;
}

std::optional<std::string> TryWriteFileAtomically(const fs::path& file, std::span<const uint8_t> bytes,
                                                  Durability durability) {
  static std::atomic<unsigned> counter{0};
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  const fs::path temp = folder / ("." + file.filename().string() + "." + std::to_string(::getpid()) + "." +
                                  std::to_string(counter++) + ".tmp");
  // O_EXCL with mode 0666 gives a new file the usual mode under the umask, without touching it.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return std::string("cannot create a file beside it: ") + std::strerror(errno);
  struct stat old {};
  if (::stat(file.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
  const bool written =
      WriteAll(fd, bytes) && (durability == Durability::Unsynced || ::fdatasync(fd) == 0);
  const int writeError = errno;
  const bool closed = ::close(fd) == 0;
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

}  // namespace marvo
