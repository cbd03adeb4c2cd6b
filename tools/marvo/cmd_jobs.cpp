// marvo jobs: the printer's queue, one job a line (or as JSON): id, document, owner, status, pages
// and size.
#include <cstdio>
#include <ctime>
#include <iostream>
#include <vector>

#include "base/error_text.h"
#include "base/utf16.h"
#include "command.h"
#include "despool_job.h"
#include "json.h"
#include "platform/spooler/spooler.h"
#include "print_job.h"

namespace marvo::cli {
namespace {

// Every status bit a job carries, as words; a job with none of them is spooled and waits to print.
std::vector<std::string> StatusWords(uint32_t status) {
  // Bits are checked in this order, so a job with PRINTING and PAUSED set reads "printing",
  // "paused" whatever the bit values.
  static constexpr std::pair<uint32_t, const char*> kWords[] = {
      {JOB_STATUS_SPOOLING, "spooling"}, {JOB_STATUS_PRINTING, "printing"}, {JOB_STATUS_PAUSED, "paused"},
      {JOB_STATUS_ERROR, "error"},       {JOB_STATUS_DELETING, "deleting"}, {JOB_STATUS_PRINTED, "printed"},
      {JOB_STATUS_RESTART, "restart"},
  };
  std::vector<std::string> words;
  for (const auto& [bit, word] : kWords) {
    if (status & bit) words.emplace_back(word);
  }
  // A job with none of these bits gets the single word "spooled".
  if (words.empty()) words.emplace_back("spooled");
  return words;
}

// The separator goes only between words, so {"a", "b"} with "," gives "a,b" and an empty list
// gives "".
std::string Joined(const std::vector<std::string>& words, std::string_view separator) {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : std::string(separator)) + w;
  return out;
}

std::string Pages(const spooler::JobInfo& job) {
  // While printing, progress shows as printed/total, e.g. 2/5; otherwise only the total.
  if (job.status & JOB_STATUS_PRINTING) return std::to_string(job.pagesPrinted) + "/" + std::to_string(job.totalPages);
  return std::to_string(job.totalPages);
}

// Below 1024 bytes the exact count is shown, otherwise one decimal of KiB or MiB: 1023 gives "1023
// B", 1536 gives "1.5 KiB" and 3145728 gives "3.0 MiB".
std::string Size(uint64_t bytes) {
  char text[32];
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
  } else if (bytes < 1024 * 1024) {
    std::snprintf(text, sizeof text, "%.1f KiB", bytes / 1024.0);
  } else {
    std::snprintf(text, sizeof text, "%.1f MiB", bytes / (1024.0 * 1024.0));
  }
  return text;
}

std::string Submitted(int64_t unixMs) {
  // Milliseconds are truncated to whole seconds and shown in UTC as ISO 8601; 0 gives
  // 1970-01-01T00:00:00Z.
  const std::time_t seconds = static_cast<std::time_t>(unixMs / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

void PrintJson(const std::string& printer, const std::vector<spooler::JobInfo>& jobs) {
  Json list = Json::array();
  for (const auto& job : jobs) {
    list.push_back({{"id", job.id},
                    {"document", Utf16ToUtf8(job.document)},
                    {"user", Utf16ToUtf8(job.userName)},
                    {"status", StatusWords(job.status)},
                    {"pages", job.totalPages},
                    {"pagesPrinted", job.pagesPrinted},
                    {"size", job.size},
                    {"submitted", Submitted(job.submittedMs)}});
  }
  WriteJson(std::cout, {{"printer", printer}, {"jobs", list}});
}

void PrintTable(const std::string& printer, const std::vector<spooler::JobInfo>& jobs) {
  if (jobs.empty()) {
    std::cout << "no jobs on \"" << printer << "\"\n";
    return;
  }
  // printf pads but does not cut, so a longer document or user name pushes the following columns
  // right on its line.
  std::printf("%-6s %-28s %-12s %-20s %7s %10s\n", "ID", "DOCUMENT", "USER", "STATUS", "PAGES", "SIZE");
  for (const auto& job : jobs) {
    std::printf("%-6u %-28s %-12s %-20s %7s %10s\n", job.id, Utf16ToUtf8(job.document).c_str(),
                Utf16ToUtf8(job.userName).c_str(), Joined(StatusWords(job.status), ",").c_str(), Pages(job).c_str(),
                Size(job.size).c_str());
  }
}

struct Options {
  std::string printer = kDefaultPrinter;
  bool json = false;
};

int Run(const Options& o) {
  const std::string& name = o.printer;
  const PrinterHandle printer = OpenCommandPrinter(name);
  const auto jobs = spooler::EnumJobs(printer.get());
  if (!jobs) return Fail("cannot read the queue of \"" + name + "\": " + LastErrorText());
  // A job whose writer ended without finishing it (killed) will never be finished: it leaves the
  // queue as it is seen, when the caller may cancel it.
  std::vector<spooler::JobInfo> listed;
  for (const spooler::JobInfo& job : *jobs) {
    // Only a job whose writer is gone and whose cancel succeeds leaves the listing; if the caller
    // may not cancel it, the job stays listed.
    if (spooler::SpoolWriterGone(job) && SetJobW(printer.get(), job.id, 0, nullptr, JOB_CONTROL_CANCEL)) {
      std::cerr << "marvo: job " << job.id << " \"" << Utf16ToUtf8(job.document)
                << "\" removed: the program writing it ended before it was finished\n";
      continue;
    }
    listed.push_back(job);
  }
  // Both outputs get only the jobs left after the removals above.
  o.json ? PrintJson(name, listed) : PrintTable(name, listed);
  return 0;
}

Action Define(CLI::App& command) {
  auto o = std::make_shared<Options>();
  AddPrinterOption(command, o->printer);
  command.add_flag("--json", o->json, "print the jobs as JSON");
  return [o] { return Run(*o); };
}

const Registrar reg({"jobs", "list the jobs in a printer's queue", &Define});

}  // namespace
}  // namespace marvo::cli
