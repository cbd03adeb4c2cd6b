#pragma once
// The device page (dialog 511) of the printer's own sheet: the printer's sleep time, which it sends
// by writing the settings command file and printing the "Set sleep time" document, the maker's
// texts and the support button.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/sheet_context.h"
#include "platform/dialog/property_sheet.h"

namespace marvo::ui {

const dialog::DialogLayout& DeviceLayout();

// What the page asks of the system; tests put their own in.
struct DeviceServices {
  // Prints the empty one-page document "Set sleep time" on the printer with the record: the last
  // error on failure, ERROR_SUCCESS when it was printed.
  std::function<uint32_t(const std::u16string& printerName, const PrintSettings& record)> printSleepTimeDocument;
  // Opens a web address in the desktop's browser; false when it cannot.
  std::function<bool(const std::string& address)> openAddress;
};
DeviceServices SystemDeviceServices();

std::unique_ptr<dialog::PageLogic> CreateDevicePage(SheetContext& context);
std::unique_ptr<dialog::PageLogic> CreateDevicePage(SheetContext& context, DeviceServices services);

// The maker's support address: the machine's setting "SupportAddress" under "SOFTWARE\Olvane\Marvo",
// else the built-in one. Only http and https addresses count.
std::string SupportAddress();

}  // namespace marvo::ui
