#pragma once
// What the spooler tells the printer interface library about printers and documents: a printer
// set up, refreshed or deleted (the shared data folder with its files, the relay's start at logon
// and now, the print processor's name), a driver upgrade, and the document questions.
#include <cstdint>

#include "pi/relay_autostart.h"
#include "platform/spooler/spooler.h"

namespace marvo::pi {

// Printer events.
inline constexpr int32_t PRINTER_EVENT_ADD_CONNECTION = 1;
inline constexpr int32_t PRINTER_EVENT_DELETE_CONNECTION = 2;
inline constexpr int32_t PRINTER_EVENT_INITIALIZE = 3;
inline constexpr int32_t PRINTER_EVENT_DELETE = 4;
inline constexpr int32_t PRINTER_EVENT_CACHE_REFRESH = 5;
inline constexpr int32_t PRINTER_EVENT_ATTRIBUTES_CHANGED = 7;

// The default watermark list's size limit: a "Marvowm.dat" of this many bytes or fewer is new or
// nearly empty and gets the default list written over its keys.
inline constexpr uint64_t kEmptyWatermarkListBytes = 49;

// Initialise (3) and cache refresh (5) prepare the shared data folder and, for a local printer, the
// relay; delete (4) removes them again; every other event answers true and does nothing.
bool PrinterEvent(const char16_t* printerName, int32_t event, const SessionServices& services);

// Creates the shared data folder, "MarvoSettings.dat" when missing, and "Marvowm.dat" with the
// default watermark list when it is missing or holds 49 bytes or fewer. Failures are ignored.
void PrepareSharedDataFolder();

// What DrvUpgradePrinter is given at level 1.
struct DRIVER_UPGRADE_INFO_1 {
  char16_t* pPrinterName;
  char16_t* pOldDriverDirectory;
};

// Level 1 only: opens the printer named in the upgrade information with full access and closes it.
bool UpgradePrinter(uint32_t level, const void* info);
// 1 for the document events 1 to 10 (nothing to do), 0 for any other.
int32_t DocumentEvent(uint32_t event);

}  // namespace marvo::pi
