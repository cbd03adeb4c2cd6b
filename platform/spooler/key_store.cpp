/*
 * Keeps a registry hive in two SQLite tables: keys are looked up by their whole case-folded path,
 * and values by key id plus case-folded name. OpenHive keeps one shared connection per database
 * file in each process. ReadStore and WriteStore take or open a hive, wrap a KeyStore around its
 * connection for the length of one transaction, and run the caller's work on it. The path helpers
 * throw PathError, and Guarded turns it into the work's return code. Writes are refused by
 * MayWrite before any transaction is begun.
 */
#include "platform/spooler/key_store.h"

#include <unistd.h>

#include <map>
#include <mutex>

#include "base/utf16.h"
#include "platform/known_folders.h"
#include "platform/spooler/identity.h"
#include "platform/spooler/job_store.h"

namespace marvo::registry {
namespace {

// Thrown by the store for a path it cannot take; turned into the error code by ReadStore/WriteStore.
struct PathError {
  uint32_t code;
};

// Counted in UTF-16 code units, since SplitPath compares it with the size of a u16string_view.
constexpr size_t kMaxKeyNameLength = 255;
// The root row that the last schema statement inserts with an empty name and fold. Create starts
// its walk here, Delete refuses it and DeleteTree only empties it.
constexpr int64_t kRootKey = 1;

// The tables of a hive. The spooler's own tables go into the machine hive beside these.
constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS keys("
    " id INTEGER PRIMARY KEY,"
    " parent INTEGER REFERENCES keys(id) ON DELETE CASCADE,"
    " name TEXT NOT NULL,"
    " fold TEXT NOT NULL UNIQUE)",  // the whole path, case-folded
    "CREATE INDEX IF NOT EXISTS keys_by_parent ON keys(parent)",
    "CREATE TABLE IF NOT EXISTS key_values("
    " key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,"
    " name TEXT NOT NULL,"
    " fold TEXT NOT NULL,"
    " type INTEGER NOT NULL,"
    " data BLOB NOT NULL,"
    " UNIQUE(key, fold))",
    "INSERT OR IGNORE INTO keys(id, parent, name, fold) VALUES(1, NULL, '', '')",
};

// Names compare without case as EqualsNoCase does: ASCII and Latin-1 letters fold to upper case.
std::string Folded(std::u16string_view text) {
  // Only a-z and 0xE0-0xFE, leaving out 0xF7, are moved down by 32, so 'a' becomes 'A' and 0xE9
  // becomes 0xC9. Every other unit, 0xFF included, passes through unchanged.
  std::u16string folded(text);
  for (char16_t& c : folded) {
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) c -= 32;
  }
  // UTF-8 because the fold columns are TEXT and are matched as exact strings.
  return Utf16ToUtf8(folded);
}

// The names of a path; a single trailing back-slash is allowed.
std::vector<std::u16string_view> SplitPath(std::u16string_view path) {
  std::vector<std::u16string_view> names;
  // An empty path names the root. It gives no names, which FoldedPath turns into "", the root
  // row's fold.
  if (path.empty()) return names;
  // Only one back-slash is dropped: "A\\" keeps "A\", whose last name is empty and throws.
  if (path.back() == u'\\') path.remove_suffix(1);
  size_t start = 0;
  while (true) {
    const size_t end = path.find(u'\\', start);
    // With npos, substr takes the rest. For "Printers\HP", the first pass has start 0 and end 8,
    // giving "Printers"; the second has start 9 and end npos, giving "HP".
    const std::u16string_view name = path.substr(start, end == std::u16string_view::npos ? end : end - start);
    if (name.empty()) throw PathError{ERROR_BAD_PATHNAME};
    if (name.size() > kMaxKeyNameLength) throw PathError{ERROR_INVALID_PARAMETER};
    names.push_back(name);
    if (end == std::u16string_view::npos) return names;
    start = end + 1;
  }
}

// Joins the first count names, folded. Create passes 1..n to look up each ancestor, and Find
// passes all of them; {"Printers","hp"} with count 2 gives "PRINTERS\HP".
std::string FoldedPath(const std::vector<std::u16string_view>& names, size_t count) {
  std::string fold;
  for (size_t i = 0; i < count; ++i) {
    if (i) fold += '\\';
    fold += Folded(names[i]);
  }
  return fold;
}

// The machine hive holds the spooler's job queue beside the registry's tables.
std::vector<const char*> SchemaOf(Hive hive) {
  // In the machine hive, the job tables are appended so that one database file holds both.
  std::vector<const char*> schema(std::begin(kSchema), std::end(kSchema));
  if (hive == Hive::Machine) schema.insert(schema.end(), std::begin(spooler::kJobSchema), std::end(spooler::kJobSchema));
  return schema;
}

std::filesystem::path HiveFile(Hive hive) {
  const auto folder = platform::KnownFolder(platform::Folder::Registry);
  if (hive == Hive::Machine) return folder / "machine.db";
  // Each identity gets its own file, named by uid, e.g. "user-1000.db"; the machine file is
  // shared.
  return folder / ("user-" + std::to_string(platform::CallerIdentity().uid) + ".db");
}

// Only PathError is caught; any other exception leaves through the transaction call.
uint32_t Guarded(KeyStore& store, const StoreWork& work) {
  try {
    return work(store);
  } catch (const PathError& e) {
    return e.code;
  }
}

}  // namespace

