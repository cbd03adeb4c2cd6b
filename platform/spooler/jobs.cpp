// The printers' job queues as callers see them: listing jobs and acting on them.
#include <ctime>
#include <type_traits>

#include "platform/spooler/identity.h"
#include "platform/spooler/job_store.h"
#include "platform/spooler/out_buffer.h"
#include "platform/spooler/printer_access.h"

namespace marvo::spooler {
namespace {

// Runs work on the jobs of the handle's printer; ERROR_INVALID_HANDLE for a handle that is not live.
uint32_t WithPrinterJobs(HANDLE printer, bool write,
                         const std::function<uint32_t(sqlite::Database&, const PrinterHandle&)>& work) {
  // An unknown handle fails before any transaction is opened.
  const auto handle = FindPrinterHandle(printer);
  if (!handle) return ERROR_INVALID_HANDLE;
  return WithJobs(write, [&](sqlite::Database& db) { return work(db, *handle); });
}

SYSTEMTIME SystemTimeOf(int64_t unixMs) {
  // Example: 1500 ms gives 1970-01-01 00:00:01, day of week 4, with 500 milliseconds. tm_year
  // counts from 1900 and tm_mon from 0, hence the additions.
  const std::time_t seconds = static_cast<std::time_t>(unixMs / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  // Fields follow SYSTEMTIME order: year, month, day of week, day, hour, minute, second,
  // milliseconds.
  return SYSTEMTIME{static_cast<uint16_t>(utc.tm_year + 1900), static_cast<uint16_t>(utc.tm_mon + 1),
                    static_cast<uint16_t>(utc.tm_wday),        static_cast<uint16_t>(utc.tm_mday),
                    static_cast<uint16_t>(utc.tm_hour),        static_cast<uint16_t>(utc.tm_min),
                    static_cast<uint16_t>(utc.tm_sec),         static_cast<uint16_t>(unixMs % 1000)};
}

// The fields both levels share; level 2 adds the rest.
template <class Record>
void Fill(Packer& packer, const JobInfo& job, Record& out) {
  out.JobId = job.id;
  out.pPrinterName = packer.String(job.printerName);
  out.pMachineName = packer.String(job.machineName);
  out.pUserName = packer.String(job.userName);
  out.pDocument = packer.String(job.document);
  out.pDatatype = packer.String(job.datatype);
  out.Status = job.status;
  out.Priority = job.priority;
  out.Position = job.position;
  out.TotalPages = job.totalPages;
  out.PagesPrinted = job.pagesPrinted;
  out.Submitted = SystemTimeOf(job.submittedMs);
  // Only level 2 records have these fields. pParameters is always an empty string and the notify
  // name is the job's user.
  if constexpr (std::is_same_v<Record, JOB_INFO_2W>) {
    out.pNotifyName = packer.String(job.userName);
    out.pPrintProcessor = packer.String(job.printProcessor);
    out.pParameters = packer.String(u"");
    out.pDriverName = packer.String(job.driverName);
    // Size is clamped: a 5 GB job reports UINT32_MAX.
    out.Size = static_cast<uint32_t>(std::min<uint64_t>(job.size, UINT32_MAX));
  }
}

bool PackJobs(const std::vector<JobInfo>& jobs, uint32_t level, uint8_t* buffer, uint32_t size, uint32_t* needed) {
  const auto fill = [&](auto& packer, size_t i, auto& out) { Fill(packer, jobs[i], out); };
  // Any level other than 1 packs level 2, so callers check the level first.
  return level == 1 ? PackRecords<JOB_INFO_1W>(buffer, size, needed, jobs.size(), fill)
                    : PackRecords<JOB_INFO_2W>(buffer, size, needed, jobs.size(), fill);
}

// A job being spooled or printed counts as active.
bool IsActive(uint32_t status) { return status & (JOB_STATUS_SPOOLING | JOB_STATUS_PRINTING); }

// What a command makes of a job. Cancelling an idle job removes it; one that is being written or
// printed is marked deleting and goes when its writer or printer lets go of it. A job whose writer
// has died goes at once: nobody is left to let go of it.
uint32_t Control(sqlite::Database& db, const JobInfo& job, uint32_t command) {
  switch (command) {
    case JOB_CONTROL_CANCEL:
    case JOB_CONTROL_DELETE:
      if (IsActive(job.status) && !SpoolWriterGone(job)) {
        SetJobStatus(db, job.id, job.status | JOB_STATUS_DELETING);
      } else {
        RemoveJob(db, job);
      }
      return ERROR_SUCCESS;
    case JOB_CONTROL_PAUSE:
      // Pause and resume only set or clear the bit, so repeating either changes nothing.
      SetJobStatus(db, job.id, job.status | JOB_STATUS_PAUSED);
      return ERROR_SUCCESS;
    case JOB_CONTROL_RESUME:
      SetJobStatus(db, job.id, job.status & ~JOB_STATUS_PAUSED);
      return ERROR_SUCCESS;
    // Restart clears the printed, complete and error marks and sets pages printed back to 0. A job
    // already marked deleting is refused with ERROR_PRINT_CANCELLED.
    case JOB_CONTROL_RESTART:
      if (job.status & JOB_STATUS_DELETING) return ERROR_PRINT_CANCELLED;
      SetJobStatus(db, job.id,
                   (job.status & ~(JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE | JOB_STATUS_ERROR)) | JOB_STATUS_RESTART);
      SetJobPagesPrinted(db, job.id, 0);
      return ERROR_SUCCESS;
    case JOB_CONTROL_SENT_TO_PRINTER:
      SetJobStatus(db, job.id, job.status | JOB_STATUS_COMPLETE);
      return ERROR_SUCCESS;
    case JOB_CONTROL_LAST_PAGE_EJECTED:
      // Example: a status of PRINTING | RESTART becomes PRINTED | COMPLETE, and pages printed
      // becomes the total page count.
      SetJobStatus(db, job.id,
                   (job.status & ~(JOB_STATUS_PRINTING | JOB_STATUS_RESTART)) | JOB_STATUS_PRINTED |
                       JOB_STATUS_COMPLETE);
      SetJobPagesPrinted(db, job.id, job.totalPages);
      return ERROR_SUCCESS;
    // Unknown commands change nothing.
    default:
      return ERROR_INVALID_PARAMETER;
  }
}

}  // namespace

std::optional<std::vector<JobInfo>> EnumJobs(HANDLE printer) {
  std::vector<JobInfo> jobs;
  const uint32_t status = WithPrinterJobs(printer, false, [&](sqlite::Database& db, const PrinterHandle& handle) {
    // Jobs are read for the handle's printer name, with positions included.
    jobs = ReadJobs(db, handle.name);
    return ERROR_SUCCESS;
  });
  if (!Report(status)) return std::nullopt;
  return jobs;
}

std::optional<JobInfo> GetJob(HANDLE printer, uint32_t jobId) {
  std::optional<JobInfo> job;
  const uint32_t status = WithPrinterJobs(printer, false, [&](sqlite::Database& db, const PrinterHandle& handle) {
    job = ReadJob(db, handle.name, jobId);
    // A job missing from this printer's queue is a parameter error, and so is one that sits in
    // another printer's queue.
    return job ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
  });
  if (!Report(status)) return std::nullopt;
  return job;
}

std::string_view JobStatusText(uint32_t status) {
  // Checks run in priority order: a job that is both paused and printing reads "paused", and
  // deleting outranks all.
  if (status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED)) return "deleting";
  if (status & JOB_STATUS_PAUSED) return "paused";
  if (status & JOB_STATUS_ERROR) return "error";
  if (status & JOB_STATUS_SPOOLING) return "spooling";
  if (status & JOB_STATUS_PRINTING) return "printing";
  if (status & JOB_STATUS_PRINTED) return "printed";
  return "spooled";
}

}  // namespace marvo::spooler

