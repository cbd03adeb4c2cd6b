// A raw TCP printer port (the 9100 style): the job goes out on one connection per document and
// whatever the printer sends back is read as its status.
#include "platform/ports/port_backend.h"
#include "platform/ports/stream_io.h"

namespace marvo::ports {
namespace {

constexpr uint32_t kConnectTimeoutMs = 10000;

class SocketPort final : public PortBackend {
 public:
  explicit SocketPort(PortTarget target) : target_(std::move(target)) {}

  uint32_t Open() override {
    if (fd_.Valid()) return ERROR_SUCCESS;
    return ConnectTcp(target_.host, target_.port, kConnectTimeoutMs, fd_);
  }
  void Close() override { fd_.Reset(); }
  bool IsOpen() const override { return fd_.Valid(); }
  uint32_t Write(std::span<const uint8_t> data, uint32_t timeoutMs, size_t* written) override {
    return WriteAll(fd_.Get(), data, timeoutMs, written);
  }
  uint32_t Read(std::span<uint8_t> buffer, uint32_t timeoutMs, size_t* read) override {
    return ReadSome(fd_.Get(), buffer, timeoutMs, read);
  }

 private:
  PortTarget target_;
  Fd fd_;
};

}  // namespace

std::unique_ptr<PortBackend> MakeSocketBackend(const PortTarget& target) {
  return std::make_unique<SocketPort>(target);
}

}  // namespace marvo::ports
