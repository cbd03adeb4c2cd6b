#include "tools/despooler/despooler.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "base/error_text.h"
#include "base/utf16.h"
#include "lm/exchange/exchange_file.h"
#include "lm/exchange/status_words.h"
#include "tools/despooler/job_sender.h"
#include "tools/despooler/port_lock.h"
#include "platform/spooler/job_store.h"
#include "platform/spooler/spooler.h"

namespace marvo::despooler {
namespace {

using namespace spooler;
constexpr auto kWaitStep = std::chrono::milliseconds(250);
constexpr uint32_t kAllJobs = UINT32_MAX;

// A job the despooler may send: complete, not paused, not being cancelled, not printed yet. One marked
// printing is taken too, because whoever holds the port's lock is the only one sending to it: the
// mark is left from a despooler that ended midway.
bool Ready(uint32_t status) {
  return !(status & (JOB_STATUS_SPOOLING | JOB_STATUS_PAUSED | JOB_STATUS_DELETING | JOB_STATUS_DELETED |
                     JOB_STATUS_PRINTED));
}

std::optional<uint32_t> StatusOf(uint32_t jobId) {
  std::optional<uint32_t> status;
  WithJobs(false, [&](sqlite::Database& db) {
    status = JobStatus(db, jobId);
    return ERROR_SUCCESS;
  });
  return status;
}

uint32_t Change(const std::function<void(sqlite::Database&)>& change) {
  return WithJobs(true, [&](sqlite::Database& db) {
    change(db);
    return ERROR_SUCCESS;
  });
}

// What a report says besides the job's state.
struct Detail {
  bool withPrinter = false;  // from the status exchange file
  bool behindAnotherProcess = false;
  bool printerSilent = false;
};

// Tells the caller about a job when something it shows has changed.
class Reporter {
 public:
  explicit Reporter(const ProgressFn& progress) : progress_(progress) {}
  void operator()(uint32_t jobId, std::string_view state, uint32_t pagesSent, Detail detail = {}) {
    Progress now{jobId, state, pagesSent, std::nullopt, std::nullopt, detail.behindAnotherProcess,
                 detail.printerSilent};
    if (detail.withPrinter) {
      exchange::FileAccess exchangeFile;
      const auto read = [&](const char* section, const char* key) -> std::optional<long> {
        const int32_t value = exchangeFile.ReadInt(section, key, -1);
        return value < 0 ? std::nullopt : std::optional<long>(value);
      };
      // The file keeps the status of earlier jobs: it counts for this job once it has changed.
      const auto condition = exchange::ReadPrinterCondition(exchange::FileAccess());
      const std::optional<long> status = condition ? std::optional<long>(*condition) : std::nullopt;
      if (baselineJob_ != jobId) {
        baselineJob_ = jobId;
        baseline_ = status;
        statusChanged_ = false;
      }
      statusChanged_ |= status != baseline_;
      if (statusChanged_) now.printerStatus = status;
      now.printerPage = read(exchange::kJobInformation, exchange::key::kPageNumber);
    }
    if (!progress_ || (reported_ && Same(now, last_))) return;
    last_ = now;
    reported_ = true;
    progress_(now);
  }

