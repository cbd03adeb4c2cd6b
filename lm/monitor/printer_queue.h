#pragma once
// The spooler's side of a job as the monitor sees it: the printer handle each job keeps from its
// start to its end, and how the job ended on the printer: its last page left the printer, or the
// printer cancelled it. A job that ended neither way (swallowed in time-out mode, aborted, cut
// off) is left for the spooler to find not printed.
#include <cstdint>
#include <string_view>

namespace marvo::lm {

class PrinterQueue {
 public:
  virtual ~PrinterQueue() = default;
  // A handle on the printer, or null with the last error set.
  virtual void* OpenPrinter(std::u16string_view printerName) = 0;
  virtual void LastPageEjected(void* printer, uint32_t jobId) = 0;
  virtual void CancelledByPrinter(void* printer, uint32_t jobId) = 0;
  virtual void ClosePrinter(void* printer) = 0;
};

}  // namespace marvo::lm
