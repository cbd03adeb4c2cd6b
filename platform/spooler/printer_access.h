#pragma once
// Printer handles and the one way every printer call reaches its printer: check the handle and
// its rights, then work on the printer's registry key inside one transaction.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/spooler/key_store.h"
#include "platform/spooler/spooler.h"

namespace marvo::spooler {

struct PrinterHandle {
  std::u16string name;  // as the printer was added
  uint32_t access = 0;
};

HANDLE NewPrinterHandle(PrinterHandle handle);
std::optional<PrinterHandle> FindPrinterHandle(HANDLE printer);
bool ForgetPrinterHandle(HANDLE printer);

// The printer's key in the machine hive, and the key holding an environment's drivers.
std::u16string PrinterKey(std::u16string_view printerName);
std::u16string DriverKey(std::u16string_view environment);

// Runs work(store, printer key id, handle) for a live handle, in a write transaction when write is
// set. ERROR_INVALID_HANDLE for a handle that is not live, ERROR_ACCESS_DENIED when administer is
// needed and the handle lacks it, ERROR_PRINTER_DELETED when the printer is gone.
template <class Work>
uint32_t WithPrinter(HANDLE printer, bool administer, bool write, Work work) {
  const auto handle = FindPrinterHandle(printer);
  if (!handle) return ERROR_INVALID_HANDLE;
  if (administer && !(handle->access & PRINTER_ACCESS_ADMINISTER)) return ERROR_ACCESS_DENIED;
  auto onStore = [&](registry::KeyStore& store) -> uint32_t {
    const auto key = store.Find(PrinterKey(handle->name));
    return key ? work(store, *key, *handle) : ERROR_PRINTER_DELETED;
  };
  return write ? registry::WriteStore(registry::Hive::Machine, onStore)
               : registry::ReadStore(registry::Hive::Machine, onStore);
}

// Whether any printer uses the driver (inside a transaction on the machine hive).
bool AnyPrinterUses(registry::KeyStore& store, std::u16string_view driver);

// Reads the printer's information, lets edit change it and writes it back, in one transaction
// (administer access needed). The name, status and job fields are not written from it.
uint32_t UpdatePrinter(HANDLE printer, const std::function<uint32_t(PrinterInfo2&)>& edit);
// Sets or clears the printer's paused state / replaces the status reported beside it.
uint32_t SetPrinterPaused(HANDLE printer, bool paused);
uint32_t SetPrinterStatus(HANDLE printer, uint32_t status);

// Printer events for the driver's configuration library's DrvPrinterEvent.
inline constexpr int32_t kPrinterEventInitialize = 3;
inline constexpr int32_t kPrinterEventDelete = 4;
// Tells the printer's driver of the event, as the spooler does when it adds (initialise) and
// deletes a printer. True when the driver's DrvPrinterEvent succeeded, or when the driver has no
// configuration library or no such entry point; false, with the driver's last error, when it failed.
bool SendPrinterEvent(HANDLE printer, int32_t event);

// Aborts the document left open on the handle, if any (closing a handle does this).
void AbortOpenDocument(HANDLE printer);

// For the success-flag calls: sets the last error when status is a failure; true on success.
inline bool Report(uint32_t status) {
  if (status != ERROR_SUCCESS) SetLastError(status);
  return status == ERROR_SUCCESS;
}

}  // namespace marvo::spooler
