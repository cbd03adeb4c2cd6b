// The Windows-shaped registry calls over the key store.
#include "platform/spooler/handle_table.h"
#include "platform/spooler/key_store.h"
#include "platform/spooler/out_buffer.h"
#include "platform/spooler/registry.h"

using marvo::registry::Hive;
using marvo::registry::HiveRef;
using marvo::registry::KeyStore;

// What an HKEY points to: the three predefined keys are static instances, every other handle lives
// in g_handles. path is relative to the hive's root and access is the mask the handle was opened
// with. hive stays unset for predefined keys; Resolve opens predefinedHive for them on each call,
// so HKEY_CURRENT_USER reaches the calling user's hive.
struct RegistryKeyHandle {
  HiveRef hive;  // unset for the predefined keys, whose hive depends on the caller
  Hive predefinedHive = Hive::Machine;
  std::u16string path;
  uint32_t access = 0;
};

namespace {

// The classes root is the machine hive's SOFTWARE\Classes key, so subkeys joined to it land there;
// KEY_ALL_ACCESS means OnKey's rights check never refuses a predefined key.
RegistryKeyHandle g_classesRoot{{}, Hive::Machine, u"SOFTWARE\\Classes", KEY_ALL_ACCESS};
RegistryKeyHandle g_currentUser{{}, Hive::User, u"", KEY_ALL_ACCESS};
RegistryKeyHandle g_localMachine{{}, Hive::Machine, u"", KEY_ALL_ACCESS};

// Asking for either right when opening or creating a key requires MayWrite on its hive.
constexpr uint32_t kWriteAccess = KEY_SET_VALUE | KEY_CREATE_SUB_KEY;

marvo::spooler::HandleTable<RegistryKeyHandle> g_handles;

bool IsPredefined(HKEY key) { return key == &g_classesRoot || key == &g_currentUser || key == &g_localMachine; }

// What a handle stands for: its hive (opened for the caller), key path and access rights.
uint32_t Resolve(HKEY key, RegistryKeyHandle& out) {
  // A predefined key is copied and its hive opened now, for the current caller; an OpenHive
  // failure is returned as is.
  if (IsPredefined(key)) {
    out = *key;
    return marvo::registry::OpenHive(key->predefinedHive, out.hive);
  }
  auto live = g_handles.Get(key);
  // A handle the table does not hold answers ERROR_INVALID_HANDLE.
  if (!live) return ERROR_INVALID_HANDLE;
  out = std::move(*live);
  return ERROR_SUCCESS;
}

// Null becomes an empty view, so a null subKey names the parent key itself and a null value name
// the default value.
std::u16string_view View(const char16_t* text) { return text ? std::u16string_view(text) : std::u16string_view(); }

HKEY NewHandle(RegistryKeyHandle handle) { return static_cast<HKEY>(g_handles.Add(std::move(handle))); }

// Runs work(store, key id, key path) on the handle's own key (ERROR_KEY_DELETED when another
// caller removed it).
template <class Work>
uint32_t OnKey(HKEY key, uint32_t neededAccess, bool write, Work work) {
  RegistryKeyHandle handle;
  if (const uint32_t resolved = Resolve(key, handle); resolved != ERROR_SUCCESS) return resolved;
  // A neededAccess of 0 always passes. A handle opened with KEY_READ (0x20019) lacks
  // KEY_SET_VALUE, as 0x20019 & 0x2 is 0, so setting a value through it is denied, while
  // KEY_QUERY_VALUE (0x1) passes.
  if ((handle.access & neededAccess) != neededAccess) return ERROR_ACCESS_DENIED;
  auto onStore = [&](KeyStore& store) -> uint32_t {
    // The key is looked up inside the same read or write that runs work, so work never gets the id
    // of a key found earlier.
    const auto id = store.Find(handle.path);
    return id ? work(store, *id, handle.path) : ERROR_KEY_DELETED;
  };
  return write ? marvo::registry::WriteStore(handle.hive, onStore) : marvo::registry::ReadStore(handle.hive, onStore);
}

// A value's type and data into the caller's (optional) type, buffer and size.
uint32_t AnswerValue(const marvo::registry::Value& value, uint32_t* type, void* data, uint32_t* size) {
  if (data && !size) return ERROR_INVALID_PARAMETER;
  if (type) *type = value.type;
  if (!size) return ERROR_SUCCESS;
  // The capacity is saved before size is overwritten with the value's byte count, so size reports
  // what is needed whatever CopyBytes answers.
  const uint32_t capacity = *size;
  *size = static_cast<uint32_t>(value.data.size());
  return data ? marvo::spooler::CopyBytes(value.data, data, capacity) : ERROR_SUCCESS;
}

// A name into the caller's buffer of *chars characters; *chars becomes its length.
uint32_t AnswerName(std::u16string_view name, char16_t* out, uint32_t* chars) {
  if (!out || !chars) return ERROR_INVALID_PARAMETER;
  // The buffer needs one character more than the name for its zero: "Port" fails with 4 and
  // succeeds with 5, leaving *chars at 4; on ERROR_MORE_DATA *chars is unchanged.
  if (*chars <= name.size()) return ERROR_MORE_DATA;
  name.copy(out, name.size());
  out[name.size()] = u'\0';
  *chars = static_cast<uint32_t>(name.size());
  return ERROR_SUCCESS;
}

}  // namespace