uint32_t OpenHive(Hive hive, HiveRef& ref) {
  // One connection per database file and process. A child made by fork must not use (nor close)
  // its parent's connections, so it leaves them behind and opens its own.
  static std::mutex mutex;
  static pid_t owner = getpid();
  // Held through a pointer so that a child can replace it without touching the inherited map.
  static auto* open = new std::map<std::filesystem::path, std::shared_ptr<sqlite::Database>>();
  // Worked out before taking the lock; it depends on the caller's uid, so different callers in one
  // process reach different user files.
  const auto file = HiveFile(hive);
  std::lock_guard lock(mutex);
  if (owner != getpid()) {
    // The inherited map is left allocated rather than cleared, so none of its shared pointers is
    // released in the child.
    open = new std::map<std::filesystem::path, std::shared_ptr<sqlite::Database>>();
    owner = getpid();
  }
  // operator[] inserts an empty pointer for a new file. On a failed open the entry is erased
  // below, so the next call tries again instead of finding null.
  auto& db = (*open)[file];
  if (!db) {
    uint32_t error = ERROR_SUCCESS;
    // The mode is 0644 for the shared machine file and 0600 for a user's file.
    db = sqlite::Database::Open(file, SchemaOf(hive), hive == Hive::Machine ? 0644 : 0600, error);
    if (!db) {
      open->erase(file);
      return error;
    }
  }
  // The ref shares ownership, so the connection outlives the map entry for as long as the ref is
  // held.
  ref = HiveRef{hive, db};
  return ERROR_SUCCESS;
}

std::u16string JoinPath(std::u16string_view base, std::u16string_view sub) {
  // An empty base is the root, so "" with "A" gives "A" and not "\A", which SplitPath would
  // reject.
  if (base.empty()) return std::u16string(sub);
  if (sub.empty()) return std::u16string(base);
  std::u16string path(base);
  path += u'\\';
  path += sub;
  return path;
}

// A single lookup on the UNIQUE fold column with no walk of parents. "printers\hp" finds the key
// created as "Printers\HP", and "" finds the root.
std::optional<int64_t> KeyStore::Find(std::u16string_view path) {
  const auto names = SplitPath(path);
  auto query = db_.Prepare("SELECT id FROM keys WHERE fold = ?");
  query.Bind(1, FoldedPath(names, names.size()));
  if (!query.Step()) return std::nullopt;
  return query.Int(0);
}

// Walks the path's prefixes from the top, inserting each one that is missing under the id found or
// made one level up. For "A\B" where only A exists, with id 5, B is inserted with parent 5 and
// *created becomes true. An empty path returns the root with *created false.
int64_t KeyStore::Create(std::u16string_view path, bool* created) {
  const auto names = SplitPath(path);
  if (created) *created = false;
  int64_t parent = kRootKey;
  for (size_t depth = 1; depth <= names.size(); ++depth) {
    const std::string fold = FoldedPath(names, depth);
    auto find = db_.Prepare("SELECT id FROM keys WHERE fold = ?");
    find.Bind(1, fold);
    if (find.Step()) {
      parent = find.Int(0);
      continue;
    }
    auto insert = db_.Prepare("INSERT INTO keys(parent, name, fold) VALUES(?, ?, ?)");
    insert.Bind(1, parent).Bind(2, Utf16ToUtf8(names[depth - 1])).Bind(3, fold).Run();
    // The new row's id becomes the parent for the next depth.
    parent = db_.LastInsertId();
    if (created) *created = true;
  }
  return parent;
}

uint32_t KeyStore::Delete(std::u16string_view path) {
  const auto key = Find(path);
  if (!key) return ERROR_FILE_NOT_FOUND;
  if (*key == kRootKey) return ERROR_ACCESS_DENIED;
  auto children = db_.Prepare("SELECT 1 FROM keys WHERE parent = ? LIMIT 1");
  children.Bind(1, *key);
  // Any child row is enough to refuse the deletion.
  if (children.Step()) return ERROR_ACCESS_DENIED;
  db_.Prepare("DELETE FROM keys WHERE id = ?").Bind(1, *key).Run();
  return ERROR_SUCCESS;
}

uint32_t KeyStore::DeleteTree(std::u16string_view path, bool keepKey) {
  const auto key = Find(path);
  if (!key) return ERROR_FILE_NOT_FOUND;
  // Subkeys and values go with their key (ON DELETE CASCADE).
  if (keepKey || *key == kRootKey) {
    db_.Prepare("DELETE FROM keys WHERE parent = ?").Bind(1, *key).Run();
    // The key's own values go explicitly here, because its row stays and no cascade fires for
    // them.
    db_.Prepare("DELETE FROM key_values WHERE key = ?").Bind(1, *key).Run();
  } else {
    db_.Prepare("DELETE FROM keys WHERE id = ?").Bind(1, *key).Run();
  }
  return ERROR_SUCCESS;
}

