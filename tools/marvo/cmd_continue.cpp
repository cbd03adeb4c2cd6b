// marvo continue: the status monitor's GO from the command line. A job held for the manual-duplex
// turn-over, or by a printer error that can be continued (paper mismatch), goes on once the
// language monitor sees [Button Event] "ContinueGo" = "1" in the exchange file. The monitor keeps
// the wait it is in as the printer's condition; GO is written into the exchange file of each root
// whose job waits: this one's and that of the CUPS print service, whose shared folder every user
// may write. With no job waiting anywhere nothing is written and the command fails, since nothing
// would go on.
#include <filesystem>
#include <iostream>

#include "base/error_text.h"
#include "base/file_io.h"
#include "command.h"
#include "common/install_layout.h"
#include "lm/exchange/exchange_file.h"
#include "lm/exchange/status_words.h"

namespace marvo::cli {
namespace {

namespace ex = exchange;

// The wait a file's job is in, in words; nothing when it waits for no GO.
std::optional<std::string> Wait(const ex::FileAccess& access) {
  const auto condition = ex::ReadPrinterCondition(access);
  if (!condition) return std::nullopt;
  const ex::StatusWords words = ex::WordsOf(*condition);
  return words.waitsForContinue ? std::optional(words.message) : std::nullopt;
}

int Run() {
  ex::FileAccess own;
  ex::FileAccess service(ex::FilePathBelow(install::PrintServiceRoot()));
  int failed = 0;
  bool waiting = false;
  for (ex::FileAccess* access : {&own, &service}) {
    if (access == &service && service.File() == own.File()) continue;
    // Anyone may put something in the shared folder: say what is there instead of "nothing waits".
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(access->File(), ec))) {
      if (const auto failure = CheckRegularFile(access->File(), FileOrigin::Shared)) {
        failed = Fail(access->File().string() + ": " + failure->reason);
        continue;
      }
    }
    const auto wait = Wait(*access);
    if (!wait) continue;
    waiting = true;
    if (access->WriteKey(ex::kButtonEvent, ex::key::kContinueGo, "1")) {
      std::cerr << "marvo: the job goes on (it waited: " << *wait << ")\n";
    } else {
      failed = Fail("cannot write " + access->File().string() + ": " + LastErrorText());
    }
  }
  if (!waiting && !failed) {
    return Fail("no job waits for GO (for turned pages or after a paper mismatch); marvo status shows the printer");
  }
  return failed;
}

Action Define(CLI::App&) { return &Run; }

const Registrar reg({"continue",
                     "let a job waiting for the turned pages or a paper mismatch go on (the status monitor's GO)",
                     &Define});

}  // namespace
}  // namespace marvo::cli
