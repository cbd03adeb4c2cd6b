// A port that appends each job to a file. It has no back channel.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ports/port_backend.h"
#include "platform/ports/stream_io.h"

namespace marvo::ports {
namespace {

class FilePort final : public PortBackend {
 public:
  explicit FilePort(std::string path) : path_(std::move(path)) {}

  // Opening an already open port succeeds without reopening. Otherwise the file is created if
  // missing and opened for appending, so every job lands after the previous ones and nothing is
  // truncated.
  uint32_t Open() override {
    if (fd_.Valid()) return ERROR_SUCCESS;
    fd_.Reset(open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    return fd_.Valid() ? ERROR_SUCCESS : ErrorFromErrno(errno);
  }
  // Close followed by Open reopens the same path.
  void Close() override { fd_.Reset(); }
  bool IsOpen() const override { return fd_.Valid(); }
  uint32_t Write(std::span<const uint8_t> data, uint32_t timeoutMs, size_t* written) override {
    return WriteAll(fd_.Get(), data, timeoutMs, written);
  }
  // There is no back channel: every read reports zero bytes and ERROR_NOT_SUPPORTED.
  uint32_t Read(std::span<uint8_t>, uint32_t, size_t* read) override {
    *read = 0;
    return ERROR_NOT_SUPPORTED;
  }

 private:
  std::string path_;
  Fd fd_;
};

}  // namespace

std::unique_ptr<PortBackend> MakeFileBackend(const PortTarget& target) {
  return std::make_unique<FilePort>(target.path);
}

}  // namespace marvo::ports