void KeyStore::SetValue(int64_t key, std::u16string_view name, const Value& value) {
  // An existing value keeps its name and its place in the enumeration order.
  auto upsert = db_.Prepare(
      "INSERT INTO key_values(key, name, fold, type, data) VALUES(?, ?, ?, ?, ?) "
      "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
  // Because the conflict is on fold, setting "PORT" after "Port" updates the same row, which is
  // still listed as "Port".
  upsert.Bind(1, key).Bind(2, Utf16ToUtf8(name)).Bind(3, Folded(name)).Bind(4, int64_t{value.type});
  upsert.Bind(5, std::span<const uint8_t>(value.data)).Run();
}

std::optional<Value> KeyStore::QueryValue(int64_t key, std::u16string_view name) {
  auto query = db_.Prepare("SELECT type, data FROM key_values WHERE key = ? AND fold = ?");
  query.Bind(1, key).Bind(2, Folded(name));
  if (!query.Step()) return std::nullopt;
  return Value{static_cast<uint32_t>(query.Int(0)), query.Blob(1)};
}

bool KeyStore::DeleteValue(int64_t key, std::u16string_view name) {
  db_.Prepare("DELETE FROM key_values WHERE key = ? AND fold = ?").Bind(1, key).Bind(2, Folded(name)).Run();
  // Changes reports the rows removed by the last statement; 0 means no value had that folded name.
  return db_.Changes() > 0;
}

std::vector<NamedValue> KeyStore::Values(int64_t key) {
  std::vector<NamedValue> values;
  // rowid keeps insertion order, because the upsert updates the existing row in place.
  auto query = db_.Prepare("SELECT name, type, data FROM key_values WHERE key = ? ORDER BY rowid");
  query.Bind(1, key);
  while (query.Step()) {
    values.push_back({Utf8ToUtf16(query.Text(0)), Value{static_cast<uint32_t>(query.Int(1)), query.Blob(2)}});
  }
  return values;
}

std::vector<std::u16string> KeyStore::Subkeys(int64_t key) {
  std::vector<std::u16string> names;
  // Siblings share the same folded prefix, so ordering by fold orders them by folded name.
  auto query = db_.Prepare("SELECT name FROM keys WHERE parent = ? ORDER BY fold");
  query.Bind(1, key);
  while (query.Step()) names.push_back(Utf8ToUtf16(query.Text(0)));
  return names;
}

std::u16string KeyStore::KeyName(int64_t key) {
  auto query = db_.Prepare("SELECT name FROM keys WHERE id = ?");
  query.Bind(1, key);
  // A missing key gives "", the same as the root's name.
  return query.Step() ? Utf8ToUtf16(query.Text(0)) : std::u16string();
}

uint32_t KeyStore::QueryValueAt(std::u16string_view path, std::u16string_view name, Value& value) {
  const auto key = Find(path);
  // A missing key and a missing value both end as ERROR_FILE_NOT_FOUND.
  auto found = key ? QueryValue(*key, name) : std::nullopt;
  if (!found) return ERROR_FILE_NOT_FOUND;
  value = std::move(*found);
  return ERROR_SUCCESS;
}

uint32_t KeyStore::DeleteValueAt(std::u16string_view path, std::u16string_view name) {
  const auto key = Find(path);
  return key && DeleteValue(*key, name) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

uint32_t KeyStore::ValuesAt(std::u16string_view path, std::vector<NamedValue>& values) {
  const auto key = Find(path);
  if (!key) return ERROR_FILE_NOT_FOUND;
  // A key with no values succeeds with an empty vector.
  values = Values(*key);
  return ERROR_SUCCESS;
}

bool MayWrite(Hive hive) {
  // A user hive is the caller's own file, so any caller may write it.
  return hive == Hive::User || platform::IsPrintAdministrator(platform::CallerIdentity());
}

uint32_t ReadStore(const HiveRef& hive, const StoreWork& work) {
  // The KeyStore lives only for the callback and holds a reference to the transaction's
  // connection.
  return hive.db->Read([&](sqlite::Database& db) {
    KeyStore store(db);
    return Guarded(store, work);
  });
}

uint32_t WriteStore(const HiveRef& hive, const StoreWork& work) {
  // Checked again here for callers that already hold a HiveRef.
  if (!MayWrite(hive.hive)) return ERROR_ACCESS_DENIED;
  return hive.db->Write([&](sqlite::Database& db) {
    KeyStore store(db);
    return Guarded(store, work);
  });
}

uint32_t ReadStore(Hive hive, const StoreWork& work) {
  HiveRef ref;
  const uint32_t opened = OpenHive(hive, ref);
  return opened != ERROR_SUCCESS ? opened : ReadStore(ref, work);
}

uint32_t WriteStore(Hive hive, const StoreWork& work) {
  // Checked before opening, so a refused caller never opens or creates the machine file.
  if (!MayWrite(hive)) return ERROR_ACCESS_DENIED;
  HiveRef ref;
  const uint32_t opened = OpenHive(hive, ref);
  return opened != ERROR_SUCCESS ? opened : WriteStore(ref, work);
}

}  // namespace marvo::registry
