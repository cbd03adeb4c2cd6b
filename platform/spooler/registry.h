#pragma once
// The registry: hives of keys holding typed values. Each hive is one SQLite database below
// KnownFolder(Folder::Registry): "machine.db" for HKEY_LOCAL_MACHINE (HKEY_CLASSES_ROOT is its
// "SOFTWARE\Classes" key) and "user-<uid>.db" for the calling user's HKEY_CURRENT_USER. Key paths
// are back-slashed ("SOFTWARE\Olvane\Marvo"); key and value names compare without case and keep
// the case they were created with. Values enumerate in the order they were first written. Every
// change is one transaction, so any number of processes and threads may read and write at once.
// As on Windows, only an administrator (platform/spooler/identity.h) changes the machine hive:
// others get ERROR_ACCESS_DENIED when they open a machine key with write access or change it.
//
// Two views of the same store: the Windows-shaped calls the modules use (global namespace; they
// return ERROR_SUCCESS or an error code, as the platform's do) and a C++ view (marvo::registry).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/last_error.h"

// ---- Windows-shaped calls ------------------------------------------------------------------

using HKEY = struct RegistryKeyHandle*;

// The predefined keys: usable as the parent of every call, never closed.
extern const HKEY HKEY_CLASSES_ROOT;
extern const HKEY HKEY_CURRENT_USER;
extern const HKEY HKEY_LOCAL_MACHINE;

// Value types.
constexpr uint32_t REG_NONE = 0;
constexpr uint32_t REG_SZ = 1;            // UTF-16 text with its terminating zero
constexpr uint32_t REG_EXPAND_SZ = 2;     // stored like REG_SZ; nothing is expanded
constexpr uint32_t REG_BINARY = 3;
constexpr uint32_t REG_DWORD = 4;         // 4 bytes, little-endian
constexpr uint32_t REG_MULTI_SZ = 7;      // zero-terminated UTF-16 strings, then one more zero

// Access rights of a key handle: reading needs KEY_QUERY_VALUE / KEY_ENUMERATE_SUB_KEYS, changing
// values KEY_SET_VALUE, creating subkeys KEY_CREATE_SUB_KEY (ERROR_ACCESS_DENIED otherwise).
constexpr uint32_t KEY_QUERY_VALUE = 0x0001;
constexpr uint32_t KEY_SET_VALUE = 0x0002;
constexpr uint32_t KEY_CREATE_SUB_KEY = 0x0004;
constexpr uint32_t KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr uint32_t KEY_NOTIFY = 0x0010;
constexpr uint32_t KEY_READ = 0x20019;
constexpr uint32_t KEY_WRITE = 0x20006;
constexpr uint32_t KEY_ALL_ACCESS = 0xF003F;

// What RegCreateKeyExW did.
constexpr uint32_t REG_CREATED_NEW_KEY = 1;
constexpr uint32_t REG_OPENED_EXISTING_KEY = 2;

// Creates the key (and any missing keys above it) or opens it when it exists. subKey may be null
// or empty for the parent itself.
uint32_t RegCreateKeyExW(HKEY parent, const char16_t* subKey, uint32_t access, HKEY* result,
                         uint32_t* disposition);
// Opens an existing key (ERROR_FILE_NOT_FOUND when missing). options is unused (0).
uint32_t RegOpenKeyExW(HKEY parent, const char16_t* subKey, uint32_t options, uint32_t access, HKEY* result);
uint32_t RegCloseKey(HKEY key);

// Sets a value (a null name is the key's unnamed default value).
uint32_t RegSetValueExW(HKEY key, const char16_t* valueName, uint32_t type, const void* data, uint32_t size);
// Reads a value. type, data and size may each be null. With data: size is the buffer's byte count
// on entry and the value's byte count on return; a buffer too small gives ERROR_MORE_DATA (size
// tells what is needed). Without data: size receives the value's byte count.
uint32_t RegQueryValueExW(HKEY key, const char16_t* valueName, uint32_t* type, void* data, uint32_t* size);
uint32_t RegDeleteValueW(HKEY key, const char16_t* valueName);

// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED when it has some, as the platform does).
uint32_t RegDeleteKeyW(HKEY parent, const char16_t* subKey);
// Deletes a key with everything below it; a null or empty subKey empties the key itself.
uint32_t RegDeleteTreeW(HKEY parent, const char16_t* subKey);

// The index-th value: name (nameChars in: buffer size in characters, out: length without the
// zero), type, data and size as in RegQueryValueExW. ERROR_NO_MORE_ITEMS past the end.
uint32_t RegEnumValueW(HKEY key, uint32_t index, char16_t* name, uint32_t* nameChars, uint32_t* type,
                       void* data, uint32_t* size);
// The index-th subkey's name, in name order.
uint32_t RegEnumKeyExW(HKEY key, uint32_t index, char16_t* name, uint32_t* nameChars);

// ---- C++ view --------------------------------------------------------------------------------

namespace marvo::registry {

enum class Hive { Machine, User };

struct Value {
  uint32_t type = REG_NONE;
  std::vector<uint8_t> data;
};

struct NamedValue {
  std::u16string name;
  Value value;
};

// Helpers to build and read typed values.
Value StringValue(std::u16string_view text);                  // REG_SZ with its terminating zero
Value DwordValue(uint32_t number);                            // REG_DWORD
Value BinaryValue(std::span<const uint8_t> bytes);            // REG_BINARY
Value MultiStringValue(const std::vector<std::u16string>& texts);  // REG_MULTI_SZ
// The text of a REG_SZ / REG_EXPAND_SZ value (up to its first zero); nothing for other types.
std::optional<std::u16string> AsString(const Value& value);
// The number of a REG_DWORD value of 4 bytes; nothing otherwise.
std::optional<uint32_t> AsDword(const Value& value);
std::optional<std::vector<std::u16string>> AsMultiString(const Value& value);

// Each call returns ERROR_SUCCESS or the error, like the Windows-shaped calls; paths are below the
// hive's root, and the user hive is the calling identity's.
uint32_t CreateKey(Hive hive, std::u16string_view path);
bool KeyExists(Hive hive, std::u16string_view path);
uint32_t DeleteTree(Hive hive, std::u16string_view path);
// Sets a value, creating its key (and the keys above it) when missing.
uint32_t SetValue(Hive hive, std::u16string_view path, std::u16string_view name, const Value& value);
// ERROR_FILE_NOT_FOUND when the key or the value is missing.
uint32_t QueryValue(Hive hive, std::u16string_view path, std::u16string_view name, Value& value);
uint32_t DeleteValue(Hive hive, std::u16string_view path, std::u16string_view name);
// The key's values in enumeration order / its subkeys' names in name order.
uint32_t ListValues(Hive hive, std::u16string_view path, std::vector<NamedValue>& values);
uint32_t ListSubkeys(Hive hive, std::u16string_view path, std::vector<std::u16string>& names);

}  // namespace marvo::registry
