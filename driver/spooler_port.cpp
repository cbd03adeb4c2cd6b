/*
 * Wraps the printer handle in a closure that zeroes the written count and passes each buffer to
 * WritePrinter.
 */
#include "driver/spooler_port.h"

#include "platform/spooler/spooler.h"

namespace marvo::driver {

PrinterWrite WriteThroughSpooler(HANDLE printer) {
  return [printer](std::span<const uint8_t> data, uint32_t& written) {
    written = 0;
    return ::WritePrinter(printer, data.data(), static_cast<uint32_t>(data.size()), &written);
  };
}

}  // namespace marvo::driver
