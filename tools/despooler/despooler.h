#pragma once
// The despooler: the spooler's side that takes a printer's spooled jobs in queue order, one at a time
// per port, and sends each through the printer's language monitor to its port. A job is marked
// printing while it goes, counts its pages as they are sent, and leaves the queue when the printer has
// taken it (a printer with PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS keeps it, marked printed). Cancelling a
// job midway (SetJobW from any process) stops its data and has the monitor abort it on the printer;
// pausing it holds the data until it is resumed. A job that could not be sent stays in the queue
// marked with an error and is tried again by the next despooler of its printer.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace marvo::despooler {

struct Progress {
  uint32_t jobId = 0;
  // "waiting" (for the jobs before it, a paused job or printer, or another despooler), "printing",
  // "paused", "printed", "cancelled" or "failed".
  std::string_view state;
  uint32_t pagesSent = 0;
  // From the status exchange file while the job prints: "CurrentPrinterStatus" and "PageNumber".
  std::optional<long> printerStatus;
  std::optional<long> printerPage;
};
using ProgressFn = std::function<void(const Progress&)>;

// The progress in words, for a person watching: "job 7: printing, 2 pages sent (printer: page 2)".
std::string ProgressText(const Progress& progress);

enum class Outcome { Printed, Cancelled, Failed };

// Sends the queue's jobs up to and including jobId, in order, and returns when the printer has taken
// that job (or it was cancelled); while another process sends to the printer's port, it waits its
// turn. Failed: the reason is in *why.
Outcome DespoolJob(std::u16string_view printer, uint32_t jobId, const ProgressFn& progress, std::string* why);

// Sends every job of the queue that is ready to print, in order; Failed at the first job that
// cannot be sent, or when the printer is paused (the reason in *why). Waits while another process
// sends to the printer's port.
Outcome DespoolQueue(std::u16string_view printer, const ProgressFn& progress, std::string* why);

}  // namespace marvo::despooler
