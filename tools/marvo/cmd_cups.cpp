// marvo cups install|remove: the printer as a CUPS queue, so that every application and every user
// prints on it and it can be shared over IPP.
#include <iostream>

#include "command.h"
#include "tools/cups/cups_setup.h"

namespace marvo::cli {
namespace {

Action Define(CLI::App& command) {
  auto device = std::make_shared<std::string>();
  command.require_subcommand(1);
  CLI::App* install = command.add_subcommand(
      "install", "make the CUPS queue Olvane_Marvo with the printer's PPD, filter and backend; run as root");
  install
      ->add_option("--device", *device,
                   "the printer the queue prints on: marvo://usb/dev/usb/lpN, marvo://socket/HOST or marvo://sim")
      ->type_name("URI");
  command.add_subcommand("remove", "remove the CUPS queue again; run as root");
  return [device, install] {
    std::string why;
    const bool done =
        install->parsed() ? cups::InstallQueue(*device, std::cerr, &why) : cups::RemoveQueue(std::cerr, &why);
    return done ? 0 : Fail(why);
  };
}

const Registrar reg({"cups", "make or remove the printer's CUPS queue, so every application and user prints on it",
                     &Define});

}  // namespace
}  // namespace marvo::cli
