/*
 * Drives the Windows spooler for the despooler tests: it makes sure a default printer exists, sets
 * the queue to keep printed jobs, spools a raw byte stream as one job, reads the queue back as
 * plain flags and cancels what is left. Every function except AddDefaultPrinter opens its own
 * printer handle and closes it before returning, so no handle is shared between calls. Failures
 * show up as a false or zero result, as a test failure, or as both.
 */
#include "spool_helper.h"

#include <gtest/gtest.h>

#include "platform/spooler/spooler.h"
#include "setup/registration.h"

namespace marvo::test {

bool AddDefaultPrinter() { return registration::EnsureDefaultPrinter(); }

bool KeepPrintedJobs(std::u16string_view printer) {
  HANDLE handle = nullptr;
  // Changing a printer's level 2 information through SetPrinter needs administrator access, so
  // this handle asks for all access, unlike the other functions here.
  const PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(std::u16string(printer).c_str(), &handle, &admin)) return false;
  auto info = spooler::GetPrinterInfo2(handle);
  bool done = false;
  if (info) {
    // The flag is added to the attributes read back, so the printer's other attributes stay as
    // they were.
    info->attributes |= PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS;
    done = spooler::SetPrinterInfo2(handle, *info);
  }
  ClosePrinter(handle);
  return done;
}

uint32_t SpoolJob(std::u16string_view printer, std::u16string_view document, const std::vector<uint8_t>& stream) {
  HANDLE handle = nullptr;
  if (!OpenPrinterW(std::u16string(printer).c_str(), &handle, nullptr)) {
    ADD_FAILURE() << "cannot open the printer, error " << GetLastError();
    return 0;
  }
  std::u16string doc(document);
  // The record points into doc, which outlives the StartDocPrinterW call; the null output file and
  // data type leave both to the spooler.
  DOC_INFO_1W info{doc.data(), nullptr, nullptr};
  const uint32_t jobId = StartDocPrinterW(handle, 1, reinterpret_cast<const uint8_t*>(&info));
  uint32_t written = 0;
  // The chain short-circuits: nothing is written unless a job id came back, and the document is
  // ended only after a successful write.
  const bool spooled = jobId && WritePrinter(handle, stream.data(), static_cast<uint32_t>(stream.size()), &written) &&
                       EndDocPrinter(handle);
  EXPECT_TRUE(spooled) << "error " << GetLastError();
  ClosePrinter(handle);
  return spooled ? jobId : 0;
}

std::vector<QueuedJob> QueueOf(std::u16string_view printer) {
  HANDLE handle = nullptr;
  EXPECT_TRUE(OpenPrinterW(std::u16string(printer).c_str(), &handle, nullptr));
  const auto jobs = spooler::EnumJobs(handle);
  ClosePrinter(handle);
  std::vector<QueuedJob> queue;
  // A failed enumeration gives an empty queue rather than an error.
  for (const auto& job : jobs.value_or(std::vector<spooler::JobInfo>{})) {
    queue.push_back({job.id, (job.status & JOB_STATUS_PRINTING) != 0, (job.status & JOB_STATUS_PRINTED) != 0,
                     (job.status & JOB_STATUS_ERROR) != 0, job.pagesPrinted, job.spoolFile});
  }
  return queue;
}

void CancelAll(std::u16string_view printer) {
  HANDLE handle = nullptr;
  if (!OpenPrinterW(std::u16string(printer).c_str(), &handle, nullptr)) return;
  for (const auto& job : spooler::EnumJobs(handle).value_or(std::vector<spooler::JobInfo>{})) {
    SetJobW(handle, job.id, 0, nullptr, JOB_CONTROL_CANCEL);
  }
  ClosePrinter(handle);
}

}  // namespace marvo::test
