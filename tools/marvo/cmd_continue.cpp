// marvo continue: the status monitor's GO from the command line. A job held for the manual-duplex
// turn-over, or by a printer error that can be continued (paper mismatch), goes on once the
// language monitor sees [Button Event] "ContinueGo" = "1" in the exchange file. It is written into
// the exchange file of each root that has a job under way: this one's and that of the CUPS print
// service, whose shared folder every user may write; with no job anywhere, into this root's.
#include "base/error_text.h"
#include "base/last_error.h"
#include "command.h"
#include "common/install_layout.h"
#include "lm/exchange/exchange_file.h"

namespace {

namespace ex = marvo::exchange;

int Write(ex::FileAccess& access) {
  if (access.WriteKey(ex::kButtonEvent, ex::key::kContinueGo, "1")) return 0;
  return marvo::cli::Fail("cannot write " + access.File().string() + ": " + marvo::LastErrorText());
}

int Run() {
  ex::FileAccess own;
  ex::FileAccess service(ex::FilePathBelow(marvo::install::PrintServiceRoot()));
  int failed = 0;
  bool written = false;
  for (ex::FileAccess* access : {&own, &service}) {
    if ((access == &service && service.File() == own.File()) ||
        access->ReadInt(ex::kJobInformation, ex::key::kJobId, 0) == 0) {
      continue;
    }
    failed = std::max(failed, Write(*access));
    written = true;
  }
  if (written) return failed;
  return ex::EnsureFolders() ? Write(own)
                             : marvo::cli::Fail("cannot write " + own.File().string() + ": " + marvo::LastErrorText());
}

marvo::cli::Action Define(CLI::App&) { return &Run; }

marvo::cli::Registrar reg({"continue",
                           "let a job waiting for the turned pages or a paper mismatch go on (the status monitor's GO)",
                           &Define});

}  // namespace
