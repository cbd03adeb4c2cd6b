// marvo continue: the status monitor's GO from the command line. A job held for the manual-duplex
// turn-over, or by a printer error that can be continued (paper mismatch), goes on once the
// language monitor sees [Button Event] "ContinueGo" = "1" in the exchange file: that of this root,
// and that of the CUPS print service when it has a job under way.
#include <cstring>

#include "base/error_text.h"
#include "base/last_error.h"
#include "command.h"
#include "lm/exchange/exchange_file.h"
#include "tools/cups/service_root.h"

namespace {

namespace ex = marvo::exchange;

int Write(ex::FileAccess& access) {
  if (access.WriteKey(ex::kButtonEvent, ex::key::kContinueGo, "1")) return 0;
  return marvo::cli::Fail("cannot write " + access.File().string() + ": " + marvo::LastErrorText());
}

int Run(std::span<const std::string> args) {
  if (!args.empty()) return marvo::cli::Usage("continue");
  ex::FileAccess own;
  if (!ex::EnsureFolders()) {
    return marvo::cli::Fail("cannot make the folder of " + own.File().string() + ": " + marvo::LastErrorText());
  }
  ex::FileAccess service(ex::FilePathBelow(marvo::cups::ServiceRoot()));
  const bool serviceJob = service.File() != own.File() && service.ReadInt(ex::kJobInformation, ex::key::kJobId, 0) != 0;
  const int written = Write(own);
  return serviceJob ? std::max(written, Write(service)) : written;
}

marvo::cli::Registrar reg({"continue", "continue",
                           "let a job waiting for the turned pages or a paper mismatch go on (the status monitor's GO)",
                           &Run});

}  // namespace
