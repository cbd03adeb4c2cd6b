#pragma once
// The job fields of the status window (current page, paper size, paper media, job name, toner
// remaining, printer name), read from the status exchange file for the printer's current job.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "statusmon/model/status_value.h"

namespace marvo::exchange {
class FileAccess;
}

namespace marvo::statusmon {

struct JobFields {
  std::u16string page, paperSize, paperMedia, jobName, toner, printerName;
  friend bool operator==(const JobFields&, const JobFields&) = default;
};

// A job of the printer's queue as the job fields need it.
struct QueuedJob {
  uint32_t status = 0;  // JOB_STATUS_* bits
  std::u16string document;
};
// The printer's current job: the first job printing or restarting, else the first job.
std::optional<QueuedJob> CurrentJob(std::span<const QueuedJob> queue);

// The fields for the current job (none: the printer has no job) while `shown` is displayed.
JobFields ReadJobFields(exchange::FileAccess& exchange, const std::optional<QueuedJob>& job, StatusValue shown);
// The fields with no job: page, size, media and job name read "None"; toner and printer name as
// the exchange file has them.
JobFields IdleJobFields(exchange::FileAccess& exchange);

// The names of the printer's paper codes, by their text-table keys: "PaperSize" (128-156; 146
// and anything else read "Unknown") and "PaperType" (128-136; anything else "Unknow").
std::u16string PaperSizeText(int code);
std::u16string PaperMediaText(int code);

// The print cartridge as [Job Information] "EPStatus" describes it when the cover is open.
struct CartridgeState {
  std::u16string usage;     // expired, used or new
  std::u16string capacity;  // 2K, 6K, 10K or nothing
};
CartridgeState CartridgeOf(uint32_t epStatus);

}  // namespace marvo::statusmon
