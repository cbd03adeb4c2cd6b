#pragma once
// The port monitor: the table of port entry points the language monitor forwards to. A port name
// is opened through the port table (port_table.h), which binds it to a file, a TCP printer, a USB
// printer or the printer simulator.
#include "platform/ports/monitor.h"

namespace marvo::ports {

// The port monitor's table (OpenPort, StartDocPort, WritePort, ReadPort, EndDocPort, ClosePort,
// GetPrinterDataFromPort, SetPortTimeOuts; the other slots are absent).
const MONITOR& PortMonitor();

}  // namespace marvo::ports
