// The printer simulator's port: job data and requests travel as messages of the simulator protocol
// over one Unix or TCP connection per document. The simulator answers status reads (ReadPort and
// the vendor GET request alike), device ID queries and the vendor SET request.
#include <algorithm>
#include <array>
#include <chrono>

#include "platform/ports/port_backend.h"
#include "platform/ports/sim_protocol.h"
#include "platform/ports/stream_io.h"

namespace marvo::ports {
namespace {

constexpr uint32_t kConnectTimeoutMs = 5000;
constexpr uint32_t kSendTimeoutMs = 5000;

class SimPort final : public PortBackend {
 public:
  explicit SimPort(PortTarget target) : target_(std::move(target)) {}

  uint32_t Open() override {
    if (fd_.Valid()) return ERROR_SUCCESS;
    return target_.kind == PortTarget::Kind::SimUnix ? ConnectUnix(target_.path, fd_)
                                                     : ConnectTcp(target_.host, target_.port, kConnectTimeoutMs, fd_);
  }
  void Close() override { fd_.Reset(); }
  bool IsOpen() const override { return fd_.Valid(); }

  uint32_t Write(std::span<const uint8_t> data, uint32_t timeoutMs, size_t* written) override {
    *written = 0;
    const uint32_t r = Send(sim::MessageType::Data, 0, data, timeoutMs);
    if (r == ERROR_SUCCESS) *written = data.size();
    return r;
  }
  uint32_t Read(std::span<uint8_t> buffer, uint32_t timeoutMs, size_t* read) override {
    return VendorGet(sim::kVendorRequestStatus, 0, buffer, timeoutMs, read);
  }
  uint32_t DeviceId(std::span<uint8_t> out, uint32_t timeoutMs, size_t* returned) override {
    return Request(sim::MessageType::DeviceId, {}, out, timeoutMs, returned);
  }
  uint32_t VendorGet(uint8_t request, uint16_t value, std::span<uint8_t> out, uint32_t timeoutMs,
                     size_t* returned) override {
    return Request(sim::MessageType::VendorGet, VendorPayload(request, value), out, timeoutMs, returned);
  }
  uint32_t VendorSet(uint8_t request, uint16_t value, uint32_t timeoutMs) override {
    uint8_t result = 1;
    size_t got = 0;
    const uint32_t r = Request(sim::MessageType::VendorSet, VendorPayload(request, value), std::span(&result, 1),
                               timeoutMs, &got);
    if (r != ERROR_SUCCESS) return r;
    return got == 1 && result == 0 ? ERROR_SUCCESS : ERROR_GEN_FAILURE;
  }

 private:
  static std::vector<uint8_t> VendorPayload(uint8_t request, uint16_t value) {
    return {request, static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  }

  uint32_t Send(sim::MessageType type, uint32_t id, std::span<const uint8_t> payload, uint32_t timeoutMs) {
    if (const uint32_t r = Open(); r != ERROR_SUCCESS) return r;
    const auto message = sim::EncodeMessage(static_cast<uint8_t>(type), id, payload);
    size_t sent = 0;
    const uint32_t r = WriteAll(fd_.Get(), message, timeoutMs, &sent);
    // A message cut short leaves the stream out of step: drop the connection.
    if (r != ERROR_SUCCESS) Close();
    return r;
  }

  // Sends a request and reads its reply into out (cut to its size). Replies to earlier requests
  // that timed out are skipped; a reply that does not come in time leaves the connection as it is,
  // so that the job data sent on it stay in one stream.
  uint32_t Request(sim::MessageType type, std::span<const uint8_t> payload, std::span<uint8_t> out,
                   uint32_t timeoutMs, size_t* returned) {
    *returned = 0;
    const uint32_t id = ++lastId_;
    if (const uint32_t r = Send(type, id, payload, kSendTimeoutMs); r != ERROR_SUCCESS) return r;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      const uint32_t wait = static_cast<uint32_t>(std::max<int64_t>(left.count(), 0));
      std::array<uint8_t, sim::kHeaderSize> head{};
      uint32_t r = ReadExact(fd_.Get(), head, wait);
      if (r == ERROR_TIMEOUT) return r;
      const auto header = r == ERROR_SUCCESS ? sim::DecodeHeader(head) : std::nullopt;
      if (!header || !(header->type & sim::kReplyBit)) {
        Close();  // out of step with the simulator
        return r != ERROR_SUCCESS ? r : ERROR_GEN_FAILURE;
      }
      std::vector<uint8_t> body(header->length);
      if ((r = ReadExact(fd_.Get(), body, kSendTimeoutMs)) != ERROR_SUCCESS) {
        Close();
        return r;
      }
      if (header->id != id) continue;  // a late reply to an earlier request
      if (header->type != (static_cast<uint8_t>(type) | sim::kReplyBit)) return ERROR_GEN_FAILURE;
      const size_t n = std::min(body.size(), out.size());
      std::copy_n(body.begin(), n, out.begin());
      *returned = n;
      return ERROR_SUCCESS;
    }
  }

  PortTarget target_;
  Fd fd_;
  uint32_t lastId_ = 0;
};

}  // namespace

std::unique_ptr<PortBackend> MakeSimBackend(const PortTarget& target) {
  return std::make_unique<SimPort>(target);
}

}  // namespace marvo::ports
