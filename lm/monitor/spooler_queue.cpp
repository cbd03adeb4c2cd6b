#include "lm/monitor/spooler_queue.h"

#include <string>

#include "platform/spooler/spooler.h"

namespace marvo::lm {

void* SpoolerQueue::OpenPrinter(std::u16string_view printerName) {
  const std::u16string name(printerName);
  HANDLE printer = nullptr;
  return OpenPrinterW(name.c_str(), &printer, nullptr) ? printer : nullptr;
}

void SpoolerQueue::LastPageEjected(void*, uint32_t) {
  // GAP: the spooler stand-in has no jobs yet. Once it has, this tells it
  // SetJobW(printer, jobId, 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED) so that the job leaves the queue.
}

void SpoolerQueue::ClosePrinter(void* printer) {
  if (printer) ::ClosePrinter(printer);
}

}  // namespace marvo::lm
