/*
 * Serves the spooler's device-mode conversion call. ConvertDevMode checks size and dispatches by
 * mode to one of three paths: converting into the caller's format, converting into the oldest
 * format, or filling in the driver's default record. Each path checks out and the buffer size
 * before writing, and reports failures through Fail, which sets the last error.
 */
#include "pi/convert_devmode.h"

#include <cstring>

#include "base/last_error.h"
#include "common/print_settings.h"
#include "common/printer_handle.h"
#include "pi/locale_choice.h"

namespace marvo::pi {
namespace {

constexpr DevModeHeader kOldestHeader{kSpecVersion320, 0x0350, 188, 32};
// The oldest header must describe exactly 188 + 32 = 220 bytes.
static_assert(kOldestHeader.size + kOldestHeader.driverExtra == kOldestRecordSize);

bool Fail(uint32_t error) {
  SetLastError(error);
  return false;
}

bool Convert(std::optional<std::span<const uint8_t>> in, uint8_t* out, int32_t* size) {
  if (!out || *size < static_cast<int32_t>(kHeaderSize)) return Fail(ERROR_INVALID_PARAMETER);
  // The target format is whatever header the caller already placed in out, and its total size
  // decides how much is converted.
  const size_t needed = ReadHeader(std::span(out, kHeaderSize))->TotalSize();
  // In this mode a too-small buffer fails as an invalid parameter and leaves *size unchanged,
  // unlike the other two modes.
  if (static_cast<size_t>(*size) < needed || !in || !ConvertCopy(*in, std::span(out, needed))) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  *size = static_cast<int32_t>(needed);
  return true;
}

bool ConvertToOldest(std::optional<std::span<const uint8_t>> in, uint8_t* out, int32_t* size) {
  if (!out || *size < kOldestRecordSize) {
    *size = kOldestRecordSize;
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  const std::span<uint8_t> record(out, kOldestRecordSize);
  // The header goes in first so that ConvertCopy converts into the oldest layout.
  WriteHeader(record, kOldestHeader);
  if (!in || !ConvertCopy(*in, record)) return Fail(ERROR_INVALID_PARAMETER);
  *size = kOldestRecordSize;
  return true;
}

bool DriverDefault(const char16_t* printerName, uint8_t* out, int32_t* size) {
  constexpr auto kSize = static_cast<int32_t>(kRecordSize);
  if (!out || *size < kSize) {
    *size = kSize;
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  const PrinterHandle printer = OpenPrinterByName(printerName);
  // Returns false here without calling Fail.
  if (!printer) return false;
  const auto driver = spooler::GetPrinterDriver(printer.get());
  if (!driver) return false;
  PrintSettings record;
  // Defaults take the driver's name and the metric choice of the current locale.
  InitDefaults(record, driver->name, MetricLocale());
  std::memcpy(out, &record, kRecordSize);
  *size = kSize;
  return true;
}

}  // namespace

bool ConvertDevMode(const char16_t* printerName, std::optional<std::span<const uint8_t>> in, uint8_t* out,
                    int32_t* size, uint32_t mode) {
  // Checked first because every path reads *size.
  if (!size) return Fail(ERROR_INVALID_PARAMETER);
  switch (mode) {
    case CDM_CONVERT:
      return Convert(in, out, size);
    case CDM_CONVERT351:
      return ConvertToOldest(in, out, size);
    case CDM_DRIVER_DEFAULT:
      return DriverDefault(printerName, out, size);
    default:
      // An unknown mode fails without setting the last error.
      return false;
  }
}

}  // namespace marvo::pi
