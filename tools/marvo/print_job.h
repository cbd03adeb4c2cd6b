#pragma once
// What the printing commands share: a spooler printer opened for printing (the default printer
// added on a fresh install), the rendering library its driver names, and device contexts on it.
#include <memory>
#include <string>
#include <vector>

#include "base/utf16.h"
#include "common/paper_list.h"
#include "common/printer_handle.h"
#include "common/print_settings.h"
#include "platform/gdi/device_context.h"
#include "platform/spooler/spooler.h"
#include "setup/registration.h"

namespace marvo::cli {

// The printer the commands use when none is named.
inline const std::string kDefaultPrinter = Utf16ToUtf8(registration::kPrinterName);

// Adds the default printer when `name` names it and it is missing, as on a fresh install; throws
// std::runtime_error saying why when it cannot be added.
void AddDefaultPrinterIfMissing(const std::string& name);
// Opens a printer with the access asked, the default printer added first when missing. Throws
// std::runtime_error saying why when the printer cannot be opened.
PrinterHandle OpenCommandPrinter(const std::string& name, uint32_t access = PRINTER_ACCESS_USE);

class PrinterSession {
 public:
  // Opens the printer; the default printer is added first when missing. Throws
  // std::runtime_error saying why when the printer cannot be opened.
  explicit PrinterSession(const std::string& name);
  PrinterSession(const PrinterSession&) = delete;
  PrinterSession& operator=(const PrinterSession&) = delete;

  const std::string& Name() const { return name_; }
  HANDLE Handle() const { return handle_.get(); }
  const spooler::PrinterInfo2& Info() const { return info_; }
  std::vector<PaperEntry> Papers() const;
  // A device context printing with `record` through the spooler on this printer; with a
  // descriptor, its documents go to that as they are written.
  std::unique_ptr<gdi::DeviceContext> OpenDevice(const PrintSettings& record, int descriptor = -1) const;

 private:
  std::string name_;
  PrinterHandle handle_;
  spooler::PrinterInfo2 info_;
};

}  // namespace marvo::cli
