#pragma once
// The spooler's printers for the monitor's job records.
#include "lm/monitor/printer_queue.h"

namespace marvo::lm {

class SpoolerQueue final : public PrinterQueue {
 public:
  void* OpenPrinter(std::u16string_view printerName) override;
  void LastPageEjected(void* printer, uint32_t jobId) override;
  void CancelledByPrinter(void* printer, uint32_t jobId) override;
  void ClosePrinter(void* printer) override;
};

}  // namespace marvo::lm
