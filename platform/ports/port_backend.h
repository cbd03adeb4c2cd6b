#pragma once
// One way of reaching a printer. A back end is opened at the start of each document (and on demand
// by a query outside one) and closed at its end. Results are the platform's error codes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "base/last_error.h"
#include "platform/ports/port_target.h"

namespace marvo::ports {

class PortBackend {
 public:
  virtual ~PortBackend() = default;

  virtual uint32_t Open() = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual uint32_t Write(std::span<const uint8_t> data, uint32_t timeoutMs, size_t* written) = 0;
  virtual uint32_t Read(std::span<uint8_t> buffer, uint32_t timeoutMs, size_t* read) = 0;

  // The printer's IEEE 1284 device ID.
  virtual uint32_t DeviceId(std::span<uint8_t>, uint32_t /*timeoutMs*/, size_t*) { return ERROR_NOT_SUPPORTED; }
  // A vendor request with an answer (GET) or without (SET).
  virtual uint32_t VendorGet(uint8_t, uint16_t, std::span<uint8_t>, uint32_t /*timeoutMs*/, size_t*) {
    return ERROR_NOT_SUPPORTED;
  }
  virtual uint32_t VendorSet(uint8_t, uint16_t, uint32_t /*timeoutMs*/) { return ERROR_NOT_SUPPORTED; }
};

std::unique_ptr<PortBackend> MakeFileBackend(const PortTarget& target);
std::unique_ptr<PortBackend> MakeSocketBackend(const PortTarget& target);
std::unique_ptr<PortBackend> MakeSimBackend(const PortTarget& target);
std::unique_ptr<PortBackend> MakeUsbBackend(const PortTarget& target);

inline std::unique_ptr<PortBackend> MakeBackend(const PortTarget& target) {
  switch (target.kind) {
    case PortTarget::Kind::File: return MakeFileBackend(target);
    case PortTarget::Kind::Socket: return MakeSocketBackend(target);
    case PortTarget::Kind::Usb: return MakeUsbBackend(target);
    case PortTarget::Kind::SimUnix:
    case PortTarget::Kind::SimTcp: return MakeSimBackend(target);
  }
  return nullptr;
}

}  // namespace marvo::ports
