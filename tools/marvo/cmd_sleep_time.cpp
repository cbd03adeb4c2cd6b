// marvo sleep-time: sets the printer's sleep time as the device page does: the code goes into the
// settings command file, then a one-page document named "Set sleep time" carries it to the printer.
#include <algorithm>
#include <iostream>

#include "base/error_text.h"
#include "base/utf16.h"
#include "command.h"
#include "despool_job.h"
#include "options.h"
#include "common/install_layout.h"
#include "common/print_settings.h"
#include "lm/exchange/exchange_file.h"
#include "platform/profile.h"
#include "print_job.h"

namespace marvo::cli {
namespace {

constexpr std::u16string_view kSection = install::kSettingsCommandSection;

struct Options {
  std::string printer = kDefaultPrinter;
  std::string output;
};

int Run(const CLI::App& command, const Options& o) {
  const std::string minutes = *Value(command, "MINUTES");
  const auto chosen = std::find_if(std::begin(kSleepTimeChoices), std::end(kSleepTimeChoices),
                                   [&](const auto& choice) { return std::to_string(choice.minutes) == minutes; });

  PrinterSession printer(o.printer);
  PrintSettings record;
  InitDefaults(record, printer.Info().driverName);
  if (!printer.Info().devMode.empty()) MergeSettings(record, std::span<const uint8_t>(printer.Info().devMode));

  const auto file = install::SharedDataFolder() / install::kSettingsCommandFile;
  if (!exchange::EnsureFolders() ||
      !profile::Write(file, kSection, u"Sleep Time", Utf8ToUtf16(std::to_string(chosen->code))) ||
      !profile::Write(file, kSection, u"Is Setting Sleep Time", u"TRUE")) {
    return Fail("cannot write the sleep time into " + file.string() + ": " + LastErrorText());
  }
  auto dc = printer.OpenDevice(record);
  const std::string& output = o.output;
  if (!dc->StartDoc(u"Set sleep time", Utf8ToUtf16(output)) || !dc->StartPage() || !dc->EndPage() || !dc->EndDoc()) {
    const std::string why = LastErrorText();
    dc->AbortDoc();
    return Fail("cannot send the sleep time to \"" + printer.Name() + "\": " + why);
  }
  if (!output.empty()) {
    std::cerr << "marvo: sleep time of " << minutes << " minutes written into " << output << '\n';
    return 0;
  }
  // Like a print, the job goes on to the printer at once instead of waiting in the queue.
  std::cerr << "marvo: sleep time of " << minutes << " minutes spooled as job " << dc->JobId() << '\n';
  return SendToPrinter(printer.Name(), dc->JobId());
}

Action Define(CLI::App& command) {
  auto o = std::make_shared<Options>();
  Choices offered;
  for (const SleepTimeChoice& choice : kSleepTimeChoices) offered.emplace_back(std::to_string(choice.minutes), choice.code);
  AddChoice(command, "MINUTES", offered, "minutes without a job before the printer sleeps")->required();
  AddPrinterOption(command, o->printer);
  AddOutputOption(command, o->output, "write the job stream into FILE instead of the printer's queue");
  return [o, &command] { return Run(command, *o); };
}

const Registrar reg({"sleep-time", "set the minutes after which the printer goes to sleep", &Define});

}  // namespace
}  // namespace marvo::cli
