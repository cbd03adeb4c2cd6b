// marvo cups install|remove: the printer as a CUPS queue, so that every application and every user
// prints on it and it can be shared over IPP.
#include <iostream>

#include "args.h"
#include "command.h"
#include "tools/cups/cups_setup.h"

namespace marvo::cli {
namespace {

constexpr char kUsage[] = "cups install [--device URI] | cups remove";

int Run(std::span<const std::string> words) {
  Args args(words, {"--device"}, {});
  const auto& what = args.Positional();
  if (!args.Error().empty() || what.size() != 1 || (what[0] != "install" && what[0] != "remove") ||
      (what[0] == "remove" && args.Has("--device"))) {
    if (!args.Error().empty()) Fail(args.Error());
    return Usage(kUsage);
  }
  std::string why;
  const bool done = what[0] == "install" ? cups::InstallQueue(args.Value("--device").value_or(""), std::cerr, &why)
                                         : cups::RemoveQueue(std::cerr, &why);
  return done ? 0 : Fail(why);
}

const Registrar reg({"cups", kUsage,
                     "make the CUPS queue Olvane_Marvo with the printer's PPD, filter and backend (on the printer "
                     "the device URI names: marvo://usb/dev/usb/lpN, marvo://socket/HOST, marvo://sim), or remove "
                     "it again; run as root",
                     &Run});

}  // namespace
}  // namespace marvo::cli
