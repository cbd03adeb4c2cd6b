#pragma once
// The registry's storage: keys and typed values of one hive, inside one transaction of the hive's
// database. The registry calls and the spooler's printer records are both built on it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/spooler/registry.h"
#include "platform/spooler/sqlite_db.h"

namespace marvo::registry {

// A hive's database as one caller sees it.
struct HiveRef {
  Hive hive = Hive::Machine;
  std::shared_ptr<sqlite::Database> db;
};

// Opens the hive's database for the calling identity (the user hive is the caller's own).
uint32_t OpenHive(Hive hive, HiveRef& ref);

// Joins two key paths ("A\B" + "C" = "A\B\C"). The result is checked by the store.
std::u16string JoinPath(std::u16string_view base, std::u16string_view sub);

// Key paths are back-slashed names below the hive's root (the root is ""). A path with an empty
// name in it (a leading or doubled back-slash) is ERROR_BAD_PATHNAME; a name longer than 255
// characters ERROR_INVALID_PARAMETER.
class KeyStore {
 public:
  explicit KeyStore(sqlite::Database& db) : db_(db) {}

  // The key's id, or nothing when it is missing.
  std::optional<int64_t> Find(std::u16string_view path);
  // The key's id, creating it and the keys above it as needed.
  int64_t Create(std::u16string_view path, bool* created = nullptr);
  // Deletes a key without subkeys (ERROR_ACCESS_DENIED with subkeys or for the root).
  uint32_t Delete(std::u16string_view path);
  // Deletes the key and everything below it; keepKey empties the key but leaves it in place.
  uint32_t DeleteTree(std::u16string_view path, bool keepKey);

  void SetValue(int64_t key, std::u16string_view name, const Value& value);
  std::optional<Value> QueryValue(int64_t key, std::u16string_view name);
  bool DeleteValue(int64_t key, std::u16string_view name);
  std::vector<NamedValue> Values(int64_t key);
  std::vector<std::u16string> Subkeys(int64_t key);
  // The key's own name (the last name of its path) as it was created.
  std::u16string KeyName(int64_t key);

  // The same by key path, answering ERROR_FILE_NOT_FOUND for a missing key or value.
  uint32_t QueryValueAt(std::u16string_view path, std::u16string_view name, Value& value);
  uint32_t DeleteValueAt(std::u16string_view path, std::u16string_view name);
  uint32_t ValuesAt(std::u16string_view path, std::vector<NamedValue>& values);

 private:
  sqlite::Database& db_;
};

// Runs work on a hive's store in one transaction. Writes to the machine hive need a print
// administrator (ERROR_ACCESS_DENIED); a write commits only when work returns ERROR_SUCCESS.
using StoreWork = std::function<uint32_t(KeyStore&)>;
uint32_t ReadStore(const HiveRef& hive, const StoreWork& work);
uint32_t WriteStore(const HiveRef& hive, const StoreWork& work);
// The same on the calling identity's hive.
uint32_t ReadStore(Hive hive, const StoreWork& work);
uint32_t WriteStore(Hive hive, const StoreWork& work);

// Whether the calling identity may change the hive.
bool MayWrite(Hive hive);

}  // namespace marvo::registry
