#pragma once
// The port monitor: the table of port entry points the language monitor forwards to. A port name
// is opened through the port table (port_table.h), which binds it to a file, a TCP printer, a USB
// printer or the printer simulator.
//
// A document keeps the connection that StartDocPort made: when it breaks off (the printer was
// switched off or unplugged), every later call of the document fails with
// ERROR_DEVICE_NOT_CONNECTED, so that the rest of a job never goes to a printer that did not get
// its start. Outside a document a call connects when it needs to.
#include <chrono>
#include <optional>
#include <string_view>

#include "platform/ports/monitor.h"

namespace marvo::ports {

// The port monitor's table (OpenPort, StartDocPort, WritePort, ReadPort, EndDocPort, ClosePort,
// GetPrinterDataFromPort, SetPortTimeOuts; the other slots are absent).
const MONITOR& PortMonitor();

// What the port monitor has seen of an open port's printer, for the spooler (the port monitors of
// Windows tell the spooler about their ports too).
struct PortCondition {
  // The current document's connection broke off; `lostError` says how.
  bool connectionLost = false;
  uint32_t lostError = 0;
  // When the printer last answered (a read or a query that came back), or the document started.
  std::chrono::steady_clock::time_point lastAnswer;
};
// The condition of the port of that name (compared without case) that this process has open.
std::optional<PortCondition> PortConditionOf(std::u16string_view portName);

}  // namespace marvo::ports
