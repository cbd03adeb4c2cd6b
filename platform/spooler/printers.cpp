// Printers: their records in the machine registry, opening with access rights, adding, changing
// and deleting them.
#include <algorithm>

#include "base/utf16.h"
#include "platform/spooler/handle_table.h"
#include "platform/spooler/identity.h"
#include "platform/spooler/job_store.h"
#include "platform/spooler/printer_access.h"
#include "platform/spooler/record_fields.h"

namespace marvo::spooler {
namespace {

using registry::KeyStore;
using registry::Value;

// Process-wide table of open printer handles; each holds the stored printer name and the access
// mask granted at open.
HandleTable<PrinterHandle> g_printers;

// How a printer's information is kept: one registry value per field of its key.
constexpr TextField<PrinterInfo2> kTextFields[] = {
    {u"Share Name", &PrinterInfo2::shareName},      {u"Port", &PrinterInfo2::portName},
    {u"Printer Driver", &PrinterInfo2::driverName}, {u"Description", &PrinterInfo2::comment},
    {u"Location", &PrinterInfo2::location},         {u"Separator File", &PrinterInfo2::sepFile},
    {u"Print Processor", &PrinterInfo2::printProcessor}, {u"Datatype", &PrinterInfo2::datatype},
    {u"Parameters", &PrinterInfo2::parameters},
};
// Read and written together with the text fields by ReadFields and WriteFields.
constexpr NumberField<PrinterInfo2> kNumberFields[] = {
    {u"Attributes", &PrinterInfo2::attributes}, {u"Priority", &PrinterInfo2::priority},
    {u"Default Priority", &PrinterInfo2::defaultPriority}, {u"StartTime", &PrinterInfo2::startTime},
    {u"UntilTime", &PrinterInfo2::untilTime},
};
constexpr std::u16string_view kNameValue = u"Name";
// Kept as a binary value and removed when the record's devMode is empty.
constexpr std::u16string_view kDevModeValue = u"Default DevMode";
constexpr std::u16string_view kStatusValue = u"Status";  // as last set by the status monitor
constexpr std::u16string_view kPausedValue = u"Paused";  // 1 while paused in the spooler

// Below the key store's limit of 255 per name, so a valid printer name always fits as a key name.
constexpr size_t kMaxPrinterName = 220;

PrinterInfo2 ReadPrinter(KeyStore& store, int64_t key) {
  const KeyValues values(store.Values(key));
  PrinterInfo2 info;
  // Read from the value, so the name keeps the spelling it was added with.
  info.printerName = values.Text(kNameValue);
  ReadFields<PrinterInfo2>(values, kTextFields, kNumberFields, info);
  if (const Value* devMode = values.Find(kDevModeValue)) info.devMode = devMode->data;
  // A stored status of 0 with Paused at 1 reports PRINTER_STATUS_PAUSED alone; the two values are
  // set by separate calls.
  info.status = values.Number(kStatusValue) | (values.Number(kPausedValue) ? PRINTER_STATUS_PAUSED : 0);
  return info;
}

// Status, Paused and jobs are not written here, so a record's edit cannot change them.
void WritePrinter(KeyStore& store, int64_t key, const PrinterInfo2& info) {
  store.SetValue(key, kNameValue, registry::StringValue(info.printerName));
  WriteFields<PrinterInfo2>(store, key, kTextFields, kNumberFields, info);
  if (info.devMode.empty()) {
    store.DeleteValue(key, kDevModeValue);
  } else {
    store.SetValue(key, kDevModeValue, registry::BinaryValue(info.devMode));
  }
}

// Every printer, in name order.
std::vector<PrinterInfo2> ReadPrinters(KeyStore& store) {
  std::vector<PrinterInfo2> printers;
  const auto folder = store.Find(kPrintersKey);
  if (!folder) return printers;  // no printer was ever added
  // Subkeys come sorted by folded name, and each is found again by its path.
  for (const auto& name : store.Subkeys(*folder)) {
    if (const auto key = store.Find(PrinterKey(name))) printers.push_back(ReadPrinter(store, *key));
  }
  return printers;
}

// Printer names are key names: not empty, at most 220 characters, without the characters the
// spooler reserves for paths and lists.
bool IsValidPrinterName(std::u16string_view name) {
  // Back-slash would split the key path; the comma and exclamation mark are excluded as well.
  return !name.empty() && name.size() <= kMaxPrinterName && name.find_first_of(u"\\,!") == std::u16string_view::npos;
}

bool DriverInstalled(KeyStore& store, std::u16string_view driver) {
  // A name with a back-slash would address a deeper key, so it is rejected. Only the default
  // environment's drivers are searched.
  return !driver.empty() && driver.find(u'\\') == std::u16string_view::npos &&
         store.Find(registry::JoinPath(DriverKey(kDefaultEnvironment), driver)).has_value();
}

}  // namespace

HANDLE NewPrinterHandle(PrinterHandle handle) { return g_printers.Add(std::move(handle)); }
std::optional<PrinterHandle> FindPrinterHandle(HANDLE printer) { return g_printers.Get(printer); }
bool ForgetPrinterHandle(HANDLE printer) { return g_printers.Remove(printer); }

std::u16string PrinterKey(std::u16string_view printerName) {
  return registry::JoinPath(kPrintersKey, printerName);
}

std::optional<PrinterInfo2> GetPrinterInfo2(HANDLE printer) {
  PrinterInfo2 info;
  const uint32_t status = WithPrinter(printer, false, false, [&](KeyStore& store, int64_t key, const PrinterHandle&) {
    info = ReadPrinter(store, key);
    return ERROR_SUCCESS;
  });
  if (!Report(status)) return std::nullopt;
  // Jobs are counted from the job store after the transaction has ended.
  info.jobs = CountJobs(info.printerName);
  return info;
}

uint32_t UpdatePrinter(HANDLE printer, const std::function<uint32_t(PrinterInfo2&)>& edit) {
  return WithPrinter(printer, true, true, [&](KeyStore& store, int64_t key, const PrinterHandle&) {
    PrinterInfo2 info = ReadPrinter(store, key);
    // Kept from before the edit. An edit may clear the name or change its case, but any other name
    // is ERROR_NOT_SUPPORTED.
    const std::u16string name = info.printerName;
    if (const uint32_t edited = edit(info); edited != ERROR_SUCCESS) return edited;
    if (!info.printerName.empty() && !EqualsNoCase(info.printerName, name)) return ERROR_NOT_SUPPORTED;
    if (info.portName.empty()) return ERROR_INVALID_PARAMETER;
    if (!DriverInstalled(store, info.driverName)) return ERROR_UNKNOWN_PRINTER_DRIVER;
    // Stored "Office" edited to "OFFICE" passes the check above and is still written as "Office".
    info.printerName = name;
    WritePrinter(store, key, info);
    return ERROR_SUCCESS;
  });
}

// Replaces the whole stored record, so a field left empty in info becomes empty; an empty devMode
// deletes "Default DevMode".
bool SetPrinterInfo2(HANDLE printer, const PrinterInfo2& info) {
  return Report(UpdatePrinter(printer, [&](PrinterInfo2& stored) {
    stored = info;
    return ERROR_SUCCESS;
  }));
}

uint32_t SetPrinterPaused(HANDLE printer, bool paused) {
  return WithPrinter(printer, true, true, [&](KeyStore& store, int64_t key, const PrinterHandle&) {
    store.SetValue(key, kPausedValue, registry::DwordValue(paused ? 1 : 0));
    return ERROR_SUCCESS;
  });
}

uint32_t SetPrinterStatus(HANDLE printer, uint32_t status) {
  return WithPrinter(printer, true, true, [&](KeyStore& store, int64_t key, const PrinterHandle&) {
    store.SetValue(key, kStatusValue, registry::DwordValue(status));
    return ERROR_SUCCESS;
  });
}

bool AnyPrinterUses(KeyStore& store, std::u16string_view driver) {
  const auto printers = ReadPrinters(store);
  // Reads every printer's full record and compares driver names without case.
  return std::any_of(printers.begin(), printers.end(),
                     [&](const PrinterInfo2& printer) { return EqualsNoCase(printer.driverName, driver); });
}

std::optional<std::vector<PrinterInfo2>> EnumPrinterInfo2() {
  std::vector<PrinterInfo2> printers;
  const uint32_t status = registry::ReadStore(registry::Hive::Machine, [&](KeyStore& store) {
    printers = ReadPrinters(store);
    return ERROR_SUCCESS;
  });
  if (!Report(status)) return std::nullopt;
  for (PrinterInfo2& printer : printers) printer.jobs = CountJobs(printer.printerName);
  return printers;
}

HANDLE AddPrinter(const PrinterInfo2& info) {
  // Both checks come before any hive is opened.
  if (!IsValidPrinterName(info.printerName)) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return nullptr;
  }
  if (info.portName.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const uint32_t status = registry::WriteStore(registry::Hive::Machine, [&](KeyStore& store) {
    const std::u16string path = PrinterKey(info.printerName);
    // Found without case, so "office" is refused when "Office" exists.
    if (store.Find(path)) return ERROR_PRINTER_ALREADY_EXISTS;
    if (!DriverInstalled(store, info.driverName)) return ERROR_UNKNOWN_PRINTER_DRIVER;
    PrinterInfo2 record = info;
    record.serverName.clear();
    // The local attribute is always added; the caller's server name is never kept.
    record.attributes |= PRINTER_ATTRIBUTE_LOCAL;
    if (record.datatype.empty()) record.datatype = u"RAW";
    WritePrinter(store, store.Create(path), record);
    return ERROR_SUCCESS;
  });
  if (!Report(status)) return nullptr;
  // The handle uses the name as given, which is the spelling just written.
  HANDLE printer = NewPrinterHandle({info.printerName, PRINTER_ALL_ACCESS});
  // The driver prepares what its printers need; a driver that cannot leaves no printer behind.
  if (!SendPrinterEvent(printer, kPrinterEventInitialize)) {
    const uint32_t why = GetLastError();
    registry::WriteStore(registry::Hive::Machine,
                         [&](KeyStore& store) { return store.DeleteTree(PrinterKey(info.printerName), false); });
    ForgetPrinterHandle(printer);
    // A driver that failed without setting an error still makes AddPrinter fail with a code.
    SetLastError(why == ERROR_SUCCESS ? ERROR_GEN_FAILURE : why);
    return nullptr;
  }
  return printer;
}

}  // namespace marvo::spooler

