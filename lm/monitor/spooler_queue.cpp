#include "lm/monitor/spooler_queue.h"

#include <string>

#include "platform/spooler/spooler.h"

namespace marvo::lm {

void* SpoolerQueue::OpenPrinter(std::u16string_view printerName) {
  const std::u16string name(printerName);
  HANDLE printer = nullptr;
  return OpenPrinterW(name.c_str(), &printer, nullptr) ? printer : nullptr;
}

// The spooler marks the job printed; what the monitor could do about a refusal is nothing.
void SpoolerQueue::LastPageEjected(void* printer, uint32_t jobId) {
  if (printer) SetJobW(printer, jobId, 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED);
}

// The printer's cancel counts as the user's: the job leaves the queue as cancelled.
void SpoolerQueue::CancelledByPrinter(void* printer, uint32_t jobId) {
  if (printer) SetJobW(printer, jobId, 0, nullptr, JOB_CONTROL_CANCEL);
}

void SpoolerQueue::ClosePrinter(void* printer) {
  if (printer) ::ClosePrinter(printer);
}

}  // namespace marvo::lm
