#pragma once
// One job at a time on a port, across processes: whoever sends to a port holds its lock file in the
// spool folder (an advisory lock, released by the system when the holder ends, however it ends).
#include <string_view>

namespace marvo::despooler {

class PortLock {
 public:
  explicit PortLock(std::u16string_view portName);
  ~PortLock();
  PortLock(const PortLock&) = delete;
  PortLock& operator=(const PortLock&) = delete;

  // False when the lock file cannot be made (the reason is in errno).
  bool Usable() const { return fd_ >= 0; }
  // Why the lock file could not be made (an errno value).
  int Error() const { return error_; }
  // Takes the lock when it is free; false when another holds it or the lock file cannot be made.
  bool TryTake();
  void Release();

 private:
  int fd_ = -1;
  int error_ = 0;
};

}  // namespace marvo::despooler