using namespace marvo::spooler;

bool EnumJobsW(HANDLE printer, uint32_t firstJob, uint32_t count, uint32_t level, uint8_t* buffer, uint32_t size,
               uint32_t* needed, uint32_t* returned) {
  // returned is zeroed first so that it reads 0 on every failure.
  if (returned) *returned = 0;
  if (level != 1 && level != 2) return Report(ERROR_INVALID_LEVEL);
  auto jobs = EnumJobs(printer);
  if (!jobs) return false;
  // firstJob counts from 0: with 5 jobs, firstJob 2 and count 2, the jobs at positions 3 and 4 are
  // packed. A firstJob past the end leaves none.
  jobs->erase(jobs->begin(), jobs->begin() + std::min<size_t>(firstJob, jobs->size()));
  if (jobs->size() > count) jobs->resize(count);
  if (!PackJobs(*jobs, level, buffer, size, needed)) return false;
  if (returned) *returned = static_cast<uint32_t>(jobs->size());
  return true;
}

bool GetJobW(HANDLE printer, uint32_t jobId, uint32_t level, uint8_t* buffer, uint32_t size, uint32_t* needed) {
  if (level != 1 && level != 2) return Report(ERROR_INVALID_LEVEL);
  const auto job = GetJob(printer, jobId);
  // {*job} makes a one-element list, so one job packs like a listing.
  return job && PackJobs({*job}, level, buffer, size, needed);
}

bool SetJobW(HANDLE printer, uint32_t jobId, uint32_t level, uint8_t* /*info*/, uint32_t command) {
  // Only level 0, a command without an info record, is accepted; the info argument is not read.
  if (level != 0) return Report(ERROR_INVALID_LEVEL);
  return Report(WithPrinterJobs(printer, true, [&](marvo::sqlite::Database& db, const PrinterHandle& handle) {
    // Reading the job and applying the command share one write transaction.
    const auto job = ReadJob(db, handle.name, jobId);
    if (!job) return ERROR_INVALID_PARAMETER;
    // The caller's uid decides ownership; anyone else needs administer access on the handle.
    const bool owner = job->ownerUid == marvo::platform::CallerIdentity().uid;
    if (!owner && !(handle.access & PRINTER_ACCESS_ADMINISTER)) return ERROR_ACCESS_DENIED;
    return Control(db, *job, command);
  }));
}
