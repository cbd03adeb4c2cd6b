#pragma once
// A printer handle that closes itself.
#include <utility>

#include "platform/spooler/spooler.h"

namespace marvo {

class PrinterHandle {
 public:
  PrinterHandle() = default;
  explicit PrinterHandle(HANDLE handle) : handle_(handle) {}
  PrinterHandle(PrinterHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  PrinterHandle& operator=(PrinterHandle&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  ~PrinterHandle() {
    if (handle_) ClosePrinter(handle_);
  }
  HANDLE get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  HANDLE handle_ = nullptr;
};

// Opens a printer by name with the access asked (use access by default); empty, with the last error
// set, when it cannot be opened.
inline PrinterHandle OpenPrinterByName(const char16_t* name, uint32_t access = PRINTER_ACCESS_USE) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
  HANDLE handle = nullptr;
  if (!name) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return {};
  }
  if (!OpenPrinterW(name, &handle, &defaults)) return {};
  return PrinterHandle(handle);
}

}  // namespace marvo
