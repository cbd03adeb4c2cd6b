#include "tools/despooler/port_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <string>

#include "base/utf16.h"
#include "platform/known_folders.h"

namespace marvo::despooler {
namespace {

// Port names compare without case; anything but letters and digits is spelt out so that no name
// reaches outside the spool folder.
std::string LockFileName(std::u16string_view portName) {
  std::string name = "port-";
  for (const unsigned char c : Utf16ToUtf8(portName)) {
    if (std::isalnum(c)) {
      name += static_cast<char>(std::toupper(c));
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      name += {'%', kHex[c >> 4], kHex[c & 15]};
    }
  }
  return name + ".lock";
}

}  // namespace

PortLock::PortLock(std::u16string_view portName) {
  const auto file = platform::KnownFolder(platform::Folder::Spool) / LockFileName(portName);
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd_ < 0) error_ = errno;
}

PortLock::~PortLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool PortLock::TryTake() { return fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }

void PortLock::Release() {
  if (fd_ >= 0) ::flock(fd_, LOCK_UN);
}

}  // namespace marvo::despooler
