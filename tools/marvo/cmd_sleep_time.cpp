// marvo sleep-time: sets the printer's sleep time as the device page does: the code goes into the
// settings command file, then a one-page document named "Set sleep time" carries it to the printer.
#include <iostream>

#include "args.h"
#include "base/error_text.h"
#include "base/utf16.h"
#include "command.h"
#include "common/install_layout.h"
#include "lm/exchange/exchange_file.h"
#include "platform/profile.h"
#include "print_job.h"

namespace marvo::cli {
namespace {

constexpr std::string_view kUsage = "sleep-time [--printer NAME] [-o FILE] 0|3|5|15|30";

// Minutes and the sleep time codes the renderer turns back into them.
constexpr std::pair<long, int> kSleepTimes[] = {{0, 5}, {3, 6}, {5, 2}, {15, 3}, {30, 4}};

constexpr std::u16string_view kSection = install::kSettingsCommandSection;

int Run(std::span<const std::string> words) {
  Args args(words, {"--printer", "-o"}, {});
  if (!args.Error().empty() || args.Positional().size() != 1) return Usage(kUsage);
  const std::string& minutes = args.Positional()[0];
  const auto chosen = std::find_if(std::begin(kSleepTimes), std::end(kSleepTimes),
                                   [&](const auto& entry) { return std::to_string(entry.first) == minutes; });
  if (chosen == std::end(kSleepTimes)) {
    return Fail("sleep time '" + minutes + "' is not offered: the printer sleeps after 0, 3, 5, 15 or 30 minutes");
  }

  PrinterSession printer(args.Value("--printer").value_or(kDefaultPrinter));
  PrintSettings record;
  InitDefaults(record, printer.Info().driverName);
  if (!printer.Info().devMode.empty()) MergeSettings(record, std::span<const uint8_t>(printer.Info().devMode));

  const auto file = install::SharedDataFolder() / install::kSettingsCommandFile;
  if (!exchange::EnsureFolders() ||
      !profile::Write(file, kSection, u"Sleep Time", Utf8ToUtf16(std::to_string(chosen->second))) ||
      !profile::Write(file, kSection, u"Is Setting Sleep Time", u"TRUE")) {
    return Fail("cannot write the sleep time into " + file.string() + ": " + LastErrorText());
  }
  auto dc = printer.OpenDevice(record);
  const std::string output = args.Value("-o").value_or("");
  if (!dc->StartDoc(u"Set sleep time", Utf8ToUtf16(output)) || !dc->StartPage() || !dc->EndPage() || !dc->EndDoc()) {
    const std::string why = LastErrorText();
    dc->AbortDoc();
    return Fail("cannot send the sleep time to \"" + printer.Name() + "\": " + why);
  }
  std::cerr << "marvo: sleep time of " << minutes << " minutes sent"
            << (output.empty() ? " as job " + std::to_string(dc->JobId()) : " into " + output) << '\n';
  return 0;
}

const Registrar reg({"sleep-time", kUsage, "set the minutes after which the printer goes to sleep", &Run});

}  // namespace
}  // namespace marvo::cli
