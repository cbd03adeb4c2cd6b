// marvo despool: sends the jobs waiting in a printer's queue, e.g. those left there while the printer
// was off. Also home of the wait for the printer that `marvo print` shares.
#include <iostream>

#include "base/utf16.h"
#include "command.h"
#include "despool_job.h"
#include "options.h"
#include "platform/ports/port_table.h"
#include "print_job.h"
#include "setup/registration.h"
#include "tools/despooler/despooler.h"
#include "tools/despooler/sim_printer.h"

namespace marvo::cli {

// Despools one job or the whole queue. The progress callback sets `reported`, and a successful run
// with no progress at all is taken to mean that nothing waited.
int SendToPrinter(const std::string& printer, std::optional<uint32_t> jobId) {
  AddDefaultPrinterIfMissing(printer);
  const std::u16string name = Utf8ToUtf16(printer);
  bool reported = false;
  const auto show = [&reported](const despooler::Progress& p) {
    reported = true;
    std::cerr << "marvo: " << despooler::ProgressText(p) << '\n';
  };
  std::string why;
  const auto outcome = jobId ? despooler::DespoolJob(name, *jobId, show, &why) : despooler::DespoolQueue(name, show, &why);
  const std::string job = jobId ? "job " + std::to_string(*jobId) : "the queue";
  switch (outcome) {
    // A cancellation without a reason gets one naming the job or the queue.
    case despooler::Outcome::Cancelled: return Fail(why.empty() ? job + " was cancelled" : why);
    case despooler::Outcome::Failed: return Fail(why);
    case despooler::Outcome::Printed: break;
  }
  // Printed with no progress report means no job waited, which still succeeds.
  if (!reported) {
    std::cerr << "marvo: no jobs wait on \"" << printer << "\"\n";
    return 0;
  }
  // The printer of a fresh install is the simulator: say where its pages are.
  const auto place = despooler::DefaultSimPrinter();
  const auto target = ports::PortTargetText(registration::kSimulatorPort);
  // The hint is printed only for the registered printer name (case-insensitive) when the simulator
  // port points at the default simulator's socket, i.e. its target text is "sim:" followed by that
  // socket path.
  if (EqualsNoCase(name, registration::kPrinterName) && target == "sim:" + place.socket.string()) {
    std::cerr << "marvo: the printer simulator prints into " << place.pages.string() << '\n';
  }
  return 0;
}

// Accepts a whole number from 1 to UINT32_MAX: "0", "abc" and "4294967296" are refused with a hint
// to marvo jobs.
CLI::Option* AddJobArgument(CLI::App& command, uint32_t& job) {
  const CLI::Validator number(
      [](std::string& word) -> std::string {
        const auto value = ParseNumber(word);
        if (value && *value >= 1 && *value <= UINT32_MAX) return {};
        return "'" + word + "' is not a job number (see marvo jobs)";
      },
      "JOB");
  return command.add_option("JOB", job, "the job's number, as marvo jobs lists it")->check(number);
}

// The printer name defaults to kDefaultPrinter, which the help text shows.
CLI::Option* AddPrinterOption(CLI::App& command, std::string& printer) {
  return command.add_option("--printer", printer, "the printer (default: \"" + kDefaultPrinter + "\")")
      ->type_name("NAME");
}

namespace {

struct Options {
  std::string printer = kDefaultPrinter;
  uint32_t job = 0;
};

Action Define(CLI::App& command) {
  auto o = std::make_shared<Options>();
  CLI::Option* job = AddJobArgument(command, o->job);
  AddPrinterOption(command, o->printer);
  // count() is zero when no JOB was given, which despools the whole queue.
  return [o, job] { return SendToPrinter(o->printer, job->count() ? std::optional(o->job) : std::nullopt); };
}

const Registrar reg({"despool",
                     "send the jobs waiting in a printer's queue to the printer (the default printer's simulator "
                     "prints its pages as PBM files into printer-sim/pages below the root folder)",
                     &Define});

}  // namespace
}  // namespace marvo::cli