 private:
  static bool Same(const Progress& a, const Progress& b) {
    return a.jobId == b.jobId && a.state == b.state && a.pagesSent == b.pagesSent &&
           a.printerStatus == b.printerStatus && a.printerPage == b.printerPage &&
           a.behindAnotherProcess == b.behindAnotherProcess && a.printerSilent == b.printerSilent;
  }
  const ProgressFn& progress_;
  uint32_t baselineJob_ = 0;
  std::optional<long> baseline_;
  bool statusChanged_ = false;
  Progress last_;
  bool reported_ = false;
};

// The printer as the despooler needs it: a handle, its port and its language monitor.
class QueuePrinter {
 public:
  ~QueuePrinter() {
    if (handle_) ClosePrinter(handle_);
  }
  bool Open(std::u16string_view name, std::string* why) {
    const std::u16string text(name);
    if (!OpenPrinterW(text.c_str(), &handle_, nullptr)) {
      handle_ = nullptr;
      *why = "cannot open the printer \"" + Utf16ToUtf8(name) + "\": " + LastErrorText();
      return false;
    }
    const auto info = GetPrinterInfo2(handle_);
    const auto driver = info ? GetPrinterDriver(handle_) : std::nullopt;
    if (!info || !driver) {
      *why = "cannot read the printer \"" + Utf16ToUtf8(name) + "\": " + LastErrorText();
      return false;
    }
    if (driver->monitorName.empty()) {
      *why = "the driver of \"" + Utf16ToUtf8(name) + "\" names no language monitor";
      SetLastError(ERROR_INVALID_PRINT_MONITOR);
      return false;
    }
    info_ = *info;
    monitor_ = driver->monitorName;
    return true;
  }
  HANDLE Handle() const { return handle_; }
  const PrinterInfo2& Info() const { return info_; }
  const std::u16string& Monitor() const { return monitor_; }
  bool Paused() const {
    const auto info = GetPrinterInfo2(handle_);
    return info && (info->status & PRINTER_STATUS_PAUSED);
  }

 private:
  HANDLE handle_ = nullptr;
  PrinterInfo2 info_;
  std::u16string monitor_;
};

// Settles a job after it was sent: by how the despooler ended it, else by what the monitor told the
// queue (its last page left the printer, or the printer cancelled it). The spool file goes only with
// the job's row, once that is committed.
Outcome Settle(const QueuePrinter& printer, const JobInfo& job, SendResult sent, uint32_t pagesSent,
               std::string* why) {
  const bool keep = printer.Info().attributes & PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS;
  Outcome outcome = Outcome::Failed;
  const uint32_t settled = Change([&](sqlite::Database& db) {
    const auto status = JobStatus(db, job.id);
    if (!status) {
      outcome = sent == SendResult::Failed ? Outcome::Failed : Outcome::Cancelled;
      return;
    }
    if (sent != SendResult::Stopped && (*status & JOB_STATUS_PRINTED)) {
      outcome = Outcome::Printed;
    } else if (sent == SendResult::Stopped || (*status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED))) {
      outcome = Outcome::Cancelled;
    }
    if (outcome == Outcome::Failed) {
      SetJobStatus(db, job.id, (*status & ~(JOB_STATUS_PRINTING | JOB_STATUS_COMPLETE)) | JOB_STATUS_ERROR);
    } else if (outcome == Outcome::Printed && keep) {
      SetJobStatus(db, job.id, (*status & ~JOB_STATUS_PRINTING) | JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE);
      SetJobPagesPrinted(db, job.id, std::max(pagesSent, job.totalPages));
    } else {
      RemoveJob(db, job);
    }
  });
  const std::string name = "job " + std::to_string(job.id);
  switch (outcome) {
    case Outcome::Printed: break;
    case Outcome::Cancelled:
      // The despooler stopped it for a user's cancel; otherwise the printer cancelled it.
      if (sent != SendResult::Stopped) *why = name + " was cancelled at the printer";
      break;
    case Outcome::Failed:
      if (sent == SendResult::Sent) {
        const std::string trouble = PortTrouble(printer.Info().portName);
        *why = trouble.empty() ? "the printer did not print it to its end" : trouble;
      }
      *why = name + " was not printed: " + *why + "; it stays in the queue (marvo despool sends it again)";
      break;
  }
  if (settled != ERROR_SUCCESS) {
    // Nothing was changed: the job stays as it was, marked printing, with its data.
    *why = (why->empty() ? name : *why) + "; the queue could not be updated: " + ErrorText(settled);
    return Outcome::Failed;
  }
  return outcome;
}

// Sends one job and settles it in the queue; nothing when the job was no longer ready to go.
std::optional<Outcome> Despool(const QueuePrinter& printer, const JobInfo& job, const Options& options,
                               Reporter& report, std::string* why) {
  bool claimed = false;
  Change([&](sqlite::Database& db) {
    const auto status = JobStatus(db, job.id);
    if (!status || !Ready(*status)) return;
    SetJobStatus(db, job.id, (*status | JOB_STATUS_PRINTING) & ~(JOB_STATUS_ERROR | JOB_STATUS_RESTART));
    SetJobPagesPrinted(db, job.id, 0);
    claimed = true;
  });
  if (!claimed) return std::nullopt;

  uint32_t pagesSent = 0;
  bool silent = false;
  const auto printing = [&](bool paused = false) {
    report(job.id, paused ? "paused" : "printing", pagesSent, {.withPrinter = true, .printerSilent = silent});
  };
  printing();
  SendWatch watch;
  watch.steer = [&] {
    const auto status = StatusOf(job.id);
    if (!status || (*status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED))) return Steer::Stop;
    const bool paused = *status & JOB_STATUS_PAUSED;
    printing(paused);
    return paused ? Steer::Hold : Steer::Go;
  };
  watch.pageSent = [&](uint32_t pages) {
    pagesSent = pages;
    Change([&](sqlite::Database& db) { SetJobPagesPrinted(db, job.id, pages); });
    printing();
  };
  watch.printerSilent = [&](bool now) {
    silent = now;
    printing();
  };
  watch.silenceLimit = options.printerSilenceLimit;
  const JobToSend send{job.id, printer.Info().printerName, printer.Info().portName, printer.Monitor(), job.document,
                       job.spoolFile};
  const SendResult sent = SendJob(send, watch, why);
  const Outcome outcome = Settle(printer, job, sent, pagesSent, why);
  report(job.id, outcome == Outcome::Printed ? "printed" : outcome == Outcome::Cancelled ? "cancelled" : "failed",
         pagesSent);
  return outcome;
}

