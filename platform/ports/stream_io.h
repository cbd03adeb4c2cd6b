#pragma once
// File descriptors with deadline-bounded I/O, shared by the socket, USB and simulator ports and by
// the simulator itself. Results are the platform's error codes (ERROR_SUCCESS when it worked).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace marvo::ports {

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.Release()) {}
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Reset(); }

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset(int fd = -1);

 private:
  int fd_ = -1;
};

// errno -> the platform's error code for a port.
uint32_t ErrorFromErrno(int err);

uint32_t ConnectUnix(const std::string& path, Fd& out);
uint32_t ConnectTcp(const std::string& host, uint16_t port, uint32_t timeoutMs, Fd& out);

// Writes all bytes unless the deadline passes or the peer goes; *written tells how many went.
uint32_t WriteAll(int fd, std::span<const uint8_t> data, uint32_t timeoutMs, size_t* written);
// Waits up to the time-out for data, then reads what is there (at most the buffer). A peer that
// closed reads as ERROR_DEVICE_NOT_CONNECTED; no data in time as ERROR_TIMEOUT.
uint32_t ReadSome(int fd, std::span<uint8_t> buffer, uint32_t timeoutMs, size_t* read);
// Reads exactly the buffer's size within the time-out.
uint32_t ReadExact(int fd, std::span<uint8_t> buffer, uint32_t timeoutMs);

}  // namespace marvo::ports
