#pragma once
// What the printing commands share: a spooler printer opened for printing (the default printer
// added on a fresh install), the rendering library its driver names, and device contexts on it.
#include <memory>
#include <string>
#include <vector>

#include "base/utf16.h"
#include "common/paper_list.h"
#include "common/print_settings.h"
#include "platform/gdi/device_context.h"
#include "platform/spooler/spooler.h"
#include "setup/registration.h"

namespace marvo::cli {

// The printer the commands use when none is named.
inline const std::string kDefaultPrinter = Utf16ToUtf8(registration::kPrinterName);

class PrinterSession {
 public:
  // Opens the printer; the default printer is added first when missing. Throws
  // std::runtime_error saying why when the printer cannot be opened.
  explicit PrinterSession(const std::string& name);
  ~PrinterSession();
  PrinterSession(const PrinterSession&) = delete;
  PrinterSession& operator=(const PrinterSession&) = delete;

  const std::string& Name() const { return name_; }
  HANDLE Handle() const { return handle_; }
  const spooler::PrinterInfo2& Info() const { return info_; }
  std::vector<PaperEntry> Papers() const;
  // A device context printing with `record` through the spooler on this printer; with a
  // descriptor, its documents go to that as they are written.
  std::unique_ptr<gdi::DeviceContext> OpenDevice(const PrintSettings& record, int descriptor = -1) const;

 private:
  std::string name_;
  HANDLE handle_ = nullptr;
  spooler::PrinterInfo2 info_;
};

}  // namespace marvo::cli
