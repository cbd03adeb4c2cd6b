// marvo despool: sends the jobs waiting in a printer's queue, e.g. those left there while the printer
// was off. Also home of the wait for the printer that `marvo print` shares.
#include <iostream>

#include "args.h"
#include "base/utf16.h"
#include "command.h"
#include "despool_job.h"
#include "platform/ports/port_table.h"
#include "print_job.h"
#include "setup/registration.h"
#include "tools/despooler/despooler.h"
#include "tools/despooler/sim_printer.h"

namespace marvo::cli {

int SendToPrinter(const std::string& printer, std::optional<uint32_t> jobId) {
  const std::u16string name = Utf8ToUtf16(printer);
  const auto show = [](const despooler::Progress& p) { std::cerr << "marvo: " << despooler::ProgressText(p) << '\n'; };
  std::string why;
  const auto outcome = jobId ? despooler::DespoolJob(name, *jobId, show, &why) : despooler::DespoolQueue(name, show, &why);
  const std::string job = jobId ? "job " + std::to_string(*jobId) : "the queue";
  switch (outcome) {
    case despooler::Outcome::Cancelled: return Fail(why.empty() ? job + " was cancelled" : why);
    case despooler::Outcome::Failed: return Fail(why);
    case despooler::Outcome::Printed: break;
  }
  // The printer of a fresh install is the simulator: say where its pages are.
  const auto place = despooler::DefaultSimPrinter();
  const auto target = ports::PortTargetText(registration::kSimulatorPort);
  if (EqualsNoCase(name, registration::kPrinterName) && target == "sim:" + place.socket.string()) {
    std::cerr << "marvo: the printer simulator prints into " << place.pages.string() << '\n';
  }
  return 0;
}

std::optional<uint32_t> JobNumber(const std::string& word) {
  try {
    size_t used = 0;
    const unsigned long value = std::stoul(word, &used);
    if (used == word.size() && value > 0 && value <= UINT32_MAX) return static_cast<uint32_t>(value);
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

namespace {

constexpr char kUsage[] = "despool [--printer NAME] [JOB]";

int Run(std::span<const std::string> words) {
  Args args(words, {"--printer"}, {});
  if (!args.Error().empty() || args.Positional().size() > 1) {
    if (!args.Error().empty()) Fail(args.Error());
    return Usage(kUsage);
  }
  std::optional<uint32_t> jobId;
  if (!args.Positional().empty()) {
    jobId = JobNumber(args.Positional()[0]);
    if (!jobId) return Fail("\"" + args.Positional()[0] + "\" is not a job number (see marvo jobs)");
  }
  return SendToPrinter(args.Value("--printer").value_or(kDefaultPrinter), jobId);
}

const Registrar reg({"despool", kUsage,
                     "send the jobs waiting in a printer's queue to the printer (the default printer's simulator "
                     "prints its pages as PBM files into printer-sim/pages below the root folder)",
                     &Run});

}  // namespace
}  // namespace marvo::cli
