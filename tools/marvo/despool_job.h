#pragma once
// Jobs in the queue from the command line: their numbers, and sending them to the printer from the command line, telling the user how it goes on stderr.
// `marvo print` waits this way for the job it spooled; `marvo despool` sends what waits in a queue.
#include <cstdint>
#include <optional>
#include <string>

namespace marvo::cli {

// Sends the printer's queue up to and including the job (or the whole queue without one) and waits
// until the printer has taken it. The command's exit code: 0 when printed, 1 (with the reason on
// stderr) when cancelled or when the job could not be sent and stays queued.
int SendToPrinter(const std::string& printer, std::optional<uint32_t> jobId);

// A job number as the user typed it (a whole number from 1); nothing when it is not one.
std::optional<uint32_t> JobNumber(const std::string& word);

}  // namespace marvo::cli
