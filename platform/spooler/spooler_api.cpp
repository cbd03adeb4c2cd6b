// The Windows-shaped spooler calls that pass records in callers' buffers, over the C++ view.
#include <cstring>
#include <span>
#include <type_traits>

#include "base/le.h"
#include "base/utf16.h"
#include "platform/known_folders.h"
#include "platform/spooler/out_buffer.h"
#include "platform/spooler/printer_access.h"

using namespace marvo::spooler;

namespace {

// This flag word goes into every level-1 printer record that Fill writes, and it is the only value
// Flags gets here.
constexpr uint32_t PRINTER_ENUM_ICON8 = 0x00800000;

// A settings record (device mode) tells its own length: dmSize and dmDriverExtra, the u16 words at
// offsets 68 and 70 of the wide-character header.
constexpr size_t kDevModeSizeOffset = 68;
// This is enough bytes to read both length words, which sit at offsets 68 through 71.
constexpr size_t kDevModeHeaderBytes = 72;

// Turns a caller's possibly null wide string into an owned string, reading null as empty, so the
// callers below never test the pointers themselves.
std::u16string Text(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

// Copies a caller's settings record whole, using the lengths the record gives about itself. For
// example, dmSize 220 and dmDriverExtra 16 give 236 bytes. A sum below 72 still copies the 72-byte
// header, and a null pointer yields an empty vector.
std::vector<uint8_t> DevModeBytes(const void* devMode) {
  if (!devMode) return {};
  const auto* bytes = static_cast<const uint8_t*>(devMode);
  const std::span<const uint8_t> header(bytes, kDevModeHeaderBytes);
  // The record's total length is the fixed part (dmSize) plus the driver's private part
  // (dmDriverExtra).
  const size_t size = size_t{marvo::le::U16(header, kDevModeSizeOffset)} + marvo::le::U16(header, kDevModeSizeOffset + 2);
  return std::vector<uint8_t>(bytes, bytes + std::max(size, kDevModeHeaderBytes));
}

// Builds the level-1 printer record. The description joins name, driver and location with commas,
// so printer "P", driver "D" and location "L" give "P,D,L". Each string is placed by the packer
// inside the caller's buffer.
void Fill(Packer& packer, const PrinterInfo2& info, PRINTER_INFO_1W& out) {
  out.Flags = PRINTER_ENUM_ICON8;
  out.pDescription = packer.String(info.printerName + u"," + info.driverName + u"," + info.location);
  out.pName = packer.String(info.printerName);
  out.pComment = packer.String(info.comment);
}

// The level-2 fields that pass between the record and PrinterInfo2 as they are; the server name,
// the device mode and the read-only status and job fields are handled apart.
constexpr std::pair<char16_t* PRINTER_INFO_2W::*, std::u16string PrinterInfo2::*> kInfo2Texts[] = {
    {&PRINTER_INFO_2W::pPrinterName, &PrinterInfo2::printerName},
    {&PRINTER_INFO_2W::pShareName, &PrinterInfo2::shareName},
    {&PRINTER_INFO_2W::pPortName, &PrinterInfo2::portName},
    {&PRINTER_INFO_2W::pDriverName, &PrinterInfo2::driverName},
    {&PRINTER_INFO_2W::pComment, &PrinterInfo2::comment},
    {&PRINTER_INFO_2W::pLocation, &PrinterInfo2::location},
    {&PRINTER_INFO_2W::pSepFile, &PrinterInfo2::sepFile},
    {&PRINTER_INFO_2W::pPrintProcessor, &PrinterInfo2::printProcessor},
    {&PRINTER_INFO_2W::pDatatype, &PrinterInfo2::datatype},
    {&PRINTER_INFO_2W::pParameters, &PrinterInfo2::parameters},
};
// Fill and Merge copy these numbers in both directions. Unlike the strings, Merge takes them even
// when they are zero.
constexpr std::pair<uint32_t PRINTER_INFO_2W::*, uint32_t PrinterInfo2::*> kInfo2Numbers[] = {
    {&PRINTER_INFO_2W::Attributes, &PrinterInfo2::attributes},
    {&PRINTER_INFO_2W::Priority, &PrinterInfo2::priority},
    {&PRINTER_INFO_2W::DefaultPriority, &PrinterInfo2::defaultPriority},
    {&PRINTER_INFO_2W::StartTime, &PrinterInfo2::startTime},
    {&PRINTER_INFO_2W::UntilTime, &PrinterInfo2::untilTime},
};

// Builds the level-2 printer record. The server name goes through OptionalString rather than
// String, the two tables copy their fields in order, and the device mode is packed as a block of
// bytes. Status, job count and pages per minute are only written out; Merge never reads them back.
void Fill(Packer& packer, const PrinterInfo2& info, PRINTER_INFO_2W& out) {
  out.pServerName = packer.OptionalString(info.serverName);
  for (const auto& [field, member] : kInfo2Texts) out.*field = packer.String(info.*member);
  for (const auto& [field, member] : kInfo2Numbers) out.*field = info.*member;
  out.pDevMode = packer.Bytes(info.devMode);
  out.Status = info.status;
  out.cJobs = info.jobs;
  out.AveragePPM = info.averagePpm;
}

// Driver level 1 carries only the name; the template below serves levels 2 and 3.
void Fill(Packer& packer, const DriverInfo& info, DRIVER_INFO_1W& out) { out.pName = packer.String(info.name); }

// One body serves both DRIVER_INFO_2W and DRIVER_INFO_3W. The if constexpr adds the level-3 fields
// only when Record is the level-3 type, so the level-2 instance never names them.
template <class Record>
void Fill(Packer& packer, const DriverInfo& info, Record& out) {
  out.cVersion = info.version;
  out.pName = packer.String(info.name);
  out.pEnvironment = packer.String(info.environment);
  out.pDriverPath = packer.String(info.driverPath);
  out.pDataFile = packer.String(info.dataFile);
  out.pConfigFile = packer.String(info.configFile);
  if constexpr (std::is_same_v<Record, DRIVER_INFO_3W>) {
    std::u16string files;  // each name with its zero; the packer adds the closing zero
    // Builds the double-zero list the record expects: {"a.dll", "b.dll"} becomes "a.dll\0b.dll\0",
    // and the packer's own zero then ends the list.
    for (const auto& file : info.dependentFiles) (files += file) += u'\0';
    out.pHelpFile = packer.String(info.helpFile);
    out.pDependentFiles = packer.OptionalString(files);
    out.pMonitorName = packer.String(info.monitorName);
    out.pDefaultDataType = packer.String(info.defaultDatatype);
  }
}

// Packs the records at the level asked for (level 1 or 2 of printers, 2 or 3 of drivers).
template <class Record, class Info>
bool Pack(const std::vector<Info>& infos, uint8_t* buffer, uint32_t size, uint32_t* needed) {
  // PackRecords lays out infos.size() records and calls the lambda once for each. The Record type
  // decides which Fill overload writes each record, and the size, needed and bool result all come
  // from PackRecords.
  return PackRecords<Record>(buffer, size, needed, infos.size(),
                             [&](Packer& packer, size_t i, Record& out) { Fill(packer, infos[i], out); });
}

// Splits a list of zero-terminated strings that ends with an extra zero. Each step moves past the
// string just stored plus its zero, so "a\0bc\0\0" yields {"a", "bc"}. A null pointer, or a list
// that starts with a zero, yields an empty vector.
std::vector<std::u16string> MultiString(const char16_t* list) {
  std::vector<std::u16string> texts;
  for (const char16_t* at = list; at && *at; at += texts.back().size() + 1) texts.emplace_back(at);
  return texts;
}

// The values of a caller's PRINTER_INFO_2W; null strings and a null device mode keep what base has.
PrinterInfo2 Merge(const PRINTER_INFO_2W& in, PrinterInfo2 base) {
  for (const auto& [field, member] : kInfo2Texts) {
    if (in.*field) base.*member = in.*field;
  }
  // The numbers overwrite base in every case, zeros included, so a caller's record must carry the
  // numeric values it wants kept.
  for (const auto& [field, member] : kInfo2Numbers) base.*member = in.*field;
  if (in.pDevMode) base.devMode = DevModeBytes(in.pDevMode);
  return base;
}

// A value into the caller's buffer, with its type and size.
uint32_t Answer(const marvo::registry::Value& value, uint32_t* type, uint8_t* data, uint32_t size, uint32_t* needed) {
  // Type and needed are filled before the copy, so a caller whose buffer is too small still learns
  // both.
  if (type) *type = value.type;
  if (needed) *needed = static_cast<uint32_t>(value.data.size());
  return CopyBytes(value.data, data, size);
}

}  // namespace

bool GetPrinterW(HANDLE printer, uint32_t level, uint8_t* buffer, uint32_t size, uint32_t* needed) {
  // Only level-1 and level-2 records can be built from a PrinterInfo2.
  if (level != 1 && level != 2) return Report(ERROR_INVALID_LEVEL);
  const auto info = GetPrinterInfo2(printer);
  // When there is no record, the function returns false without calling Report again.
  if (!info) return false;
  // Wraps the record in a one-element vector so the Pack used for enumeration also writes this
  // single record.
  const std::vector<PrinterInfo2> infos{*info};
  return level == 1 ? Pack<PRINTER_INFO_1W>(infos, buffer, size, needed)
                    : Pack<PRINTER_INFO_2W>(infos, buffer, size, needed);
}

bool SetPrinterW(HANDLE printer, uint32_t level, uint8_t* info, uint32_t command) {
  // Level 0 carries no record, only a command. For SET_STATUS, info must point at a single 32-bit
  // status value.
  if (level == 0) {
    switch (command) {
      case PRINTER_CONTROL_PAUSE:
      case PRINTER_CONTROL_RESUME:
        return Report(SetPrinterPaused(printer, command == PRINTER_CONTROL_PAUSE));
      case PRINTER_CONTROL_SET_STATUS:
        if (!info) return Report(ERROR_INVALID_PARAMETER);
        return Report(SetPrinterStatus(printer, *reinterpret_cast<const uint32_t*>(info)));
      default:
        return Report(ERROR_INVALID_PARAMETER);
    }
  }
  if (level == 7) {
    // No directory service here: a printer is never published, so there is nothing to update,
    // but the caller must still be allowed to change the printer.
    const auto* directory = reinterpret_cast<const PRINTER_INFO_7W*>(info);
    // A null record leaves action at 0, so it is refused along with any unknown action.
    const uint32_t action = directory ? directory->dwAction : 0;
    if (command != 0 || (action != DSPRINT_PUBLISH && action != DSPRINT_UPDATE && action != DSPRINT_UNPUBLISH &&
                         action != DSPRINT_REPUBLISH)) {
      return Report(ERROR_INVALID_PARAMETER);
    }
    // The callback changes nothing and succeeds, so the result depends only on what WithPrinter
    // itself returns.
    return Report(WithPrinter(printer, true, false, [](auto&, auto, const auto&) -> uint32_t { return ERROR_SUCCESS; }));
  }
  if (level != 2) return Report(ERROR_INVALID_LEVEL);
  // Level 2 takes no command.
  if (!info || command != 0) return Report(ERROR_INVALID_PARAMETER);
  const auto& in = *reinterpret_cast<const PRINTER_INFO_2W*>(info);
  // UpdatePrinter hands over the stored record. Merge keeps its strings and device mode wherever
  // the caller passed null, and the merged copy then replaces it.
  return Report(UpdatePrinter(printer, [&](PrinterInfo2& stored) {
    stored = Merge(in, stored);
    return ERROR_SUCCESS;
  }));
}

bool EnumPrintersW(uint32_t /*flags*/, const char16_t* /*name*/, uint32_t level, uint8_t* buffer, uint32_t size,
                   uint32_t* needed, uint32_t* returned) {
  // Set to zero first, so every failure path reports no records.
  if (returned) *returned = 0;
  if (level != 1 && level != 2) return Report(ERROR_INVALID_LEVEL);
  const auto printers = EnumPrinterInfo2();
  if (!printers) return false;
  const bool packed = level == 1 ? Pack<PRINTER_INFO_1W>(*printers, buffer, size, needed)
                                 : Pack<PRINTER_INFO_2W>(*printers, buffer, size, needed);
  // The count is set only when packing succeeded, so a short buffer leaves returned at 0.
  if (packed && returned) *returned = static_cast<uint32_t>(printers->size());
  return packed;
}

// The name is ignored, and only a level-2 record can create a printer.
HANDLE AddPrinterW(const char16_t* /*name*/, uint32_t level, const uint8_t* info) {
  if (level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return nullptr;
  }
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The record is merged onto an empty PrinterInfo2, so null strings become empty and a null
  // device mode leaves none.
  return AddPrinter(Merge(*reinterpret_cast<const PRINTER_INFO_2W*>(info), PrinterInfo2{}));
}

bool AddPrinterDriverW(const char16_t* /*name*/, uint32_t level, const uint8_t* info) {
  if (level != 2 && level != 3) return Report(ERROR_INVALID_LEVEL);
  if (!info) return Report(ERROR_INVALID_PARAMETER);
  // Levels 2 and 3 share their first fields.
  const auto& in = *reinterpret_cast<const DRIVER_INFO_2W*>(info);
  // The four empty fields are the level-3 ones, and they are filled only when level is 3.
  DriverInfo driver{in.cVersion,       Text(in.pName),       Text(in.pEnvironment), Text(in.pDriverPath),
                    Text(in.pDataFile), Text(in.pConfigFile), {}, {}, {}, {}};
  if (level == 3) {
    const auto& more = *reinterpret_cast<const DRIVER_INFO_3W*>(info);
    driver.helpFile = Text(more.pHelpFile);
    // The dependent files arrive as a double-zero list and are split into separate names.
    driver.dependentFiles = MultiString(more.pDependentFiles);
    driver.monitorName = Text(more.pMonitorName);
    driver.defaultDatatype = Text(more.pDefaultDataType);
  }
  return AddDriver(driver);
}

bool GetPrinterDriverW(HANDLE printer, const char16_t* environment, uint32_t level, uint8_t* buffer, uint32_t size,
                       uint32_t* needed) {
  if (level != 2 && level != 3) return Report(ERROR_INVALID_LEVEL);
  // A null or empty environment means the default one, and the comparison ignores case.
  if (environment && *environment && !marvo::EqualsNoCase(environment, kDefaultEnvironment)) {
    return Report(ERROR_UNKNOWN_PRINTER_DRIVER);  // drivers of other environments are not kept here
  }
  const auto driver = GetPrinterDriver(printer);
  if (!driver) return false;
  const std::vector<DriverInfo> drivers{*driver};
  return level == 2 ? Pack<DRIVER_INFO_2W>(drivers, buffer, size, needed)
                    : Pack<DRIVER_INFO_3W>(drivers, buffer, size, needed);
}

bool EnumPrinterDriversW(const char16_t* /*name*/, const char16_t* environment, uint32_t level, uint8_t* buffer,
                         uint32_t size, uint32_t* needed, uint32_t* returned) {
  if (returned) *returned = 0;
  // Each of levels 1 to 3 has a Fill overload for DriverInfo.
  if (level < 1 || level > 3) return Report(ERROR_INVALID_LEVEL);
  // A null environment reaches EnumDrivers as an empty string.
  const auto drivers = EnumDrivers(Text(environment));
  if (!drivers) return false;
  const bool packed = level == 1   ? Pack<DRIVER_INFO_1W>(*drivers, buffer, size, needed)
                      : level == 2 ? Pack<DRIVER_INFO_2W>(*drivers, buffer, size, needed)
                                   : Pack<DRIVER_INFO_3W>(*drivers, buffer, size, needed);
  if (packed && returned) *returned = static_cast<uint32_t>(drivers->size());
  return packed;
}

bool DeletePrinterDriverW(const char16_t* /*name*/, const char16_t* environment, const char16_t* driverName) {
  return DeleteDriver(Text(environment), Text(driverName));
}

bool GetPrinterDriverDirectoryW(const char16_t* /*name*/, const char16_t* /*environment*/, uint32_t level,
                                uint8_t* buffer, uint32_t size, uint32_t* needed) {
  if (level != 1) return Report(ERROR_INVALID_LEVEL);
  const std::u16string folder =
      marvo::Utf8ToUtf16(marvo::platform::KnownFolder(marvo::platform::Folder::PrinterDriver).string());
  // The byte view includes the closing zero: a 10-character folder gives 11 units, which is 22
  // bytes.
  const auto bytes = std::as_bytes(std::span(folder.c_str(), folder.size() + 1));
  // needed is written before the buffer test, so a call with a null buffer still learns the size
  // to allocate.
  if (needed) *needed = static_cast<uint32_t>(bytes.size());
  if (!buffer || size < bytes.size()) return Report(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(buffer, bytes.data(), bytes.size());
  return true;
}

uint32_t GetPrinterDataExW(HANDLE printer, const char16_t* keyName, const char16_t* valueName, uint32_t* type,
                           uint8_t* data, uint32_t size, uint32_t* needed) {
  marvo::registry::Value value;
  const uint32_t status = GetPrinterData(printer, Text(keyName), Text(valueName), value);
  // Status codes from the store pass through unchanged; only success reaches the copy.
  return status != ERROR_SUCCESS ? status : Answer(value, type, data, size, needed);
}

uint32_t SetPrinterDataExW(HANDLE printer, const char16_t* keyName, const char16_t* valueName, uint32_t type,
                           const uint8_t* data, uint32_t size) {
  // Null data is accepted only with size 0, which stores an empty value.
  if (!data && size) return ERROR_INVALID_PARAMETER;
  const marvo::registry::Value value{type, std::vector<uint8_t>(data, data + (data ? size : 0))};
  return SetPrinterData(printer, Text(keyName), Text(valueName), value);
}

uint32_t DeletePrinterDataExW(HANDLE printer, const char16_t* keyName, const char16_t* valueName) {
  return DeletePrinterData(printer, Text(keyName), Text(valueName));
}

uint32_t GetPrinterDataW(HANDLE printer, const char16_t* valueName, uint32_t* type, uint8_t* data, uint32_t size,
                         uint32_t* needed) {
  // The forms without "Ex" all use the fixed kPrinterDataKey as their key.
  return GetPrinterDataExW(printer, kPrinterDataKey.data(), valueName, type, data, size, needed);
}

uint32_t SetPrinterDataW(HANDLE printer, const char16_t* valueName, uint32_t type, const uint8_t* data,
                         uint32_t size) {
  return SetPrinterDataExW(printer, kPrinterDataKey.data(), valueName, type, data, size);
}

uint32_t DeletePrinterDataW(HANDLE printer, const char16_t* valueName) {
  return DeletePrinterDataExW(printer, kPrinterDataKey.data(), valueName);
}

uint32_t EnumPrinterDataExW(HANDLE printer, const char16_t* keyName, uint8_t* buffer, uint32_t size,
                            uint32_t* needed, uint32_t* returned) {
  if (returned) *returned = 0;
  std::vector<marvo::registry::NamedValue> values;
  const uint32_t status = EnumPrinterData(printer, Text(keyName), values);
  if (status != ERROR_SUCCESS) return status;
  const bool packed = PackRecords<PRINTER_ENUM_VALUESW>(
      buffer, size, needed, values.size(), [&](Packer& packer, size_t i, PRINTER_ENUM_VALUESW& out) {
        out.pValueName = packer.String(values[i].name);
        // This is the name's byte count including its zero: "Color" has 5 characters, so 12 bytes.
        out.cbValueName = static_cast<uint32_t>((values[i].name.size() + 1) * sizeof(char16_t));
        out.dwType = values[i].value.type;
        out.pData = packer.Bytes(values[i].value.data);
        out.cbData = static_cast<uint32_t>(values[i].value.data.size());
      });
  // A short buffer maps to ERROR_MORE_DATA, and returned stays 0 from the start of the call.
  if (!packed) return ERROR_MORE_DATA;
  if (returned) *returned = static_cast<uint32_t>(values.size());
  return ERROR_SUCCESS;
}
