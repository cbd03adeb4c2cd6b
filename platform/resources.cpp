/*
 * Load checks that the path names a regular file, opens it with dlopen and looks up the two
 * exported entry points: the string entry is required, the bitmap entry is optional. The resulting
 * ResourceLibrary owns the handle through a unique_ptr whose Closer calls dlclose. String,
 * LoadString and Bitmap call straight through the stored entry points, and each miss sets the last
 * error. Bitmap spans point into the loaded library, so they stay valid only while handle_ is
 * open.
 */
#include "resources.h"

#include <dlfcn.h>

#include <algorithm>
#include <system_error>

#include "base/last_error.h"
#include "base/utf16.h"

namespace marvo::platform {
namespace fs = std::filesystem;

void ResourceLibrary::Closer::operator()(void* handle) const { dlclose(handle); }

ResourceLibrary::ResourceLibrary(void* handle, ResourceStringEntry strings, ResourceBitmapEntry bitmaps)
    : handle_(handle), strings_(strings), bitmaps_(bitmaps) {}

std::optional<ResourceLibrary> ResourceLibrary::Load(const fs::path& file) {
  std::error_code error;
  if (!fs::is_regular_file(file, error)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return std::nullopt;
  }
  // RTLD_NOW resolves every symbol at load, so a library with unresolved references fails here
  // instead of on a later call.
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return std::nullopt;
  }
  auto strings = reinterpret_cast<ResourceStringEntry>(dlsym(handle, kResourceStringEntryName));
  if (!strings) {
    // No ResourceLibrary owns the handle yet, so it must be closed here or it leaks.
    dlclose(handle);
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return std::nullopt;
  }
  // The bitmap entry may be null; Bitmap checks for that before calling it.
  auto bitmaps = reinterpret_cast<ResourceBitmapEntry>(dlsym(handle, kResourceBitmapEntryName));
  return ResourceLibrary(handle, strings, bitmaps);
}

std::optional<std::u16string> ResourceLibrary::String(uint32_t id, size_t size) const {
  const char16_t* text = strings_(id);
  if (!text) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return std::nullopt;
  }
  const std::u16string_view view(text);
  // For example, size 4 with text "Hello" gives "Hel", and size 0 gives an empty text.
  return std::u16string(view.substr(0, size == 0 ? 0 : size - 1));
}

size_t ResourceLibrary::LoadString(uint32_t id, std::span<char16_t> out) const {
  if (out.empty()) return 0;
  // A missing string becomes empty, so the return value is 0 in that case.
  const std::u16string text = String(id, out.size()).value_or(u"");
  SetFixedText(out, text);
  return text.size();
}

std::optional<std::span<const uint8_t>> ResourceLibrary::Bitmap(uint32_t id) const {
  size_t size = 0;
  const uint8_t* png = bitmaps_ ? bitmaps_(id, &size) : nullptr;
  // A null pointer and a zero count both count as no such bitmap.
  if (!png || size == 0) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return std::nullopt;
  }
  return std::span<const uint8_t>(png, size);
}

}  // namespace marvo::platform
