#pragma once
// What the status monitor asks of the spooler about the printer it follows: the printer check of
// its timer, the printer's jobs, the status it shows for the printer, and the printer to follow.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "statusmon/model/job_fields.h"

namespace marvo::statusmon {

// The answers of the printer check.
enum class PrinterAnswer {
  Offline = 0,        // can't be opened, set to work offline, or its jobs can't be listed
  Paused = 1,         // paused in the spooler
  Nothing = 2,        // nothing to report
  BidiOff = 3,        // bidirectional communication is off
  AllJobsPaused = 4,  // every queued job is paused
  NotUsb = 5,         // its port name does not begin with "USB"
  Idle = 6,           // no jobs
};

struct PrinterCheck {
  PrinterAnswer answer = PrinterAnswer::Offline;
  bool hasJobs = false;
  bool anyPrinting = false;
  bool directPrint = false;  // "Print directly to the printer"
  std::u16string port;
};
PrinterCheck CheckPrinter(std::u16string_view printer);

// The printer's queue; nothing when the printer can't be opened or its jobs listed.
std::optional<std::vector<QueuedJob>> PrinterJobs(std::u16string_view printer);
// Whether the job is still in the printer's queue, not yet printed.
bool JobQueued(std::u16string_view printer, uint32_t jobId);
// Sets the status the spooler shows for the printer (PRINTER_STATUS_* bits); false when the
// printer can't be opened with administer access.
bool SetSpoolerStatus(std::u16string_view printer, uint32_t status);
// Cancels the printer's first job that is printing or restarting.
void CancelPrintingJob(std::u16string_view printer);

// The driver the status monitor follows printers of.
inline constexpr std::u16string_view kDriverName = u"Olvane Marvo";
// The first local printer of that driver whose check answers neither offline nor "not USB".
std::optional<std::u16string> FindPrinterToFollow();

}  // namespace marvo::statusmon
