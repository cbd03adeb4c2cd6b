// The entry points of libMarvopi.so, with C linkage, as the spooler and applications call them.
#include <cstdint>
#include <cstring>

#include "base/entry_guard.h"
#include "common/print_settings.h"
#include "pi/convert_devmode.h"
#include "pi/device_capabilities.h"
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
