#pragma once
// The relay pipe's blocks, shared by the relay and its client (the language monitor). Every unit is
// a 64-byte block - header size, version, kind, a kind-specific byte, a 32-bit value and 56 bytes of
// request fields - optionally followed by a request's data.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace marvo::relay {

inline constexpr char16_t kPipeBaseName[] = u"\\\\.\\pipe\\Quorratel";

constexpr size_t kBlockSize = 64;
constexpr uint8_t kVersion = 1;
using Block = std::array<uint8_t, kBlockSize>;

// Block layout.
constexpr size_t kHeaderSizeAt = 0, kVersionAt = 1, kKindAt = 2, kByte3At = 3, kValueAt = 4;
enum class Kind : uint8_t { Request = 0, Body = 1, Reply = 2 };

enum Code : uint8_t {
  kStartMonitor = 14,  // start the status monitor if its window is absent
  kPostMessage = 15,   // ... and post it a message
  kWriteKey = 16,      // write an exchange file key
  kReadInt = 17,       // read an exchange file key as a number
  kReadText = 18,      // read an exchange file key as text
  kEndConnection = 20,
};

// Request 15's body block fields.
constexpr size_t kWindowAt = 8, kWParamAt = 16, kLParamAt = 24, kMessageAt = 32;
static_assert(kMessageAt + 4 <= kBlockSize);

// Request data: NUL-terminated ANSI strings in 1024-byte fields and little-endian i32s.
constexpr size_t kFieldSize = 1024;
namespace write_key {  // request 16
constexpr size_t kSection = 0, kKey = 1024, kValue = 2048, kFile = 3072, kSize = 4096;
static_assert(kFile + kFieldSize == kSize);
}
namespace read_int {  // request 17
constexpr size_t kSection = 0, kKey = 1024, kDefault = 2048, kFile = 2052, kSize = 3076;
static_assert(kFile + kFieldSize == kSize);
}
namespace read_text {  // request 18
constexpr size_t kSection = 0, kKey = 1024, kDefault = 2048, kResult = 3072, kResultSize = 4096, kFile = 4100,
                 kSize = 5124;
static_assert(kResultSize + 4 == kFile && kFile + kFieldSize == kSize);
}

Block MakeBlock(Kind kind, uint8_t byte3, uint32_t value = 0);
// Whether a block carries the fixed header (size 64, version 1) and the expected kind.
bool IsBlock(const Block& block, Kind kind);

// The data size a request code carries after its body block: nothing for codes without a body
// (14, 20) and for unknown codes.
std::optional<size_t> RequestDataSize(uint8_t code);

// A field's text, up to its first NUL or the field's end.
std::string FieldText(std::span<const uint8_t> data, size_t at, size_t size = kFieldSize);
// Stores text in a field, cut to leave room for the NUL, the rest zero-filled.
void PutFieldText(std::span<uint8_t> data, size_t at, std::string_view text, size_t size = kFieldSize);

uint64_t U64(std::span<const uint8_t> bytes, size_t at);
void PutU64(std::span<uint8_t> bytes, size_t at, uint64_t value);

}  // namespace marvo::relay
