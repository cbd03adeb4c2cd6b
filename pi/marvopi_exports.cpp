// The entry points of libMarvopi.so, with C linkage, as the spooler calls them.
#include <cstdint>

#include "base/entry_guard.h"
#include "common/print_settings.h"
#include "pi/convert_devmode.h"

#define MARVOPI_EXPORT extern "C" __attribute__((visibility("default")))

// Converts a settings record (see marvo::pi::ConvertDevMode): mode 1 into out's own format, 2 into
// the oldest format, 4 writes the driver's default record for the named printer. `size` holds
// out's byte count on entry and the record's size on return. Returns 1 on success, 0 on failure
// with the last error set.
MARVOPI_EXPORT int32_t DrvConvertDevMode(const char16_t* printerName, const void* in, void* out, int32_t* size,
                                         uint32_t mode) {
  return marvo::GuardEntry<int32_t>(0, [&] {
    return marvo::pi::ConvertDevMode(printerName, marvo::DevModeBytes(in), static_cast<uint8_t*>(out), size, mode);
  });
}