using marvo::spooler::PrinterHandle;
using marvo::spooler::Report;

bool OpenPrinterW(const char16_t* printerName, HANDLE* printer, const PRINTER_DEFAULTSW* defaults) {
  if (!printer) return Report(ERROR_INVALID_PARAMETER);
  *printer = nullptr;
  const std::u16string_view name = printerName ? printerName : u"";
  if (!marvo::spooler::IsValidPrinterName(name)) return Report(ERROR_INVALID_PRINTER_NAME);
  // A missing or zero DesiredAccess grants only use.
  const uint32_t access = defaults && defaults->DesiredAccess ? defaults->DesiredAccess : PRINTER_ACCESS_USE;
  // The administrator check is made once, at open; WithPrinter later checks only the handle's
  // access bits.
  if ((access & PRINTER_ACCESS_ADMINISTER) &&
      !marvo::platform::IsPrintAdministrator(marvo::platform::CallerIdentity())) {
    return Report(ERROR_ACCESS_DENIED);
  }
  std::u16string stored;
  const uint32_t status = marvo::registry::ReadStore(marvo::registry::Hive::Machine, [&](auto& store) {
    const auto key = store.Find(marvo::spooler::PrinterKey(name));
    if (!key) return ERROR_INVALID_PRINTER_NAME;
    stored = marvo::spooler::ReadPrinter(store, *key).printerName;
    return ERROR_SUCCESS;
  });
  if (!Report(status)) return false;
  *printer = marvo::spooler::NewPrinterHandle(PrinterHandle{stored.empty() ? std::u16string(name) : stored, access});
  return true;
}

bool ClosePrinter(HANDLE printer) {
  marvo::spooler::AbortOpenDocument(printer);  // a document left open is incomplete
  return Report(marvo::spooler::ForgetPrinterHandle(printer) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE);
}

bool DeletePrinter(HANDLE printer) {
  // The driver hears of it first, while the printer can still be read; its answer changes nothing.
  const auto handle = marvo::spooler::FindPrinterHandle(printer);
  // The event goes only to handles with administer access, which WithPrinter below would require
  // anyway.
  if (handle && (handle->access & PRINTER_ACCESS_ADMINISTER)) {
    marvo::spooler::SendPrinterEvent(printer, marvo::spooler::kPrinterEventDelete);
  }
  return Report(marvo::spooler::WithPrinter(
      printer, true, true, [&](marvo::registry::KeyStore& store, int64_t, const PrinterHandle& handle) {
        // The handle stays live, so later calls on it answer ERROR_PRINTER_DELETED until it is
        // closed.
        return store.DeleteTree(marvo::spooler::PrinterKey(handle.name), false);
      }));
}
