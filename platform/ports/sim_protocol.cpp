/*
 * Builds and checks simulator messages: the type byte at offset 0, then the id at offset 1 and the
 * payload length at offset 5, both little-endian, then the payload.
 */
#include "platform/ports/sim_protocol.h"

#include "base/le.h"

namespace marvo::sim {

std::vector<uint8_t> EncodeMessage(uint8_t type, uint32_t id, std::span<const uint8_t> payload) {
  std::vector<uint8_t> out(kHeaderSize + payload.size());
  out[0] = type;
  le::PutU32(out, 1, id);
  le::PutU32(out, 5, static_cast<uint32_t>(payload.size()));
  std::copy(payload.begin(), payload.end(), out.begin() + kHeaderSize);
  return out;
}

std::optional<Header> DecodeHeader(std::span<const uint8_t, kHeaderSize> bytes) {
  Header h{bytes[0], le::U32(bytes, 1), le::U32(bytes, 5)};
  // Rejects a length above kMaxPayload, so that no reader sizes a body buffer from it.
  if (h.length > kMaxPayload) return std::nullopt;
  return h;
}

}  // namespace marvo::sim
