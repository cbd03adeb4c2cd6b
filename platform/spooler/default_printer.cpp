// The printer of a fresh install.
#include <algorithm>

#include "base/utf16.h"
#include "platform/spooler/printer_access.h"

namespace marvo::spooler {

// Any open failure other than an unknown printer name ends with false. Otherwise the driver is
// added only when none of that name is listed, and then the printer is added.
bool EnsureDefaultPrinter() {
  HANDLE printer = nullptr;
  // When the printer already exists, the result is whether ClosePrinter succeeds.
  if (OpenPrinterW(std::u16string(kDefaultPrinterName).c_str(), &printer, nullptr)) return ClosePrinter(printer);
  if (GetLastError() != ERROR_INVALID_PRINTER_NAME) return false;

  const auto drivers = EnumDrivers(kDefaultEnvironment);
  if (!drivers) return false;
  // Driver names are compared without case, so a differently cased entry counts as present.
  const bool haveDriver = std::any_of(drivers->begin(), drivers->end(),
                                      [](const DriverInfo& d) { return EqualsNoCase(d.name, kDefaultDriverName); });
  if (!haveDriver) {
    DriverInfo driver;
    driver.name = kDefaultDriverName;
    driver.driverPath = u"libMarvodr.so";
    driver.configFile = u"libMarvopi.so";
    driver.dataFile = u"Marvoui.dat";
    driver.monitorName = u"Olvane Marvo Language Monitor";
    driver.defaultDatatype = u"RAW";
    if (!AddDriver(driver)) return false;
  }
  PrinterInfo2 info;
  info.printerName = kDefaultPrinterName;
  info.driverName = kDefaultDriverName;
  info.portName = kDefaultPortName;
  info.printProcessor = u"Olvane Marvo Processor";
  info.datatype = u"RAW";
  printer = AddPrinter(info);
  // Another process adding it at the same moment is as good.
  if (!printer) return GetLastError() == ERROR_PRINTER_ALREADY_EXISTS;
  return ClosePrinter(printer);
}

}  // namespace marvo::spooler
