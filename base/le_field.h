#pragma once
// Field types for records with a fixed little-endian byte layout. Each field stores its bytes
// (alignment 1, no padding), so a record built from them is exactly its byte layout on any host and
// can be copied to and from a byte buffer as it stands, while code reads and writes the fields as
// ordinary numbers and strings.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace marvo {

template <typename T>
struct LeField {
  static_assert(std::is_integral_v<T>);
  std::array<uint8_t, sizeof(T)> bytes;

  constexpr operator T() const {
    std::make_unsigned_t<T> v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<std::make_unsigned_t<T>>(bytes[i]) << (8 * i);
    return static_cast<T>(v);
  }
  constexpr LeField& operator=(T value) {
    const auto v = static_cast<std::make_unsigned_t<T>>(value);
    for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(v >> (8 * i));
    return *this;
  }
  constexpr LeField& operator|=(T mask) { return *this = static_cast<T>(T(*this) | mask); }
  constexpr LeField& operator&=(T mask) { return *this = static_cast<T>(T(*this) & mask); }
};

using LeU16 = LeField<uint16_t>;
using LeI16 = LeField<int16_t>;
using LeU32 = LeField<uint32_t>;
using LeI32 = LeField<int32_t>;

// A fixed array of N UTF-16 code units, zero-terminated inside the array.
template <size_t N>
struct LeText {
  std::array<LeU16, N> units;

  // The text up to the first zero (or the whole array when it holds no zero).
  std::u16string Text() const {
    std::u16string out;
    for (const LeU16& u : units) {
      if (u == 0) break;
      out += static_cast<char16_t>(uint16_t(u));
    }
    return out;
  }
  // Stores text cut to N - 1 units and zero-fills the rest.
  void Set(std::u16string_view text) {
    const size_t n = text.size() < N ? text.size() : N - 1;
    for (size_t i = 0; i < N; ++i) units[i] = i < n ? static_cast<uint16_t>(text[i]) : 0;
  }
};

// The bytes of a record made of these fields.
template <typename Record>
std::span<uint8_t, sizeof(Record)> BytesOf(Record& record) {
  static_assert(std::is_trivially_copyable_v<Record> && alignof(Record) == 1);
  return std::span<uint8_t, sizeof(Record)>(reinterpret_cast<uint8_t*>(&record), sizeof(Record));
}
template <typename Record>
std::span<const uint8_t, sizeof(Record)> BytesOf(const Record& record) {
  static_assert(std::is_trivially_copyable_v<Record> && alignof(Record) == 1);
  return std::span<const uint8_t, sizeof(Record)>(reinterpret_cast<const uint8_t*>(&record), sizeof(Record));
}

}  // namespace marvo
