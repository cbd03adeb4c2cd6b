/*
 * Reads, writes and deletes whole settings records under a name in the machine store, the user
 * store or the fallback file, reporting every failure through `say_` as a trace or error box. The
 * constructor resolves the printer's short name, which both registry paths are built from, and
 * tests once whether full access can be had. Writes and deletes in the machine store go through a
 * printer handle opened with full access for that one call, not through `printer_`. `printer_` is
 * used only to read the names and printer info through the spooler.
 */
#include "ui/named_settings/named_settings_store.h"

#include <cstring>

#include "base/file_io.h"
#include "base/utf16.h"
#include "common/printer_handle.h"
#include "platform/known_folders.h"
#include "platform/spooler/registry.h"

namespace marvo::ui {
namespace {

constexpr std::u16string_view kTraceCaption = u"Internal Trace MESSAGE";
constexpr std::u16string_view kErrorCaption = u"Error";

// A stored value is taken only as a whole settings record of this driver.
std::optional<PrintSettings> AsRecord(std::span<const uint8_t> bytes) {
  const auto header = ReadHeader(bytes);
  // A record is accepted only if all of these hold: its length is exactly kRecordSize, the header
  // reads, the header's public and private sizes match, and the private signature matches. A value
  // of any other length, such as one written by a different driver build, is rejected before it is
  // copied.
  if (bytes.size() != kRecordSize || !header || header->size != kPublicSize || header->driverExtra != kPrivateSize) {
    return std::nullopt;
  }
  PrintSettings record;
  // The bytes are copied only after the length check, so the copy never reads past `bytes`.
  std::memcpy(&record, bytes.data(), kRecordSize);
  if (record.priv.signature != kPrivateSignature) return std::nullopt;
  return record;
}

std::u16string AfterLastBackslash(std::u16string_view name) {
  const size_t cut = name.rfind(u'\\');
  // With no backslash the whole name is kept; for example, "\\host\P1" gives "P1".
  return std::u16string(cut == std::u16string_view::npos ? name : name.substr(cut + 1));
}

}  // namespace

NamedSettingsStore::NamedSettingsStore(HANDLE printer, Say say) : printer_(printer), say_(std::move(say)) {
  // When the printer info cannot be read, `printerName_` stays empty, and both paths are then
  // built with an empty printer segment.
  if (const auto info = spooler::GetPrinterInfo2(printer)) printerName_ = AfterLastBackslash(info->printerName);
  // Only whether the full-access open succeeded is kept; the handle itself is not stored.
  administrator_ = static_cast<bool>(OpenPrinterByName(printerName_.c_str(), PRINTER_ALL_ACCESS));
}

std::u16string NamedSettingsStore::MachinePath() const {
  return std::u16string(spooler::kPrintersKey) + u"\\" + printerName_ + u"\\" + std::u16string(kCurrentSettingKey);
}

std::u16string NamedSettingsStore::UserPath() const {
  return u"Software\\" + printerName_ + u"\\" + std::u16string(kCurrentSettingKey);
}

std::filesystem::path NamedSettingsStore::FallbackFile() const {
  return platform::KnownFolder(platform::Folder::Temp) / "DM1.tmp";
}

void NamedSettingsStore::Trace(std::u16string_view text) { say_(kTraceCaption, text); }

void NamedSettingsStore::Failed(std::u16string_view call, uint32_t error, uint32_t result) {
  // The message reads, for example, "X failed with error = 5,5"; callers that have a single code
  // pass it twice.
  say_(kErrorCaption, std::u16string(call) + u" failed with error = " + Utf8ToUtf16(std::to_string(error)) + u"," +
                          Utf8ToUtf16(std::to_string(result)));
}

std::optional<Store> NamedSettingsStore::EnsureFactory(std::u16string_view factoryName, const PrintSettings& factory) {
  const auto bytes = BytesOf(factory);
  if (administrator_) {
    registry::Value value;
    // An administrator checks the value itself: present means the machine store, absent means it
    // is written now, and any other read error gives up after a trace.
    const uint32_t read = registry::QueryValue(registry::Hive::Machine, MachinePath(), factoryName, value);
    if (read == ERROR_SUCCESS) return Store::Machine;
    if (read != ERROR_FILE_NOT_FOUND) {
      Trace(u"create Key Fail,CS_RegEnumConfigNames");
      return std::nullopt;
    }
    return Write(Store::Machine, factoryName, factory) ? std::optional(Store::Machine) : std::nullopt;
  }
  // A user who is not an administrator counts an existing machine key as holding the factory
  // record, without reading the value.
  if (registry::KeyExists(registry::Hive::Machine, MachinePath())) return Store::Machine;
  // Only an administrator may create the machine store, so another user normally falls back.
  if (registry::SetValue(registry::Hive::Machine, MachinePath(), factoryName, registry::BinaryValue(bytes)) ==
      ERROR_SUCCESS) {
    return Store::Machine;
  }
  if (!TryWriteFileAtomically(FallbackFile(), bytes)) return Store::FallbackFile;
  Trace(u"create Key Fail,CS_RegEnumConfigNames");
  return std::nullopt;
}

bool NamedSettingsStore::EnsureUserKey() {
  const uint32_t error = registry::CreateKey(registry::Hive::User, UserPath());
  if (error == ERROR_SUCCESS) return true;
  Failed(u"CS_RegEnumConfigNames-RegCreateKeyEx", error, error);
  return false;
}

std::vector<std::u16string> NamedSettingsStore::MachineNames() const {
  std::vector<registry::NamedValue> values;
  // Spooler enumeration is tried first; on failure any partial result is dropped and the registry
  // values under the machine path are listed instead.
  if (spooler::EnumPrinterData(printer_, kCurrentSettingKey, values) != ERROR_SUCCESS) {
    values.clear();
    registry::ListValues(registry::Hive::Machine, MachinePath(), values);
  }
  std::vector<std::u16string> names;
  for (auto& value : values) names.push_back(std::move(value.name));
  return names;
}

std::vector<std::u16string> NamedSettingsStore::UserNames() const {
  std::vector<registry::NamedValue> values;
  registry::ListValues(registry::Hive::User, UserPath(), values);
  std::vector<std::u16string> names;
  for (auto& value : values) names.push_back(std::move(value.name));
  return names;
}

std::optional<PrintSettings> NamedSettingsStore::Read(Store store, std::u16string_view name) {
  std::vector<uint8_t> bytes;
  if (store == Store::FallbackFile) {
    std::error_code error;
    // The fallback file has a single record, so `name` is not used on this path.
    if (!std::filesystem::is_regular_file(FallbackFile(), error)) {
      Failed(u"CS_RegLoadConfig-CreateFile:", ERROR_FILE_NOT_FOUND, 0);
      return std::nullopt;
    }
    try {
      bytes = ReadFileBytes(FallbackFile());
    } catch (const std::exception&) {
      Failed(u"CS_RegLoadConfig-ReadFile:", ERROR_READ_FAULT, 0);
      return std::nullopt;
    }
  } else {
    const registry::Hive hive = store == Store::Machine ? registry::Hive::Machine : registry::Hive::User;
    const std::u16string path = store == Store::Machine ? MachinePath() : UserPath();
    if (!registry::KeyExists(hive, path)) {
      Failed(store == Store::Machine ? u"CS_RegLoadConfig-RegOpenKey 1:" : u"CS_RegLoadConfig-RegOpenKey 2:",
             ERROR_FILE_NOT_FOUND, ERROR_FILE_NOT_FOUND);
      return std::nullopt;
    }
    registry::Value value;
    const uint32_t error = registry::QueryValue(hive, path, name, value);
    if (error != ERROR_SUCCESS) {
      Trace(u"load config fail");
      return std::nullopt;
    }
    bytes = std::move(value.data);
    // A value longer than a record is queried once more; the second result is used only if it is
    // no longer than kRecordSize, and AsRecord still requires the exact size.
    if (bytes.size() > kRecordSize) {
      // Larger than a record: read once more, in case it was being rewritten.
      Trace(u"load config fail, load again");
      if (registry::QueryValue(hive, path, name, value) != ERROR_SUCCESS || value.data.size() > kRecordSize) {
        Trace(u"load config fail");
        return std::nullopt;
      }
      bytes = std::move(value.data);
    }
  }
  // The bytes from any of the three stores pass the same check, so a truncated fallback file is
  // refused like a bad registry value.
  auto record = AsRecord(bytes);
  if (!record) Trace(u"load config fail with other error");
  return record;
}

bool NamedSettingsStore::Write(Store store, std::u16string_view name, const PrintSettings& record) {
  const auto value = registry::BinaryValue(BytesOf(record));
  if (store == Store::Machine) {
    // A user who cannot administer the printer fails here with an error box, so only
    // administrators change the machine store.
    const PrinterHandle admin = OpenPrinterByName(printerName_.c_str(), PRINTER_ALL_ACCESS);
    if (!admin) {
      say_(kErrorCaption, u"Can not open printer -- RegAddNewConfig");
      return false;
    }
    const uint32_t error = spooler::SetPrinterData(admin.get(), kCurrentSettingKey, name, value);
    if (error != ERROR_SUCCESS) Failed(u"RegAddNewConfig - SetPrinterDataEx", error, error);
    return error == ERROR_SUCCESS;
  }
  if (store == Store::FallbackFile) return !TryWriteFileAtomically(FallbackFile(), BytesOf(record));
  if (registry::SetValue(registry::Hive::User, UserPath(), name, value) != ERROR_SUCCESS) {
    Trace(u"write new config fail");
    return false;
  }
  return true;
}

bool NamedSettingsStore::Delete(Store store, std::u16string_view name) {
  if (store == Store::Machine) {
    const PrinterHandle admin = OpenPrinterByName(printerName_.c_str(), PRINTER_ALL_ACCESS);
    if (!admin) {
      say_(kErrorCaption, u"Can not open printer -- RegDeleteConfig");
      return false;
    }
    const uint32_t error = spooler::DeletePrinterData(admin.get(), kCurrentSettingKey, name);
    if (error != ERROR_SUCCESS) Failed(u"RegDeleteConfig-DeletePrinterDataEx", error, error);
    return error == ERROR_SUCCESS;
  }
  // The fallback file is never deleted here; a Delete on that store always ends in the trace and
  // false.
  if (store == Store::User && registry::DeleteValue(registry::Hive::User, UserPath(), name) == ERROR_SUCCESS) {
    return true;
  }
  Trace(u"delete config fail");
  return false;
}

}  // namespace marvo::ui
