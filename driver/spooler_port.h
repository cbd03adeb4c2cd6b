#pragma once
// The job stream's way out: the spooler's WritePrinter on the printer handle the device was
// enabled with.
#include "driver/device_state.h"

namespace marvo::driver {

PrinterWrite WriteThroughSpooler(HANDLE printer);

}  // namespace marvo::driver
