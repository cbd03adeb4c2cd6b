/*
 * Owns one descriptor and its path: Create makes the file, a move hands both over and leaves the
 * source closed with an empty path, and Close or the destructor closes and deletes it. Reads and
 * writes give explicit offsets, so no file position is shared between them.
 */
#include "driver/temp_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "platform/known_folders.h"

namespace marvo::driver {

std::optional<TempFile> TempFile::Create(std::string_view prefix) {
  const auto folder = platform::KnownFolder(platform::Folder::Templates);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  std::string name = (folder / (std::string(prefix) + "XXXXXX.tmp")).string();
  // mkstemps fills the six X's in place, keeping the 4-character ".tmp" suffix, so name holds the
  // real path afterwards.
  const int fd = ::mkstemps(name.data(), 4);
  if (fd < 0) return std::nullopt;
  return TempFile(fd, name);
}

TempFile::TempFile(TempFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::exchange(other.path_, {})) {}

TempFile& TempFile::operator=(TempFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

bool TempFile::WriteAt(uint64_t offset, std::span<const uint8_t> bytes) const {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    // A zero count fails too, so a full disk or end of file cannot loop forever; short counts loop
    // for the rest.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool TempFile::ReadAt(uint64_t offset, std::span<uint8_t> out) const {
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void TempFile::Close() {
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(path_.c_str());
  fd_ = -1;
  path_.clear();
}

}  // namespace marvo::driver
