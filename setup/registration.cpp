/*
 * Registers the family's driver, language monitor, print processor and printer with the spooler,
 * and checks what is already registered. The driver and the processor are named by bare file
 * names, which the spooler looks up in the driver version folder, so those files must be in place
 * first. EnsureDefaultPrinter ties the steps together: it registers the driver and adds the
 * printer on the simulator port only when the printer cannot be opened by name.
 */
#include "setup/registration.h"

#include <algorithm>
#include <string>

#include "base/last_error.h"
#include "base/utf16.h"
#include "common/install_layout.h"
#include "platform/spooler/spooler.h"
#include "platform/spooler/spooler_setup.h"

namespace marvo::registration {
namespace {

// A file name as the spooler takes it: without a folder, it is looked for in the driver version
// folder, where the installer puts the driver's files.
std::u16string DriverFile(install::Deliverable deliverable) {
  return Utf8ToUtf16(std::string(install::FileName(deliverable)));
}

}  // namespace

bool DriverRegistered() {
  // A list that cannot be read answers "registered", so that nothing is registered twice.
  const auto drivers = spooler::EnumDrivers(spooler::kDefaultEnvironment);
  return !drivers || std::any_of(drivers->begin(), drivers->end(),
                                 [](const spooler::DriverInfo& d) { return EqualsNoCase(d.name, kDriverName); });
}

// Unlike DriverRegistered, a monitor list that cannot be read answers "not registered".
bool MonitorRegistered(std::u16string_view name) {
  const auto monitors = spooler::EnumMonitors();
  return monitors && std::any_of(monitors->begin(), monitors->end(),
                                 [&](const std::u16string& m) { return EqualsNoCase(m, name); });
}

bool RegisterMonitor() {
  return spooler::AddMonitor({std::u16string(kMonitorName), u"", DriverFile(install::Deliverable::Marvolm)});
}

bool RegisterProcessor() {
  return spooler::AddPrintProcessor(spooler::kDefaultEnvironment, DriverFile(install::Deliverable::Marvopro),
                                    kProcessorName);
}

bool RegisterDriver() {
  const auto drivers = spooler::EnumDrivers(spooler::kDefaultEnvironment);
  // A driver list that cannot be read fails without registering, although DriverRegistered answers
  // yes in that case.
  if (!drivers) return false;
  // A driver already registered by name counts as success, and no second record is added.
  if (std::any_of(drivers->begin(), drivers->end(),
                  [](const spooler::DriverInfo& d) { return EqualsNoCase(d.name, kDriverName); })) {
    return true;
  }
  spooler::DriverInfo driver;
  driver.name = kDriverName;
  driver.driverPath = DriverFile(install::Deliverable::Marvodr);
  driver.configFile = DriverFile(install::Deliverable::Marvopi);
  driver.dataFile = DriverFile(install::Deliverable::MarvouiTexts);
  driver.helpFile = DriverFile(install::Deliverable::MarvouiHelp);
  driver.dependentFiles = {DriverFile(install::Deliverable::Marvoui), DriverFile(install::Deliverable::Marvorc),
                           DriverFile(install::Deliverable::Marvolm)};
  driver.monitorName = kMonitorName;
  driver.defaultDatatype = u"RAW";
  return spooler::AddDriver(driver);
}

bool AddPrinter(std::u16string_view port) {
  // The last error is read only after AddNamedPrinter failed; a failure for any other reason stays
  // false.
  return AddNamedPrinter(kPrinterName, port) || GetLastError() == ERROR_PRINTER_ALREADY_EXISTS;
}

bool AddNamedPrinter(std::u16string_view name, std::u16string_view port) {
  spooler::PrinterInfo2 info;
  info.printerName = name;
  info.driverName = kDriverName;
  info.portName = port;
  info.printProcessor = kProcessorName;
  info.datatype = u"RAW";
  info.attributes = PRINTER_ATTRIBUTE_ENABLE_BIDI;
  const HANDLE printer = spooler::AddPrinter(info);
  // True only when a handle came back and could be closed.
  return printer && ClosePrinter(printer);
}

bool EnsureDefaultPrinter() {
  HANDLE printer = nullptr;
  // An existing printer is opened and closed again. Only an unknown printer name leads on to
  // registration, and any other error in opening returns false.
  if (OpenPrinterW(std::u16string(kPrinterName).c_str(), &printer, nullptr)) return ClosePrinter(printer);
  if (GetLastError() != ERROR_INVALID_PRINTER_NAME) return false;
  // The driver comes before the printer, and the first failure stops the sequence.
  return RegisterDriver() && AddPrinter(kSimulatorPort);
}

}  // namespace marvo::registration
