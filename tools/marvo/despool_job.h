#pragma once
// Jobs in the queue from the command line: naming them, and sending them to the printer while
// telling the user how it goes on stderr. `marvo print` waits this way for the job it spooled;
// `marvo despool` sends what waits in a queue.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string>

namespace marvo::cli {

// Sends the printer's queue up to and including the job (or the whole queue without one) and waits
// until the printer has taken it. The command's exit code: 0 when printed, 1 (with the reason on
// stderr) when cancelled or when the job could not be sent and stays queued.
int SendToPrinter(const std::string& printer, std::optional<uint32_t> jobId);

// The JOB argument of the commands that act on a job: a whole number from 1.
CLI::Option* AddJobArgument(CLI::App& command, uint32_t& job);
// --printer NAME, the default printer when not given.
CLI::Option* AddPrinterOption(CLI::App& command, std::string& printer);

}  // namespace marvo::cli
