#pragma once
// The spooler's side of the despooler tests: the default printer, jobs put into its queue as an
// application's job arrives there, and the queue as it stands. (Kept apart from the tests that
// include the monitor interface, which declares its own document information record.)
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace marvo::test {

inline constexpr char16_t kPrinter[] = u"Olvane Marvo";

bool AddDefaultPrinter();
// Makes the printer keep its printed jobs in the queue.
bool KeepPrintedJobs(std::u16string_view printer);

// The job's id; 0 (with a test failure) when the spooler refused it.
uint32_t SpoolJob(std::u16string_view printer, std::u16string_view document, const std::vector<uint8_t>& stream);

struct QueuedJob {
  uint32_t id = 0;
  bool printing = false;
  bool printed = false;
  bool error = false;
  uint32_t pagesPrinted = 0;
  std::string spoolFile;
};
std::vector<QueuedJob> QueueOf(std::u16string_view printer);
// Cancels every job of the printer (so that nothing waits on them any more).
void CancelAll(std::u16string_view printer);

}  // namespace marvo::test
