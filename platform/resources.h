#pragma once
// Resource libraries: shared libraries that hold a string table and pictures under numeric
// identifiers, loaded at run time from the file they are installed as; a module that cannot load one
// goes on without the texts it holds.
//
// A resource library exports, with C linkage, `MarvoResourceString` (of type `ResourceStringEntry`):
// the zero-terminated UTF-16 text of an identifier, or null when it holds none. A library with
// pictures also exports `MarvoResourceBitmap` (of type `ResourceBitmapEntry`): the PNG bytes of a
// picture and their count, or null when it holds none.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

extern "C" {
using ResourceStringEntry = const char16_t* (*)(uint32_t id);
using ResourceBitmapEntry = const uint8_t* (*)(uint32_t id, size_t* size);
}

namespace marvo::platform {

inline constexpr const char* kResourceStringEntryName = "MarvoResourceString";
inline constexpr const char* kResourceBitmapEntryName = "MarvoResourceBitmap";

class ResourceLibrary {
 public:
  // Loads the library `file`. Nothing, with the last error set, when the file is missing
  // (ERROR_MOD_NOT_FOUND), cannot be loaded (ERROR_BAD_EXE_FORMAT) or holds no string table
  // (ERROR_RESOURCE_DATA_NOT_FOUND).
  static std::optional<ResourceLibrary> Load(const std::filesystem::path& file);

  // The text of string `id` cut to `size` - 1 characters, as it would fit a buffer of `size`
  // characters with its terminator. Nothing, with ERROR_RESOURCE_NAME_NOT_FOUND, when the library
  // holds no such string.
  std::optional<std::u16string> String(uint32_t id, size_t size) const;
  // The same into a fixed buffer, always zero-terminated when it has room: the count of characters
  // copied; 0 and an empty text when there is no such string.
  size_t LoadString(uint32_t id, std::span<char16_t> out) const;
  // The PNG bytes of bitmap `id`, valid while the library is loaded. Nothing, with
  // ERROR_RESOURCE_NAME_NOT_FOUND, when the library holds no such bitmap.
  std::optional<std::span<const uint8_t>> Bitmap(uint32_t id) const;

 private:
  struct Closer {
    void operator()(void* handle) const;
  };
  ResourceLibrary(void* handle, ResourceStringEntry strings, ResourceBitmapEntry bitmaps);

  std::unique_ptr<void, Closer> handle_;
  ResourceStringEntry strings_ = nullptr;
  ResourceBitmapEntry bitmaps_ = nullptr;  // null for a library without pictures
};

}  // namespace marvo::platform
