#pragma once
// Private profile (ini) files, read and written one key per call as the modules expect:
// sections and keys compare without case, spaces around names and values are ignored, a missing
// file, section or key reads as the caller's default. A file that starts with the UTF-16LE
// byte-order mark is a Unicode file and stays one; any other file is ANSI text, which on Linux
// means UTF-8. Every write is one locked read-modify-write that replaces the file atomically
// (temporary file, rename), so concurrent writers in any process neither tear the file nor lose
// each other's keys, and readers never see a half-written file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf16.h"

namespace marvo::profile {

// The value of section/key, or nothing when the file, section or key is missing.
std::optional<std::u16string> Read(const std::filesystem::path& file, std::u16string_view section,
                                   std::u16string_view key);
// The names of the sections, or of the keys of one section, in file order.
std::vector<std::u16string> SectionNames(const std::filesystem::path& file);
std::vector<std::u16string> KeyNames(const std::filesystem::path& file, std::u16string_view section);

// Sets section/key to value (a missing section is appended, a missing file created as ANSI);
// an absent value deletes the key. False, with the last error set, when the folder is missing or
// the file cannot be written.
bool Write(const std::filesystem::path& file, std::u16string_view section, std::u16string_view key,
           std::optional<std::u16string_view> value);
// Deletes a whole section.
bool DeleteSection(const std::filesystem::path& file, std::u16string_view section);

}  // namespace marvo::profile

// The Windows-shaped calls over the same files. Sizes count characters and include the
// terminator; results are cut to fit, as the platform does.
uint32_t GetPrivateProfileStringW(const char16_t* section, const char16_t* key, const char16_t* defaultText,
                                  char16_t* out, uint32_t size, const char16_t* file);
uint32_t GetPrivateProfileIntW(const char16_t* section, const char16_t* key, int32_t defaultValue,
                               const char16_t* file);
bool WritePrivateProfileStringW(const char16_t* section, const char16_t* key, const char16_t* value,
                                const char16_t* file);
uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* defaultText, char* out,
                                  uint32_t size, const char* file);
uint32_t GetPrivateProfileIntA(const char* section, const char* key, int32_t defaultValue, const char* file);
bool WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* file);
