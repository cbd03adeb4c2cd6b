/*
 * Opens a named printer through the Windows spooler for each query, then reads or changes its
 * state. CheckPrinter turns the printer's attributes, status and jobs into one PrinterAnswer.
 * Other queries list its jobs, test whether one job is still pending, set the status the spooler
 * shows, and cancel the printing job. Each query opens its own handle through the local Printer
 * wrapper, which closes it when the query returns, so no handle is kept between calls.
 * FindPrinterToFollow walks the printers and uses CheckPrinter to pick one of the followed driver.
 */
#include "statusmon/program/printer_queries.h"

#include <algorithm>

#include "base/utf16.h"
#include "platform/spooler/spooler.h"

namespace marvo::statusmon {
namespace {

// A printer handle closed when it goes.
class Printer {
 public:
  // The view is copied into a string because OpenPrinterW needs a null-terminated name.
  Printer(std::u16string_view name, uint32_t access) {
    const std::u16string text(name);
    const PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    // A failed open leaves handle_ null, and a null Get() is the only failure signal, so callers
    // test it before any spooler call.
    if (!OpenPrinterW(text.c_str(), &handle_, &defaults)) handle_ = nullptr;
  }
  ~Printer() {
    if (handle_) ClosePrinter(handle_);
  }
  // Copying is deleted so that one handle is never closed twice.
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

// Case-insensitive test of the first three characters; a port shorter than three is not USB, so
// "usb001" passes and "LPT1" does not.
bool BeginsWithUsb(std::u16string_view port) { return port.size() >= 3 && EqualsNoCase(port.substr(0, 3), u"USB"); }

}  // namespace

PrinterCheck CheckPrinter(std::u16string_view name) {
  PrinterCheck check;
  const Printer printer(name, PRINTER_ACCESS_USE);
  // The check's default answer is Offline, so failing to open, to read the printer info or to list
  // jobs all report Offline with hasJobs and anyPrinting false.
  if (!printer.Get()) return check;
  const auto info = spooler::GetPrinterInfo2(printer.Get());
  if (!info) return check;
  // Port and direct printing are filled before the USB test, so a NotUsb answer carries them too.
  check.port = info->portName;
  check.directPrint = (info->attributes & PRINTER_ATTRIBUTE_DIRECT) != 0;
  if (!BeginsWithUsb(info->portName)) {
    check.answer = PrinterAnswer::NotUsb;
    return check;
  }
  const auto jobs = spooler::EnumJobs(printer.Get());
  if ((info->attributes & PRINTER_ATTRIBUTE_WORK_OFFLINE) || !jobs) return check;
  check.hasJobs = !jobs->empty();
  check.anyPrinting = std::any_of(jobs->begin(), jobs->end(),
                                  [](const spooler::JobInfo& job) { return (job.status & JOB_STATUS_PRINTING) != 0; });
  // hasJobs guards the all_of, which is true on an empty list.
  const bool allPaused = check.hasJobs && std::all_of(jobs->begin(), jobs->end(), [](const spooler::JobInfo& job) {
                           return (job.status & JOB_STATUS_PAUSED) != 0;
                         });
  // The order sets precedence: a paused printer with no jobs answers Paused, not Idle, and bidi
  // off outranks everything.
  if (!(info->attributes & PRINTER_ATTRIBUTE_ENABLE_BIDI)) {
    check.answer = PrinterAnswer::BidiOff;
  } else if (info->status & PRINTER_STATUS_PAUSED) {
    check.answer = PrinterAnswer::Paused;
  } else if (allPaused) {
    check.answer = PrinterAnswer::AllJobsPaused;
  } else if (!check.hasJobs) {
    check.answer = PrinterAnswer::Idle;
  } else {
    check.answer = PrinterAnswer::Nothing;
  }
  return check;
}

std::optional<std::vector<QueuedJob>> PrinterJobs(std::u16string_view name) {
  const Printer printer(name, PRINTER_ACCESS_USE);
  if (!printer.Get()) return std::nullopt;
  const auto jobs = spooler::EnumJobs(printer.Get());
  if (!jobs) return std::nullopt;
  std::vector<QueuedJob> queue;
  for (const auto& job : *jobs) queue.push_back({job.status, job.document});
  return queue;
}

bool JobQueued(std::u16string_view name, uint32_t jobId) {
  const Printer printer(name, PRINTER_ACCESS_USE);
  if (!printer.Get()) return false;
  const auto job = spooler::GetJob(printer.Get(), jobId);
  // A job that can't be read counts as not queued, as does one marked printed or deleted.
  return job && !(job->status & (JOB_STATUS_PRINTED | JOB_STATUS_DELETED));
}

bool SetSpoolerStatus(std::u16string_view name, uint32_t status) {
  // Only setting the status opens with full access; the other queries open for use.
  const Printer printer(name, PRINTER_ALL_ACCESS);
  return printer.Get() && SetPrinterW(printer.Get(), 0, reinterpret_cast<uint8_t*>(&status), PRINTER_CONTROL_SET_STATUS);
}

void CancelPrintingJob(std::u16string_view name) {
  const Printer printer(name, PRINTER_ACCESS_USE);
  const auto jobs = printer.Get() ? spooler::EnumJobs(printer.Get()) : std::nullopt;
  if (!jobs) return;
  const auto job = std::find_if(jobs->begin(), jobs->end(), [](const spooler::JobInfo& j) {
    return (j.status & (JOB_STATUS_PRINTING | JOB_STATUS_RESTART)) != 0;
  });
  // Only the first job printing or restarting is cancelled; a queue with none is left alone.
  if (job != jobs->end()) SetJobW(printer.Get(), job->id, 0, nullptr, JOB_CONTROL_CANCEL);
}

std::optional<std::u16string> FindPrinterToFollow() {
  const auto printers = spooler::EnumPrinterInfo2();
  if (!printers) return std::nullopt;
  for (const auto& info : *printers) {
    if (info.driverName != kDriverName) continue;
    // Each candidate is opened again by CheckPrinter, and the first one that is neither offline
    // nor off USB wins, in enumeration order.
    const PrinterAnswer answer = CheckPrinter(info.printerName).answer;
    if (answer != PrinterAnswer::Offline && answer != PrinterAnswer::NotUsb) return info.printerName;
  }
  return std::nullopt;
}

}  // namespace marvo::statusmon
