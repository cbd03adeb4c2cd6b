// marvo cancel: cancels a job in a printer's queue. A job that is printing stops where it is and is
// aborted on the printer; others leave the queue at once. Jobs of other users need a print
// administrator.
#include <iostream>

#include "base/error_text.h"
#include "base/utf16.h"
#include "command.h"
#include "despool_job.h"
#include "platform/spooler/identity.h"
#include "platform/spooler/spooler.h"
#include "print_job.h"

namespace marvo::cli {
namespace {

struct Options {
  std::string printer = kDefaultPrinter;
  uint32_t job = 0;
};

int Run(const Options& o) {
  const std::string word = std::to_string(o.job);
  const std::string& name = o.printer;
  // A print administrator may cancel anyone's job, and asks for the right to.
  const bool administrator = platform::IsPrintAdministrator(platform::CallerIdentity());
  const PrinterHandle printer = OpenCommandPrinter(name, administrator ? PRINTER_ALL_ACCESS : PRINTER_ACCESS_USE);
  const auto job = spooler::GetJob(printer.get(), o.job);
  const bool cancelled = job && SetJobW(printer.get(), o.job, 0, nullptr, JOB_CONTROL_CANCEL);
  const uint32_t error = GetLastError();
  const std::string why = LastErrorText();
  if (!job) return Fail("there is no job " + word + " on \"" + name + "\" (see marvo jobs)");
  if (!cancelled) {
    if (error == ERROR_ACCESS_DENIED) {
      return Fail("job " + word + " belongs to " + Utf16ToUtf8(job->userName) +
                  "; only its owner or a print administrator may cancel it");
    }
    return Fail("cannot cancel job " + word + ": " + why);
  }
  const bool printing = job->status & JOB_STATUS_PRINTING;
  std::cerr << "marvo: job " << o.job << " \"" << Utf16ToUtf8(job->document) << "\" cancelled"
            << (printing ? "; the printer stops it where it is" : "") << '\n';
  return 0;
}

Action Define(CLI::App& command) {
  auto o = std::make_shared<Options>();
  AddJobArgument(command, o->job)->required();
  AddPrinterOption(command, o->printer);
  return [o] { return Run(*o); };
}

const Registrar reg({"cancel", "cancel a job in a printer's queue", &Define});

}  // namespace
}  // namespace marvo::cli
