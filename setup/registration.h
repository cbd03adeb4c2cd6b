#pragma once
// What the installer registers with the spooler: the printer driver (with its files, its language
// monitor and its data type), the print processor the printer names, and the printer. One home for
// the names and records; until the installer exists, `marvo print` adds the printer of a fresh
// install through here.
#include <string_view>

namespace marvo::registration {

inline constexpr std::u16string_view kPrinterName = u"Olvane Marvo";
inline constexpr std::u16string_view kDriverName = u"Olvane Marvo";
inline constexpr std::u16string_view kMonitorName = u"Olvane Marvo Language Monitor";
inline constexpr std::u16string_view kProcessorName = u"Olvane Marvo Processor";
// The port of the printer a fresh install prints on: the printer simulator. It is named like a USB
// printer's port because the language monitor and the status monitor treat it as one (status read
// by vendor request, the status monitor following the printer).
inline constexpr std::u16string_view kSimulatorPort = u"USBSIM001";

// Registers the driver "Olvane Marvo" (rendering library Marvodr, configuration library Marvopi,
// data file "Marvoui.dat", help "Marvoui.chm", the dependent libraries Marvoui, Marvorc and Marvolm,
// language monitor, RAW data) unless a driver of that name is registered. The files are named
// without a folder: the spooler finds them in the driver version folder, where the installer put
// them. False with the last error set.
bool RegisterDriver();
bool DriverRegistered();
// Registers the language monitor (library Marvolm) and the print processor (library Marvopro);
// false with the last error set, ERROR_PRINT_MONITOR_ALREADY_INSTALLED /
// ERROR_PRINT_PROCESSOR_ALREADY_INSTALLED when they are registered already.
bool RegisterMonitor();
bool MonitorRegistered(std::u16string_view name);
bool RegisterProcessor();
// Adds the printer "Olvane Marvo" with the driver and the print processor on `port`, with
// bidirectional communication on, as for every printer of a driver with a language monitor. True
// when it was added or exists already (another process adding it at the same moment is as good);
// false with the last error set.
bool AddPrinter(std::u16string_view port);
// Adds a printer of the driver named `name` on `port`, as AddPrinter does; false with the last error
// set, ERROR_PRINTER_ALREADY_EXISTS when a printer of that name exists.
bool AddNamedPrinter(std::u16string_view name, std::u16string_view port);
// The printer of a fresh install: the driver and the printer on the simulator's port, each added
// when missing. Needs a print administrator when something must be added.
bool EnsureDefaultPrinter();

}  // namespace marvo::registration
