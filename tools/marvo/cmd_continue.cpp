// marvo continue: the status monitor's GO from the command line. A job held for the manual-duplex
// turn-over, or by a printer error that can be continued (paper mismatch), goes on once the
// language monitor sees [Button Event] "ContinueGo" = "1" in the exchange file.
#include <cstring>

#include "base/error_text.h"
#include "base/last_error.h"
#include "command.h"
#include "lm/exchange/exchange_file.h"

namespace {

int Run() {
  namespace ex = marvo::exchange;
  ex::FileAccess access;
  if (!ex::EnsureFolders() || !access.WriteKey(ex::kButtonEvent, ex::key::kContinueGo, "1")) {
    return marvo::cli::Fail("cannot write " + access.File().string() + ": " + marvo::LastErrorText());
  }
  return 0;
}

marvo::cli::Action Define(CLI::App&) { return &Run; }

marvo::cli::Registrar reg({"continue",
                           "let a job waiting for the turned pages or a paper mismatch go on (the status monitor's GO)",
                           &Define});

}  // namespace