// Sends the ready jobs of the queue in order, up to and including `last`; holds the port's lock.
// The outcome of `last` when it was sent, else Printed (or Failed at the first job that failed).
std::optional<Outcome> SendReadyJobs(const QueuePrinter& printer, uint32_t last, const Options& options,
                                     Reporter& report, std::string* why) {
  if (printer.Paused()) return std::nullopt;
  const auto jobs = EnumJobs(printer.Handle());
  if (!jobs) {
    *why = "cannot read the queue: " + LastErrorText();
    return Outcome::Failed;
  }
  for (const JobInfo& job : *jobs) {
    if (job.id > last) break;
    // A job cancelled while a despooler that has ended was sending it.
    if ((job.status & JOB_STATUS_DELETING) && !(job.status & JOB_STATUS_SPOOLING)) {
      Change([&](sqlite::Database& db) { RemoveJob(db, job); });
      if (job.id == last) return Outcome::Cancelled;
      continue;
    }
    // A job whose writer died while spooling it will never be finished: it leaves the queue.
    if (SpoolWriterGone(job)) {
      Change([&](sqlite::Database& db) { RemoveJob(db, job); });
      if (job.id != last) continue;
      *why = "job " + std::to_string(job.id) + " was never finished: the program spooling it ended; it was removed";
      return Outcome::Failed;
    }
    if (!job.outputFile.empty()) {
      if (job.id != last) continue;
      *why = "job " + std::to_string(job.id) + " is written into " + job.outputFile + ", not sent to a printer";
      return Outcome::Failed;
    }
    if (!Ready(job.status)) continue;
    const auto outcome = Despool(printer, job, options, report, why);
    if (outcome == Outcome::Failed || job.id == last) return outcome;
  }
  return last == kAllJobs ? std::optional(Outcome::Printed) : std::nullopt;
}

