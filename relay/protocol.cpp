/*
 * Builds and checks the relay protocol's fixed-size blocks and reads and writes fields inside
 * request data: text fields are zero-padded, and 64-bit values are stored as two 32-bit halves.
 */
#include "relay/protocol.h"

#include <algorithm>
#include <cstring>

#include "base/le.h"

namespace marvo::relay {

Block MakeBlock(Kind kind, uint8_t byte3, uint32_t value) {
  // Value-initialized, so every byte not set below is zero.
  Block b{};
  b[kHeaderSizeAt] = kBlockSize;
  b[kVersionAt] = kVersion;
  b[kKindAt] = static_cast<uint8_t>(kind);
  b[kByte3At] = byte3;
  le::PutU32(b, kValueAt, value);
  return b;
}

bool IsBlock(const Block& block, Kind kind) {
  // Only size, version and kind are checked; byte3 and the value are not.
  return block[kHeaderSizeAt] == kBlockSize && block[kVersionAt] == kVersion &&
         block[kKindAt] == static_cast<uint8_t>(kind);
}

std::optional<size_t> RequestDataSize(uint8_t code) {
  switch (code) {
    case kPostMessage: return 0;
    case kWriteKey: return write_key::kSize;
    case kReadInt: return read_int::kSize;
    case kReadText: return read_text::kSize;
    default: return std::nullopt;
  }
}

std::string FieldText(std::span<const uint8_t> data, size_t at, size_t size) {
  const auto field = data.subspan(at, size);
  // A field without a zero byte reads as all of its size bytes.
  const auto end = std::find(field.begin(), field.end(), uint8_t{0});
  return std::string(field.begin(), end);
}

void PutFieldText(std::span<uint8_t> data, size_t at, std::string_view text, size_t size) {
  const auto field = data.subspan(at, size);
  std::fill(field.begin(), field.end(), uint8_t{0});
  // At most size - 1 bytes are copied, so the field always ends in a zero byte; size must be at
  // least 1.
  const size_t n = std::min(text.size(), size - 1);
  std::memcpy(field.data(), text.data(), n);
}

uint64_t U64(std::span<const uint8_t> bytes, size_t at) {
  // The half at `at` is the low one: halves 1 and 2 give 0x200000001.
  return le::U32(bytes, at) | (static_cast<uint64_t>(le::U32(bytes, at + 4)) << 32);
}

void PutU64(std::span<uint8_t> bytes, size_t at, uint64_t value) {
  le::PutU32(bytes, at, static_cast<uint32_t>(value));
  le::PutU32(bytes, at + 4, static_cast<uint32_t>(value >> 32));
}

}  // namespace marvo::relay
