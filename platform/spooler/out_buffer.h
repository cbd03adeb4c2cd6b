#pragma once
// Filling callers' buffers the way the Windows-shaped calls do: byte values with ERROR_MORE_DATA
// when they do not fit, and arrays of fixed records whose strings and byte blocks are stored after
// the records in the same buffer, with ERROR_INSUFFICIENT_BUFFER and the needed size otherwise.
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "base/last_error.h"

namespace marvo::spooler {

// Copies a value into data (when given) if it fits in capacity bytes; ERROR_MORE_DATA otherwise.
inline uint32_t CopyBytes(std::span<const uint8_t> value, void* data, uint32_t capacity) {
  if (value.size() > capacity) return ERROR_MORE_DATA;
  if (data && !value.empty()) std::memcpy(data, value.data(), value.size());
  return ERROR_SUCCESS;
}

// Places strings and blocks after the records. Without a buffer it only counts the bytes.
class Packer {
 public:
  Packer(uint8_t* buffer, size_t start) : buffer_(buffer), used_(start) {}

  // A zero-terminated copy of text; a null pointer while counting.
  char16_t* String(std::u16string_view text) {
    Align(alignof(char16_t));
    auto* at = buffer_ ? reinterpret_cast<char16_t*>(buffer_ + used_) : nullptr;
    if (at) {
      std::memcpy(at, text.data(), text.size() * sizeof(char16_t));
      at[text.size()] = u'\0';
    }
    used_ += (text.size() + 1) * sizeof(char16_t);
    return at;
  }
  // A string, or null for empty text (fields the platform leaves null when unset).
  char16_t* OptionalString(std::u16string_view text) { return text.empty() ? nullptr : String(text); }
  uint8_t* Bytes(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return nullptr;
    Align(alignof(uint64_t));
    uint8_t* at = buffer_ ? buffer_ + used_ : nullptr;
    if (at) std::memcpy(at, bytes.data(), bytes.size());
    used_ += bytes.size();
    return at;
  }
  size_t Used() const { return used_; }

 private:
  void Align(size_t alignment) { used_ = (used_ + alignment - 1) / alignment * alignment; }

  uint8_t* buffer_;
  size_t used_;
};

// Fills buffer with count records, fill(packer, index, record) writing each record and packing its
// strings. Fails with ERROR_INSUFFICIENT_BUFFER (and *needed) when the buffer is missing or small;
// no records need no buffer.
template <class Record, class Fill>
bool PackRecords(uint8_t* buffer, uint32_t size, uint32_t* needed, size_t count, Fill fill) {
  Packer counter(nullptr, count * sizeof(Record));
  for (size_t i = 0; i < count; ++i) {
    Record scratch{};
    fill(counter, i, scratch);
  }
  if (needed) *needed = static_cast<uint32_t>(counter.Used());
  if (counter.Used() > 0 && (!buffer || size < counter.Used())) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return false;
  }
  auto* records = reinterpret_cast<Record*>(buffer);
  Packer packer(buffer, count * sizeof(Record));
  for (size_t i = 0; i < count; ++i) {
    records[i] = Record{};
    fill(packer, i, records[i]);
  }
  return true;
}

}  // namespace marvo::spooler
