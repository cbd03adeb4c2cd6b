// The C++ view of the registry and the typed-value helpers.
#include "platform/spooler/registry.h"

#include "base/le.h"
#include "platform/spooler/key_store.h"

namespace marvo::registry {
namespace {

// Writes each unit low byte first, then one zero unit as terminator: u"Ab" gives 41 00 62 00 00
// 00.
void AppendText(std::vector<uint8_t>& bytes, std::u16string_view text) {
  for (char16_t c : text) {
    bytes.push_back(static_cast<uint8_t>(c));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
}

// The UTF-16 units of a value's data (a trailing odd byte is not a unit).
std::u16string Units(const std::vector<uint8_t>& data) {
  // The byte count is rounded down, so 5 bytes give 2 units and the fifth byte is ignored.
  std::u16string units(data.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(le::U16(data, 2 * i));
  return units;
}

}  // namespace

Value StringValue(std::u16string_view text) {
  // An empty text still yields two zero bytes, the terminator alone.
  Value value{REG_SZ, {}};
  AppendText(value.data, text);
  return value;
}

Value DwordValue(uint32_t number) {
  Value value{REG_DWORD, std::vector<uint8_t>(4)};
  le::PutU32(value.data, 0, number);
  return value;
}

Value BinaryValue(std::span<const uint8_t> bytes) { return Value{REG_BINARY, {bytes.begin(), bytes.end()}}; }

Value MultiStringValue(const std::vector<std::u16string>& texts) {
  // Each text keeps its own zero unit and the final pair ends the list, so an empty list is just
  // 00 00; AsMultiString stops at a string that begins with zero, so an empty text inside the list
  // ends it when read back.
  Value value{REG_MULTI_SZ, {}};
  for (const auto& text : texts) AppendText(value.data, text);
  value.data.push_back(0);
  value.data.push_back(0);
  return value;
}

std::optional<std::u16string> AsString(const Value& value) {
  if (value.type != REG_SZ && value.type != REG_EXPAND_SZ) return std::nullopt;
  std::u16string text = Units(value.data);
  // find gives npos when there is no zero and min then keeps every unit; otherwise the text stops
  // at its first zero, so units "A\0B" read as "A".
  text.resize(std::min(text.size(), text.find(u'\0')));
  return text;
}

std::optional<uint32_t> AsDword(const Value& value) {
  // A REG_DWORD of any length other than four answers nothing, which KeyValues::Number reads as 0.
  if (value.type != REG_DWORD || value.data.size() != 4) return std::nullopt;
  return le::U32(value.data, 0);
}

std::optional<std::vector<std::u16string>> AsMultiString(const Value& value) {
  if (value.type != REG_MULTI_SZ) return std::nullopt;
  std::vector<std::u16string> texts;
  const std::u16string units = Units(value.data);
  size_t start = 0;
  // The loop ends at the last unit or at a zero where a string would begin; end falls back to the
  // unit count when the last string lacks its zero. Units "ab\0c\0\0" give "ab" (start 0, end 2),
  // then "c" (start 3, end 4), then stop at the zero at 5.
  while (start < units.size() && units[start] != u'\0') {
    const size_t end = std::min(units.size(), units.find(u'\0', start));
    texts.emplace_back(units.substr(start, end - start));
    start = end + 1;
  }
  return texts;
}

uint32_t CreateKey(Hive hive, std::u16string_view path) {
  return WriteStore(hive, [&](KeyStore& store) {
    store.Create(path);
    return ERROR_SUCCESS;
  });
}

bool KeyExists(Hive hive, std::u16string_view path) {
  bool exists = false;
  // ReadStore's status is dropped: when the store cannot be read, exists keeps false and the key
  // reads as missing.
  ReadStore(hive, [&](KeyStore& store) {
    exists = store.Find(path).has_value();
    return ERROR_SUCCESS;
  });
  return exists;
}

uint32_t DeleteTree(Hive hive, std::u16string_view path) {
  return WriteStore(hive, [&](KeyStore& store) { return store.DeleteTree(path, false); });
}

uint32_t SetValue(Hive hive, std::u16string_view path, std::u16string_view name, const Value& value) {
  return WriteStore(hive, [&](KeyStore& store) {
    // Create adds any missing keys above path and gives the id, and the value is set within the
    // same WriteStore call.
    store.SetValue(store.Create(path), name, value);
    return ERROR_SUCCESS;
  });
}

uint32_t QueryValue(Hive hive, std::u16string_view path, std::u16string_view name, Value& value) {
  return ReadStore(hive, [&](KeyStore& store) { return store.QueryValueAt(path, name, value); });
}

uint32_t DeleteValue(Hive hive, std::u16string_view path, std::u16string_view name) {
  return WriteStore(hive, [&](KeyStore& store) { return store.DeleteValueAt(path, name); });
}

uint32_t ListValues(Hive hive, std::u16string_view path, std::vector<NamedValue>& values) {
  return ReadStore(hive, [&](KeyStore& store) { return store.ValuesAt(path, values); });
}

uint32_t ListSubkeys(Hive hive, std::u16string_view path, std::vector<std::u16string>& names) {
  return ReadStore(hive, [&](KeyStore& store) {
    const auto key = store.Find(path);
    // A missing key is an error; an existing key without subkeys succeeds with names replaced by
    // what Subkeys returns.
    if (!key) return ERROR_FILE_NOT_FOUND;
    names = store.Subkeys(*key);
    return ERROR_SUCCESS;
  });
}

}  // namespace marvo::registry
