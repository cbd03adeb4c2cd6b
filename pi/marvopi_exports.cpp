// The entry points of libMarvopi.so, with C linkage, as the spooler and applications call them.
#include <cstdint>
#include <cstring>

#include "base/entry_guard.h"
#include "common/print_settings.h"
#include "pi/convert_devmode.h"
#include "pi/device_capabilities.h"
#include "pi/printer_events.h"
#include "pi/property_sheets.h"

#define MARVOPI_EXPORT extern "C" __attribute__((visibility("default")))

using marvo::GuardEntry;
using marvo::dialog::SheetInfo;
using marvo::dialog::SheetOwner;

// Converts a settings record (see marvo::pi::ConvertDevMode): mode 1 into out's own format, 2 into
// the oldest format, 4 writes the driver's default record for the named printer. `size` holds
// out's byte count on entry and the record's size on return. Returns 1 on success, 0 on failure
// with the last error set.
MARVOPI_EXPORT int32_t DrvConvertDevMode(const char16_t* printerName, const void* in, void* out, int32_t* size,
                                         uint32_t mode) {
  return GuardEntry<int32_t>(0, [&] {
    return marvo::pi::ConvertDevMode(printerName, marvo::DevModeBytes(in), static_cast<uint8_t*>(out), size, mode);
  });
}

// Answers a capability (its number taken as 16 bits) for the defaults merged with `devmode`; with
// `output`, writes the capability's list into it (the caller sized it by asking without one).
MARVOPI_EXPORT int32_t DrvDeviceCapabilities(HANDLE printer, const char16_t* deviceName, uint32_t capability,
                                             void* output, const void* devmode) {
  return GuardEntry<int32_t>(-1, [&] {
    const auto answer = marvo::pi::DeviceCapability(printer, deviceName ? deviceName : u"",
                                                    static_cast<uint16_t>(capability), output != nullptr,
                                                    marvo::DevModeBytes(devmode));
    if (output && !answer.output.empty()) std::memcpy(output, answer.output.data(), answer.output.size());
    return answer.value;
  });
}

// The host's sheet routines for the document and the device sheets.
MARVOPI_EXPORT intptr_t DrvDocumentPropertySheets(SheetInfo* info, intptr_t param) {
  return GuardEntry<intptr_t>(-1, [&] { return marvo::pi::DocumentPropertySheets(info, param); });
}
MARVOPI_EXPORT intptr_t DrvDevicePropertySheets(SheetInfo* info, intptr_t param) {
  return GuardEntry<intptr_t>(-1, [&] { return marvo::pi::DevicePropertySheets(info, param); });
}

// The document settings of a printer: 1208 for a size query, 1 (OK) or 2 (Cancel) after the sheets,
// negative on failure.
MARVOPI_EXPORT int32_t DrvDocumentProperties(const SheetOwner* window, HANDLE printer, const char16_t* deviceName,
                                             void* output, const void* input, uint32_t mode) {
  return GuardEntry<int32_t>(-1, [&] {
    return marvo::pi::DocumentProperties(window, printer, deviceName, output, input, mode);
  });
}
MARVOPI_EXPORT int32_t DrvAdvancedDocumentProperties(const SheetOwner* window, HANDLE printer,
                                                     const char16_t* deviceName, void* output, const void* input) {
  return GuardEntry<int32_t>(0, [&] {
    return marvo::pi::AdvancedDocumentProperties(window, printer, deviceName, output, input);
  });
}

// The printer's own settings (the device sheets): 1 when the sheet's result is non-zero, else 0.
MARVOPI_EXPORT int32_t PrinterProperties(const SheetOwner* window, HANDLE printer) {
  return GuardEntry<int32_t>(0, [&] { return marvo::pi::PrinterProperties(window, printer); });
}

// The spooler's printer events: 3 (initialised), 4 (deleted) and 5 (cache refresh) are handled,
// every other event answers 1 (true). 0 with the last error set when an event fails.
MARVOPI_EXPORT int32_t DrvPrinterEvent(const char16_t* printerName, int32_t event, uint32_t /*flags*/,
                                       intptr_t /*param*/) {
  return GuardEntry<int32_t>(0, [&] {
    return marvo::pi::PrinterEvent(printerName, event, marvo::pi::SystemSessionServices()) ? 1 : 0;
  });
}

// A driver upgrade (level 1, a DRIVER_UPGRADE_INFO_1): 1 when the printer named in it opens with
// full access, else 0 with ERROR_INVALID_PARAMETER.
MARVOPI_EXPORT int32_t DrvUpgradePrinter(uint32_t level, const void* upgradeInfo) {
  return GuardEntry<int32_t>(0, [&] { return marvo::pi::UpgradePrinter(level, upgradeInfo) ? 1 : 0; });
}

// Document events 1 to 10 (the event taken as 16 bits) answer 1 with nothing to do; others 0.
MARVOPI_EXPORT int32_t DrvDocumentEvent(HANDLE /*printer*/, void* /*dc*/, int32_t event, uint32_t /*inSize*/,
                                        void* /*in*/, uint32_t /*outSize*/, void* /*out*/) {
  return GuardEntry<int32_t>(0, [&] { return marvo::pi::DocumentEvent(static_cast<uint32_t>(event)); });
}

// Every job may print.
MARVOPI_EXPORT int32_t DevQueryPrintEx(void* /*queryInfo*/) { return 1; }
