// Printer drivers: their records in the machine registry, one key per driver and environment.
#include "base/utf16.h"
#include "platform/known_folders.h"
#include "platform/spooler/printer_access.h"
#include "platform/spooler/record_fields.h"

namespace marvo::spooler {
namespace {

using registry::KeyStore;

constexpr TextField<DriverInfo> kTextFields[] = {
    {u"Driver", &DriverInfo::driverPath},      {u"Data File", &DriverInfo::dataFile},
    {u"Configuration File", &DriverInfo::configFile}, {u"Help File", &DriverInfo::helpFile},
    {u"Monitor", &DriverInfo::monitorName},    {u"Datatype", &DriverInfo::defaultDatatype},
};
constexpr NumberField<DriverInfo> kNumberFields[] = {{u"Version", &DriverInfo::version}};
constexpr std::u16string_view kDependentFilesValue = u"Dependent Files";

// Names are joined into registry paths, so a backslash would reach a different key: "a\b" names
// key b under a. Empty names are refused too.
bool IsKeyName(std::u16string_view name) { return !name.empty() && name.find(u'\\') == std::u16string_view::npos; }

// An empty environment stands for kDefaultEnvironment, so a record added with none is filed under
// the default.
std::u16string_view EnvironmentOf(const DriverInfo& info) {
  return info.environment.empty() ? kDefaultEnvironment : std::u16string_view(info.environment);
}

// A file named without a folder lives in the printer-driver directory's version folder.
std::u16string FullPath(const std::u16string& file) {
  // Names with either separator come back as given, and so does the empty string. "drv.dll"
  // becomes the version folder's path joined with drv.dll, converted through UTF-8 because the
  // folder is a filesystem path.
  if (file.empty() || file.find_first_of(u"/\\") != std::u16string::npos) return file;
  return Utf8ToUtf16((platform::DriverVersionFolder() / Utf16ToUtf8(file)).string());
}

// The driver's record with its files as full paths; nothing when it is not installed.
std::optional<DriverInfo> ReadDriver(KeyStore& store, std::u16string_view environment, std::u16string_view name) {
  // The name is checked before it is joined into the path, so a name with a backslash reads as not
  // installed.
  const auto key = IsKeyName(name) ? store.Find(registry::JoinPath(DriverKey(environment), name)) : std::nullopt;
  if (!key) return std::nullopt;
  DriverInfo info;
  // The name comes from the stored key, not from the argument.
  info.name = store.KeyName(*key);
  info.environment = environment;
  const KeyValues values(store.Values(*key));
  ReadFields<DriverInfo>(values, kTextFields, kNumberFields, info);
  if (const auto* files = values.Find(kDependentFilesValue)) {
    // A missing value, or one that is not a multi-string, leaves the list empty.
    info.dependentFiles = registry::AsMultiString(*files).value_or(std::vector<std::u16string>{});
  }
  // Only the four file fields are expanded; the monitor name and datatype are not file names.
  for (auto* file : {&info.driverPath, &info.dataFile, &info.configFile, &info.helpFile}) *file = FullPath(*file);
  for (auto& file : info.dependentFiles) file = FullPath(file);
  return info;
}

}  // namespace

// The key is the environments key, then the environment, then Drivers\Version-3; each driver of
// that environment is a subkey of it.
std::u16string DriverKey(std::u16string_view environment) {
  return registry::JoinPath(registry::JoinPath(kEnvironmentsKey, environment), u"Drivers\\Version-3");
}

bool AddDriver(const DriverInfo& info) {
  // Only the driver, data and configuration files are required; help file, monitor, datatype and
  // dependent files may be empty. These checks run before the store is opened.
  if (!IsKeyName(info.name) || !IsKeyName(EnvironmentOf(info)) || info.driverPath.empty() ||
      info.dataFile.empty() || info.configFile.empty()) {
    return Report(ERROR_INVALID_PARAMETER);
  }
  // Adding a driver again replaces its record.
  return Report(registry::WriteStore(registry::Hive::Machine, [&](KeyStore& store) {
    const std::u16string path = registry::JoinPath(DriverKey(EnvironmentOf(info)), info.name);
    const int64_t key = store.Create(path);
    store.DeleteTree(path, true);
    WriteFields<DriverInfo>(store, key, kTextFields, kNumberFields, info);
    // The dependent-files value is written even when the list is empty.
    store.SetValue(key, kDependentFilesValue, registry::MultiStringValue(info.dependentFiles));
    return ERROR_SUCCESS;
  }));
}

// Only the default environment is searched for the printer's driver name; a driver missing there
// fails with ERROR_UNKNOWN_PRINTER_DRIVER.
std::optional<DriverInfo> GetPrinterDriver(HANDLE printer) {
  const auto printerInfo = GetPrinterInfo2(printer);
  if (!printerInfo) return std::nullopt;
  std::optional<DriverInfo> driver;
  const uint32_t status = registry::ReadStore(registry::Hive::Machine, [&](KeyStore& store) {
    driver = ReadDriver(store, kDefaultEnvironment, printerInfo->driverName);
    return driver ? ERROR_SUCCESS : ERROR_UNKNOWN_PRINTER_DRIVER;
  });
  if (!Report(status)) return std::nullopt;
  return driver;
}

std::optional<std::vector<DriverInfo>> EnumDrivers(std::u16string_view environment) {
  if (environment.empty()) environment = kDefaultEnvironment;
  std::vector<DriverInfo> drivers;
  const uint32_t status = registry::ReadStore(registry::Hive::Machine, [&](KeyStore& store) {
    // An environment with a backslash is refused as a parameter error rather than read as having
    // no drivers.
    if (!IsKeyName(environment)) return ERROR_INVALID_PARAMETER;
    const auto folder = store.Find(DriverKey(environment));
    if (!folder) return ERROR_SUCCESS;  // no driver was ever added there
    for (const auto& name : store.Subkeys(*folder)) {
      // Subkeys that ReadDriver does not return are skipped, so the list can be shorter than the
      // subkey count.
      if (auto driver = ReadDriver(store, environment, name)) drivers.push_back(std::move(*driver));
    }
    return ERROR_SUCCESS;
  });
  if (!Report(status)) return std::nullopt;
  return drivers;
}

bool DeleteDriver(std::u16string_view environment, std::u16string_view name) {
  if (environment.empty()) environment = kDefaultEnvironment;
  if (!IsKeyName(environment) || !IsKeyName(name)) return Report(ERROR_INVALID_PARAMETER);
  return Report(registry::WriteStore(registry::Hive::Machine, [&](KeyStore& store) {
    const std::u16string path = registry::JoinPath(DriverKey(environment), name);
    if (!store.Find(path)) return ERROR_UNKNOWN_PRINTER_DRIVER;
    // Printers are matched against drivers only in the default environment, the one
    // GetPrinterDriver reads, so the in-use check applies only there; the comparison ignores case.
    if (EqualsNoCase(environment, kDefaultEnvironment) && AnyPrinterUses(store, name)) return ERROR_PRINTER_DRIVER_IN_USE;
    return store.DeleteTree(path, false);
  }));
}

}  // namespace marvo::spooler