const HKEY HKEY_CLASSES_ROOT = &g_classesRoot;
const HKEY HKEY_CURRENT_USER = &g_currentUser;
const HKEY HKEY_LOCAL_MACHINE = &g_localMachine;

uint32_t RegCreateKeyExW(HKEY parent, const char16_t* subKey, uint32_t access, HKEY* result, uint32_t* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  RegistryKeyHandle handle;
  if (const uint32_t resolved = Resolve(parent, handle); resolved != ERROR_SUCCESS) return resolved;
  // A null or empty subKey leaves the parent's own key as the target.
  handle.path = marvo::registry::JoinPath(handle.path, View(subKey));
  if ((access & kWriteAccess) && !marvo::registry::MayWrite(handle.hive.hive)) return ERROR_ACCESS_DENIED;
  bool exists = false;
  // Existence is checked in a read first, so opening an existing key takes no write and needs no
  // KEY_CREATE_SUB_KEY on the parent.
  uint32_t status = marvo::registry::ReadStore(handle.hive, [&](KeyStore& store) {
    exists = store.Find(handle.path).has_value();
    return ERROR_SUCCESS;
  });
  bool created = false;
  if (status == ERROR_SUCCESS && !exists) {
    // Only a missing key needs the parent handle's KEY_CREATE_SUB_KEY; disposition then follows
    // the flag Create sets.
    if (!(handle.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    status = marvo::registry::WriteStore(handle.hive, [&](KeyStore& store) {
      store.Create(handle.path, &created);
      return ERROR_SUCCESS;
    });
  }
  if (status != ERROR_SUCCESS) return status;
  // The new handle carries the rights asked for, not the parent's.
  handle.access = access;
  *result = NewHandle(std::move(handle));
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

uint32_t RegOpenKeyExW(HKEY parent, const char16_t* subKey, uint32_t /*options*/, uint32_t access, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  RegistryKeyHandle handle;
  if (const uint32_t resolved = Resolve(parent, handle); resolved != ERROR_SUCCESS) return resolved;
  handle.path = marvo::registry::JoinPath(handle.path, View(subKey));
  if ((access & kWriteAccess) && !marvo::registry::MayWrite(handle.hive.hive)) return ERROR_ACCESS_DENIED;
  // Unlike RegCreateKeyExW, the parent handle's rights are never consulted here.
  const uint32_t status = marvo::registry::ReadStore(handle.hive, [&](KeyStore& store) {
    return store.Find(handle.path) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
  if (status != ERROR_SUCCESS) return status;
  handle.access = access;
  *result = NewHandle(std::move(handle));
  return ERROR_SUCCESS;
}

uint32_t RegCloseKey(HKEY key) {
  // Closing a predefined key succeeds and changes nothing.
  if (IsPredefined(key)) return ERROR_SUCCESS;
  return g_handles.Remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

uint32_t RegSetValueExW(HKEY key, const char16_t* valueName, uint32_t type, const void* data, uint32_t size) {
  // Null data is accepted only with size 0, which stores a value of no bytes; the bytes are copied
  // before the write begins.
  if (!data && size) return ERROR_INVALID_PARAMETER;
  const auto* bytes = static_cast<const uint8_t*>(data);
  const marvo::registry::Value value{type, std::vector<uint8_t>(bytes, bytes + (data ? size : 0))};
  return OnKey(key, KEY_SET_VALUE, true, [&](KeyStore& store, int64_t id, const std::u16string&) {
    store.SetValue(id, View(valueName), value);
    return ERROR_SUCCESS;
  });
}

uint32_t RegQueryValueExW(HKEY key, const char16_t* valueName, uint32_t* type, void* data, uint32_t* size) {
  return OnKey(key, KEY_QUERY_VALUE, false, [&](KeyStore& store, int64_t id, const std::u16string&) {
    const auto value = store.QueryValue(id, View(valueName));
    return value ? AnswerValue(*value, type, data, size) : ERROR_FILE_NOT_FOUND;
  });
}

uint32_t RegDeleteValueW(HKEY key, const char16_t* valueName) {
  return OnKey(key, KEY_SET_VALUE, true, [&](KeyStore& store, int64_t id, const std::u16string&) {
    return store.DeleteValue(id, View(valueName)) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

uint32_t RegDeleteKeyW(HKEY parent, const char16_t* subKey) {
  // An empty subKey is refused, so this call never removes the handle's own key.
  if (View(subKey).empty()) return ERROR_INVALID_PARAMETER;
  // No right is required of the parent handle; whether a key with subkeys may go is left to
  // store.Delete.
  return OnKey(parent, 0, true, [&](KeyStore& store, int64_t, const std::u16string& path) {
    return store.Delete(marvo::registry::JoinPath(path, View(subKey)));
  });
}

uint32_t RegDeleteTreeW(HKEY parent, const char16_t* subKey) {
  return OnKey(parent, 0, true, [&](KeyStore& store, int64_t, const std::u16string& path) {
    // The flag is true exactly when subKey is null or empty, the case that empties the parent key
    // rather than removing it.
    return store.DeleteTree(marvo::registry::JoinPath(path, View(subKey)), View(subKey).empty());
  });
}

uint32_t RegEnumValueW(HKEY key, uint32_t index, char16_t* name, uint32_t* nameChars, uint32_t* type, void* data,
                       uint32_t* size) {
  return OnKey(key, KEY_QUERY_VALUE, false, [&](KeyStore& store, int64_t id, const std::u16string&) {
    // Values are read afresh for each index, in the order first written, so a value added or
    // deleted between calls shifts later indexes.
    const auto values = store.Values(id);
    if (index >= values.size()) return ERROR_NO_MORE_ITEMS;
    // When the name does not fit, the call returns before type, data or size are touched.
    const uint32_t named = AnswerName(values[index].name, name, nameChars);
    return named != ERROR_SUCCESS ? named : AnswerValue(values[index].value, type, data, size);
  });
}

uint32_t RegEnumKeyExW(HKEY key, uint32_t index, char16_t* name, uint32_t* nameChars) {
  return OnKey(key, KEY_ENUMERATE_SUB_KEYS, false, [&](KeyStore& store, int64_t id, const std::u16string&) {
    const auto names = store.Subkeys(id);
    return index < names.size() ? AnswerName(names[index], name, nameChars) : ERROR_NO_MORE_ITEMS;
  });
}
