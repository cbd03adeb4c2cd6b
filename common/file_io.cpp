/*
 * Reads whole files, and writes them by replacing each with a finished temporary file; every
 * failure becomes a std::runtime_error that names the file.
 */
#include "common/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Loops because write may store fewer bytes than asked. An interrupted call is retried, and a
// write of zero bytes counts as a failure.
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
  // The error_code overload keeps a failed check from throwing; the open that follows then reports
  // the reason.
  if (fs::is_directory(file, error)) Throw(file, "is a folder, not a file");
  std::ifstream in(file, std::ios::binary);
  if (!in) Throw(file, std::strerror(errno));
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) Throw(file, "cannot be read");
  return bytes;
}

void WriteFileAtomically(const fs::path& file, std::span<const uint8_t> bytes) {
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  // The temporary file sits in the same folder, hidden by its leading dot, so the final rename
  // replaces the file within one file system. mkstemp replaces the six X characters.
  std::string temp = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) Throw(file, std::string("cannot create a file beside it: ") + std::strerror(errno));
  // The umask can only be read by setting it, so it is set and restored at once; with a mask of
  // 022 the file gets 0644.
  const mode_t mask = ::umask(0);  // mkstemp makes the file private; give it the usual mode
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  // Saved before close can change errno; when only the close fails, close's own error is reported.
  const int writeError = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    ::unlink(temp.c_str());
    Throw(file, std::string("cannot be written: ") + std::strerror(written ? errno : writeError));
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    const int renameError = errno;
    ::unlink(temp.c_str());
    Throw(file, std::string("cannot be replaced: ") + std::strerror(renameError));
  }
}

}  // namespace marvo