bool OpenQueue(std::u16string_view name, QueuePrinter& printer, std::unique_ptr<PortLock>& lock, std::string* why) {
  if (!printer.Open(name, why)) return false;
  lock = std::make_unique<PortLock>(printer.Info().portName);
  if (!lock->Usable()) {
    *why = "cannot make the lock file of the port " + Utf16ToUtf8(printer.Info().portName) + " in the spool folder: " +
           std::strerror(lock->Error());
    SetLastError(lock->Error() == ENOSPC ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

}  // namespace

std::string ProgressText(const Progress& p) {
  std::string text = (p.jobId ? "job " + std::to_string(p.jobId) : std::string("the queue")) + ": " +
                     std::string(p.state);
  if (p.pagesSent > 0) text += ", " + std::to_string(p.pagesSent) + (p.pagesSent == 1 ? " page" : " pages") + " sent";
  if (p.behindAnotherProcess) {
    text += " (another process is sending to the printer; this one goes when it is done)";
  } else if (p.printerSilent) {
    text += " (the printer does not answer: is it switched on and connected?)";
  } else if (const auto words = exchange::WordsOf(static_cast<uint32_t>(p.printerStatus.value_or(0)));
             words.kind == exchange::StatusWords::Kind::Problem) {
    text += " (" + words.message + ")";
  } else if (p.printerPage > 0) {
    text += " (printer: page " + std::to_string(*p.printerPage) + ")";
  }
  return text;
}

Outcome DespoolJob(std::u16string_view printerName, uint32_t jobId, const ProgressFn& progress, std::string* why,
                   const Options& options) {
  QueuePrinter printer;
  std::unique_ptr<PortLock> lock;
  if (!OpenQueue(printerName, printer, lock, why)) return Outcome::Failed;
  Reporter report(progress);
  bool seen = false, seenCancelled = false;
  for (;;) {
    const auto job = GetJob(printer.Handle(), jobId);
    if (!job) {
      // Gone while we waited: another process printed it (or it was cancelled while it waited,
      // which removes a job at once and cannot be told apart from here).
      if (seen) return seenCancelled ? Outcome::Cancelled : Outcome::Printed;
      *why = "there is no job " + std::to_string(jobId) + " in the queue of \"" + Utf16ToUtf8(printerName) + "\"";
      SetLastError(ERROR_INVALID_PARAMETER);
      return Outcome::Failed;
    }
    if (job->status & JOB_STATUS_PRINTED) return Outcome::Printed;
    seen = true;
    seenCancelled |= (job->status & JOB_STATUS_DELETING) != 0;
    const bool taken = lock->TryTake();
    if (taken) {
      const auto outcome = SendReadyJobs(printer, jobId, options, report, why);
      lock->Release();
      if (outcome) return *outcome;
    }
    report(jobId, (job->status & JOB_STATUS_PAUSED) ? "paused" : "waiting", job->pagesPrinted,
           {.behindAnotherProcess = !taken});
    std::this_thread::sleep_for(kWaitStep);
  }
}

Outcome DespoolQueue(std::u16string_view printerName, const ProgressFn& progress, std::string* why,
                     const Options& options) {
  QueuePrinter printer;
  std::unique_ptr<PortLock> lock;
  if (!OpenQueue(printerName, printer, lock, why)) return Outcome::Failed;
  if (printer.Paused()) {
    *why = "the printer \"" + Utf16ToUtf8(printerName) + "\" is paused";
    SetLastError(ERROR_BUSY);
    return Outcome::Failed;
  }
  Reporter report(progress);
  while (!lock->TryTake()) {
    report(0, "waiting", 0, {.behindAnotherProcess = true});
    std::this_thread::sleep_for(kWaitStep);
  }
  const auto outcome = SendReadyJobs(printer, kAllJobs, options, report, why);
  lock->Release();
  return outcome.value_or(Outcome::Printed);
}

}  // namespace marvo::despooler
