#pragma once
// The despooler: the spooler's side that takes a printer's spooled jobs in queue order, one at a time
// per port, and sends each through the printer's language monitor to its port. A job is marked
// printing while it goes, counts its pages as they are sent, and leaves the queue when the monitor
// reports that its last page left the printer (a printer with PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS
// keeps it, marked printed). Cancelling a job midway (SetJobW from any process) stops its data and
// has the monitor abort it on the printer; pausing it holds the data until it is resumed; a job the
// printer cancels leaves the queue as cancelled. A job that could not be sent, or that the printer
// did not print to its end (its connection broke off, it stopped answering or taking data), stays
// in the queue marked with an error and is tried again by the next despooler of its printer.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace marvo::despooler {

struct Progress {
  uint32_t jobId = 0;  // 0: the queue as a whole
  // "waiting" (for the jobs before it, a paused job or printer, or another despooler), "printing",
  // "paused", "printed", "cancelled" or "failed".
  std::string_view state;
  uint32_t pagesSent = 0;
  // From the status exchange file while the job prints: the printer's condition (a status value,
  // lm/exchange/status_words.h) once it changed during the job, and "PageNumber".
  std::optional<long> printerStatus;
  std::optional<long> printerPage;
  // Waiting because another process is sending to the printer's port.
  bool behindAnotherProcess = false;
  // The printer has not answered for a while: it may be switched off or unplugged.
  bool printerSilent = false;
};
using ProgressFn = std::function<void(const Progress&)>;

// The progress in words, for a person watching: "job 7: printing, 2 pages sent (printer: page 2)".
std::string ProgressText(const Progress& progress);

enum class Outcome { Printed, Cancelled, Failed };

struct Options {
  // A printer that answers nothing for this long while it holds a job fails the job.
  std::chrono::milliseconds printerSilenceLimit{std::chrono::seconds(60)};
};

// Sends the queue's jobs up to and including jobId, in order, and returns when the printer has
// printed that job, or it was cancelled (by a user or at the printer), or it failed; while another
// process sends to the printer's port, it waits its turn. Cancelled and Failed say why in *why
// (Failed always; Cancelled when the printer cancelled it).
Outcome DespoolJob(std::u16string_view printer, uint32_t jobId, const ProgressFn& progress, std::string* why,
                   const Options& options = {});

// Sends every job of the queue that is ready to print, in order; Failed at the first job that
// cannot be sent or printed, or when the printer is paused (the reason in *why). Waits while another
// process sends to the printer's port.
Outcome DespoolQueue(std::u16string_view printer, const ProgressFn& progress, std::string* why,
                     const Options& options = {});

}  // namespace marvo::despooler
