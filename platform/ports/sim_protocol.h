#pragma once
// The wire protocol between a port and the printer simulator. Both directions carry messages of a
// 9-byte header (type; request id and payload length, each a little-endian u32) and the payload.
// The host sends job data without waiting, one message per write, so the printer sees the host's
// writes as they were made. The other requests get one reply each, whose type is the request's
// with bit 7 set and whose id is the request's; a reply that comes too late for its request is
// recognised by its id and dropped. Status reads and device ID queries thereby travel beside the
// job data on one connection, as they do on the printer's USB interface.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace marvo::sim {

enum class MessageType : uint8_t {
  Data = 0x01,       // job bytes for the printer
  VendorGet = 0x02,  // payload: request, value high, value low; reply: the answer (request 0: status record)
  VendorSet = 0x03,  // payload as VendorGet; reply: one result byte, 0 when done
  DeviceId = 0x04,   // no payload; reply: the IEEE 1284 device ID text
};
constexpr uint8_t kReplyBit = 0x80;
constexpr size_t kHeaderSize = 9;
constexpr uint32_t kMaxPayload = 1u << 20;

constexpr uint8_t kVendorRequestStatus = 0;
constexpr uint8_t kVendorRequestCancel = 1;

struct Header {
  uint8_t type = 0;
  uint32_t id = 0;
  uint32_t length = 0;
};

std::vector<uint8_t> EncodeMessage(uint8_t type, uint32_t id, std::span<const uint8_t> payload);
// The header in the first kHeaderSize bytes; nothing when its length is above kMaxPayload.
std::optional<Header> DecodeHeader(std::span<const uint8_t, kHeaderSize> bytes);

}  // namespace marvo::sim
